// CRGuiMenuItem.cpp: menu records; the first item owns the rest of the chain and submenus.
#include "widgets/CRGuiMenuItem.h"

CRGuiMenuItem::~CRGuiMenuItem()
{
    delete m_submenu;
    // Walk the chain rather than recursing through it, so a long menu cannot exhaust the stack.
    CRGuiMenuItem* next = m_next;
    m_next = nullptr;
    while (next) {
        CRGuiMenuItem* after = next->m_next;
        next->m_next = nullptr;
        delete next;
        next = after;
    }
}

void CRGuiMenuItem::Append(CRGuiMenuItem* item)
{
    CRGuiMenuItem* last = this;
    while (last->m_next)
        last = last->m_next;
    last->m_next = item;
}

void CRGuiMenuItem::AddItem(UINT id, const char* text, UINT flags)
{
    Append(new CRGuiMenuItem(id, text, flags));
}
