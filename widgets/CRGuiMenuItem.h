// CRGuiMenuItem.h: the record widgets build pop-up menus from (CRGuiRoot::TrackMenu). An item
// owns its submenu and the rest of its chain: deleting the first item deletes the whole menu.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CRGuiMenuItem {
public:
    enum { CHECKED = 1, GRAYED = 2, SEPARATOR = 4 };

    CRGuiMenuItem(UINT id, const char* text, UINT flags = 0) : m_id(id), m_flags(flags), m_text(text) {}
    ~CRGuiMenuItem();
    CRGuiMenuItem(const CRGuiMenuItem&) = delete;
    CRGuiMenuItem& operator=(const CRGuiMenuItem&) = delete;

    // Links the item after the last item of the chain.
    void Append(CRGuiMenuItem* item);
    // Creates an item and appends it (a separator: id 0, empty text, flag SEPARATOR).
    void AddItem(UINT id, const char* text, UINT flags = 0);

    UINT m_id;
    UINT m_flags;
    CString m_text;
    CRGuiMenuItem* m_submenu = nullptr;
    CRGuiMenuItem* m_next = nullptr;
};
