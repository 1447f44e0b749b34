// CRGuiEditMap.cpp: the checked text field of a mapping row's fixed value.
#include "ui/CRGuiEditMap.h"

#include "ui/CRGuiMapHost.h"
#include "ui/QrvValueEditors.h"

#include <cstring>

// Binds a checked text field to the fixed value of a mapping row. LoadText pulls the bound text
// into m_text, and StoreText compares with m_text, checks, then pushes the text out through
// BoundTextSet. The host is looked up on each call; without one the text reads as empty and a
// write does nothing.
CRGuiEditMap::CRGuiEditMap() = default;

CQrvPropDefn* CRGuiEditMap::PropDefnGet()
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

CString CRGuiEditMap::BoundTextGet()
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    return host ? host->GetFixedValue() : CString();
}

void CRGuiEditMap::BoundTextSet(const char* text)
{
    if (CRGuiMapHost* host = QrvMapHostOf(this))
        host->SetFixedValue(text);
}

BOOL CRGuiEditMap::StoreText(const char* text, CString& error)
{
    const char* t = text ? text : "";
    if (std::strcmp(t, m_text) == 0)
        return TRUE;
    if (!QrvCheckText(t, PropDefnGet(), error))
        return FALSE;
    // Only a text that passed the check gets here, so a refused one leaves both m_text and the row
    // as they were.
    m_text = t;
    BoundTextSet(t);
    return TRUE;
}

int CRGuiEditMap::GetMaxLength()
{
    return QrvMaxLength(PropDefnGet());
}

BOOL CRGuiEditMap::LoadText(int)
{
    const CString text = BoundTextGet();
    if (text == m_text)
        return FALSE;
    m_text = text;
    return TRUE;
}

void CRGuiEditMap::CalcSize(int cx, int cy)
{
    CRGuiEdit::CalcSize(cx, cy);
    // Must follow the base call, because it narrows the width left in m_cx.
    m_cx = QrvNarrowToLenMax(this, PropDefnGet(), m_cx);
}
