// AcadWinApp.h: the host's application object (acedGetAcadWinApp) and the model of its menu
// bar: menu groups with their pop-up menus and toolbars, and the pop-ups shown in the menu bar.
// The host's own group "ACAD" always exists, its pop-ups those of the frame's menu bar from the
// host's resource script; the add-on's group "ADT" with --aec.
//
// Indexes are 0-based; an index out of range answers null (or false). Names compare without
// case. A pop-up added to a group is not in the menu bar until InsertInMenuBar; removing it
// from the menu bar keeps it in its group. A menu item's macro runs as typed input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win32/ui.h"

namespace vt::host {

class AcadMenuBar;

struct AcadPopupMenuItem {
    std::string label;
    std::string macro;
};

class AcadPopupMenu {
public:
    AcadPopupMenu(AcadMenuBar* bar, std::string name) : m_bar(bar), m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    const AcadPopupMenuItem* Item(int32_t index) const;
    // Inserts an item at index (at the end when index is past it).
    bool AddMenuItem(int32_t index, const std::string& label, const std::string& macro);
    bool InsertInMenuBar(int32_t index);
    bool RemoveFromMenuBar();
    bool OnMenuBar() const;

private:
    AcadMenuBar* m_bar;
    std::string m_name;
    std::vector<AcadPopupMenuItem> m_items;
};

class AcadMenuBar {
public:
    int32_t Count() const { return static_cast<int32_t>(m_menus.size()); }
    AcadPopupMenu* Item(int32_t index) const;
    std::vector<AcadPopupMenu*> m_menus;
};

class AcadPopupMenus {
public:
    explicit AcadPopupMenus(AcadMenuBar* bar) : m_bar(bar) {}
    int32_t Count() const { return static_cast<int32_t>(m_menus.size()); }
    AcadPopupMenu* Item(int32_t index) const;
    AcadPopupMenu* Add(const std::string& name);
    // Puts the group's first pop-up of that name into the menu bar at index.
    bool InsertMenuInMenuBar(const std::string& name, int32_t index);

private:
    AcadMenuBar* m_bar;
    std::vector<std::unique_ptr<AcadPopupMenu>> m_menus;
};

class AcadToolbar {
public:
    explicit AcadToolbar(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

class AcadToolbars {
public:
    int32_t Count() const { return static_cast<int32_t>(m_bars.size()); }
    AcadToolbar* Item(int32_t index) const;
    AcadToolbar* Add(const std::string& name);
    // Deletes the toolbar (it must be one of this collection).
    bool Delete(AcadToolbar* bar);

private:
    std::vector<std::unique_ptr<AcadToolbar>> m_bars;
};

class AcadMenuGroup {
public:
    AcadMenuGroup(AcadMenuBar* bar, std::string name) : m_name(std::move(name)), m_menus(bar) {}
    const std::string& Name() const { return m_name; }
    AcadPopupMenus* Menus() { return &m_menus; }
    AcadToolbars* Toolbars() { return &m_toolbars; }

private:
    std::string m_name;
    AcadPopupMenus m_menus;
    AcadToolbars m_toolbars;
};

class AcadMenuGroups {
public:
    int32_t Count() const { return static_cast<int32_t>(m_groups.size()); }
    AcadMenuGroup* Item(int32_t index) const;
    AcadMenuGroup* Add(AcadMenuBar* bar, const std::string& name);

private:
    std::vector<std::unique_ptr<AcadMenuGroup>> m_groups;
};

class AcadApplication {
public:
    AcadMenuGroups* MenuGroups() { return &m_groups; }
    AcadMenuBar* MenuBar() { return &m_bar; }

private:
    AcadMenuBar m_bar;
    AcadMenuGroups m_groups;
};

class AcadWinApp : public CWinApp {
public:
    // The "ACAD" group's pop-ups are made from `frameMenu` (null: none): each pop-up of the
    // menu bar with its items (separators left out); an item's macro is the string of its
    // command id in `resources`.
    AcadWinApp(bool aec, HMENU frameMenu, HINSTANCE resources);
    // The application's automation model (the menu bar).
    AcadApplication* GetAcadApplication() { return &m_app; }

private:
    AcadApplication m_app;
};

} // namespace vt::host
