// Acadvar.cpp: the scoped system-variable holder.
#include "cad/Acadvar.h"

#include "platform/host/aced.h"

Acadvar::Acadvar(const char* name, bool restore) : m_name(name ? name : "")
{
    m_saved.rbnext = nullptr;
    m_saved.restype = RTNONE;
    m_saved.resval.rstring = nullptr;
    if (acedGetVar(m_name, &m_saved) != RTNORM) {
        m_saved.restype = RTNONE;
        m_saved.resval.rstring = nullptr;
    }
    m_restore = restore ? 1 : 0;
}

Acadvar::~Acadvar()
{
    if (m_restore != 0 && m_saved.restype != RTNONE) acedSetVar(m_name, &m_saved);
    if (m_saved.restype == RTSTR && m_saved.resval.rstring) acad_free(m_saved.resval.rstring);
}

void Acadvar::SetShort(short value)
{
    resbuf rb;
    rb.rbnext = nullptr;
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    acedSetVar(m_name, &rb);
    // The counter stays above zero however often the variable is set: a wrap to 0 would
    // leave the change in place.
    if (m_restore < 255) ++m_restore;
}
