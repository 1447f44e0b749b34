// CMenu.h: a menu handle owned by an object: LoadMenu takes a MENU template of a resource
// module, GetSubMenu answers a pop-up the menu owns, and the destructor destroys the menu.
// Only what the system calls on; everything else goes through the menu calls of win32/ui.h.
#pragma once

#include "platform/win32/ui.h"

class CMenu {
public:
    CMenu() = default;
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Template `id` of `module` (null: the current resource module); FALSE when it is missing.
    BOOL LoadMenu(HINSTANCE module, UINT id)
    {
        DestroyMenu();
        m_hMenu = ::LoadMenu(module, MAKEINTRESOURCE(id));
        return m_hMenu != nullptr;
    }
    BOOL LoadMenu(UINT id) { return LoadMenu(nullptr, id); }
    BOOL DestroyMenu()
    {
        if (!m_hMenu)
            return FALSE;
        BOOL done = ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        return done;
    }
    // The pop-up at `position`, owned by this menu; null when there is none.
    HMENU GetSubMenu(int position) const { return m_hMenu ? ::GetSubMenu(m_hMenu, position) : nullptr; }
    UINT EnableMenuItem(UINT item, UINT flags) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags)); }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    HMENU m_hMenu = nullptr;
};
