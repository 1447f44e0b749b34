// AcadWinApp.cpp: the host's application object and its menu-bar model.
#include "platform/host/AcadWinApp.h"

#include "platform/win32/resources.h"

#include <algorithm>
#include <strings.h>

namespace vt::host {

const AcadPopupMenuItem* AcadPopupMenu::Item(int32_t index) const
{
    // The pointer leads into the vector, so a later AddMenuItem can invalidate it.
    return index >= 0 && index < Count() ? &m_items[static_cast<size_t>(index)] : nullptr;
}

bool AcadPopupMenu::AddMenuItem(int32_t index, const std::string& label, const std::string& macro)
{
    if (index < 0) return false;
    // An index past the end appends: 9 in a menu of two items becomes 2. Negative ones are refused
    // beforehand, as the cast would turn them into huge positions.
    size_t at = std::min(static_cast<size_t>(index), m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), AcadPopupMenuItem{label, macro});
    return true;
}

bool AcadPopupMenu::InsertInMenuBar(int32_t index)
{
    // A pop-up stands in the bar at most once. To move it, take it out with RemoveFromMenuBar
    // first; a second insertion is refused.
    if (OnMenuBar() || index < 0) return false;
    size_t at = std::min(static_cast<size_t>(index), m_bar->m_menus.size());
    // The bar stores a plain pointer; the pop-up belongs to its group's AcadPopupMenus, which must
    // outlive its use in the bar.
    m_bar->m_menus.insert(m_bar->m_menus.begin() + static_cast<std::ptrdiff_t>(at), this);
    return true;
}

bool AcadPopupMenu::RemoveFromMenuBar()
{
    auto it = std::find(m_bar->m_menus.begin(), m_bar->m_menus.end(), this);
    if (it == m_bar->m_menus.end()) return false;
    m_bar->m_menus.erase(it);
    return true;
}

bool AcadPopupMenu::OnMenuBar() const
{
    // Membership is looked up in the bar itself, so there is no flag to keep in step.
    return std::find(m_bar->m_menus.begin(), m_bar->m_menus.end(), this) != m_bar->m_menus.end();
}

AcadPopupMenu* AcadMenuBar::Item(int32_t index) const
{
    return index >= 0 && index < Count() ? m_menus[static_cast<size_t>(index)] : nullptr;
}

AcadPopupMenu* AcadPopupMenus::Item(int32_t index) const
{
    return index >= 0 && index < Count() ? m_menus[static_cast<size_t>(index)].get() : nullptr;
}

AcadPopupMenu* AcadPopupMenus::Add(const std::string& name)
{
    // Each pop-up is a separate heap object, so the returned pointer, also kept by the menu bar,
    // stays valid when the vector grows. Duplicate names are accepted.
    m_menus.push_back(std::make_unique<AcadPopupMenu>(m_bar, name));
    return m_menus.back().get();
}

bool AcadPopupMenus::InsertMenuInMenuBar(const std::string& name, int32_t index)
{
    // The first match decides: if that pop-up is already in the bar the answer is false, even when
    // another of the same name follows.
    for (auto& m : m_menus)
        if (strcasecmp(m->Name().c_str(), name.c_str()) == 0) return m->InsertInMenuBar(index);
    return false;
}

AcadToolbar* AcadToolbars::Item(int32_t index) const
{
    return index >= 0 && index < Count() ? m_bars[static_cast<size_t>(index)].get() : nullptr;
}

AcadToolbar* AcadToolbars::Add(const std::string& name)
{
    m_bars.push_back(std::make_unique<AcadToolbar>(name));
    return m_bars.back().get();
}

bool AcadToolbars::Delete(AcadToolbar* bar)
{
    for (auto it = m_bars.begin(); it != m_bars.end(); ++it) {
        // Only addresses are compared, so an unknown or null pointer just answers false. After a
        // deletion the caller's pointer is dead.
        if (it->get() == bar) {
            m_bars.erase(it);
            return true;
        }
    }
    return false;
}

AcadMenuGroup* AcadMenuGroups::Item(int32_t index) const
{
    return index >= 0 && index < Count() ? m_groups[static_cast<size_t>(index)].get() : nullptr;
}

AcadMenuGroup* AcadMenuGroups::Add(AcadMenuBar* bar, const std::string& name)
{
    m_groups.push_back(std::make_unique<AcadMenuGroup>(bar, name));
    return m_groups.back().get();
}

AcadWinApp::AcadWinApp(bool aec, HMENU frameMenu, HINSTANCE resources) : CWinApp("vellumtide-cad")
{
    AcadMenuGroup* acad = m_app.MenuGroups()->Add(m_app.MenuBar(), "ACAD");
    const int count = frameMenu ? GetMenuItemCount(frameMenu) : 0;
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(frameMenu, i);
        // An entry of the menu bar that opens no pop-up has no place in the model.
        if (!sub) continue;
        char text[256] = "";
        GetMenuString(frameMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        AcadPopupMenu* popup = acad->Menus()->Add(text);
        const int items = GetMenuItemCount(sub);
        for (int k = 0; k < items; ++k) {
            const UINT id = GetMenuItemID(sub, k);
            if (id == 0 || id == static_cast<UINT>(-1)) continue; // separators, nested pop-ups
            GetMenuString(sub, static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
            // A fresh string for each item, so a macro cannot carry over from the item before;
            // without a resource module it stays empty.
            std::string macro;
            if (resources) vt::win32::FindResourceString(resources, id, macro);
            // Inserting at Count appends, so the order is kept and skipped entries leave no gaps:
            // New, separator, Open become items 0 and 1.
            popup->AddMenuItem(popup->Count(), text, macro);
        }
        popup->InsertInMenuBar(m_app.MenuBar()->Count());
    }
    if (aec) {
        AcadMenuGroup* adt = m_app.MenuGroups()->Add(m_app.MenuBar(), "ADT");
        AcadPopupMenu* design = adt->Menus()->Add("&Design");
        design->AddMenuItem(0, "&Wall", "_VTAECWALL ");
        design->AddMenuItem(1, "&Door", "_VTAECDOOR ");
        // Count is read after the frame's pop-ups are in, so Design lands to their right: after
        // five pop-ups it gets index 5.
        design->InsertInMenuBar(m_app.MenuBar()->Count());
    }
}

} // namespace vt::host
