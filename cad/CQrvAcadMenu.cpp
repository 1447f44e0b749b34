// CQrvAcadMenu.cpp: the "QRV" pull-down menu over the host's menu model. Compiled once per
// edition: the menu group's name depends on it.
#include "cad/CQrvAcadMenu.h"

#include <strings.h>

#include "platform/host/AcadWinApp.h"
#include "platform/host/aced.h"

namespace {

// Puts the plug-in's pull-down menu into the host's menu bar and takes it out again, going from
// the application object to the edition's menu group and from there to its pop-ups and toolbars.
// AddPopup has to run before FillPopup, which looks for the pop-up but does not make it.
// RemovePopup leaves the filled pop-up in the group, so the next switch-on only has to put it back
// into the bar.
constexpr const char* kPopupName = "QRV";
constexpr const char* kToolbarName = "QRV APPLICATION";

// An ampersand in a label marks the next letter as the item's access key; a leading underscore in
// a macro calls the command by its global name, whatever the host's language.
struct MenuRow {
    const char* label;
    const char* macro;
};

// The items in their order; a macro's last blank ends its command.
const MenuRow kItems[] = {
    {"QRV &Help", "_QRVHelp "},
    {"About QRV", "_QRVAbout "},
    {"Portal &Settings", "_QRVPortal "},
    {"&Project Settings", "_QRVProject "},
    {"Post Entire &Drawing", "_QRVPostall "},
    {"Mapping...", "_QRVMAP "},
    {"Show Unassigned Entities", "_QRVShownopages "},
    {"Show Assigned Entities", "_QRVShowAssigned "},
    {"System Setup", "_QRVSysSetup "},
    {"Keynote Chart", "_qrvBubble "},
    {"QRV Notes DB", "_qrvDB "},
};

// Serves group, pop-up and toolbar names alike, so case is ignored for all three.
bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

const char* CQrvAcadMenu::GroupName()
{
#ifdef VT_EDITION_AEC
    return "ADT";
#else
    return "Acad";
#endif
}

vt::host::AcadApplication* CQrvAcadMenu::GetAcadApplication()
{
    vt::host::AcadWinApp* app = acedGetAcadWinApp();
    return app ? app->GetAcadApplication() : nullptr;
}

vt::host::AcadMenuGroup* CQrvAcadMenu::FindMenuGroup()
{
    vt::host::AcadApplication* app = GetAcadApplication();
    if (!app) return nullptr;
    vt::host::AcadMenuGroups* groups = app->MenuGroups();
    const int32_t count = groups->Count();
    for (int32_t i = 0; i < count; ++i) {
        vt::host::AcadMenuGroup* group = groups->Item(i);
        if (group && SameName(group->Name(), GroupName())) return group;
    }
    return nullptr;
}

// The group must not be null: the callers check it before they ask.
vt::host::AcadPopupMenu* CQrvAcadMenu::FindPopup(vt::host::AcadMenuGroup* group)
{
    vt::host::AcadPopupMenus* menus = group->Menus();
    const int32_t count = menus->Count();
    for (int32_t i = 0; i < count; ++i) {
        vt::host::AcadPopupMenu* menu = menus->Item(i);
        if (menu && SameName(menu->Name(), kPopupName)) return menu;
    }
    return nullptr;
}

void CQrvAcadMenu::AddPopup()
{
    vt::host::AcadMenuGroup* group = FindMenuGroup();
    if (!group) return;
    vt::host::AcadPopupMenu* popup = FindPopup(group);
    // Add runs only when the lookup found nothing; its result becomes the pop-up, and a null
    // result ends the call.
    if (!popup && !(popup = group->Menus()->Add(kPopupName))) return;
    if (popup->OnMenuBar()) return;
    group->Menus()->InsertMenuInMenuBar(kPopupName, group->Menus()->Count());
}

void CQrvAcadMenu::FillPopup()
{
    vt::host::AcadMenuGroup* group = FindMenuGroup();
    if (!group) return;
    vt::host::AcadPopupMenu* popup = FindPopup(group);
    if (!popup) {
        acutPrintf("Could not found qrv menu\n");
        return;
    }
    if (popup->Count() > 0) return; // filled by an earlier switch-on
    // The index runs from 0 to 10 over the eleven rows, so table order is menu order; the first
    // refused item ends the filling.
    int32_t index = 0;
    for (const MenuRow& row : kItems)
        if (!popup->AddMenuItem(index++, row.label, row.macro)) return;
}

void CQrvAcadMenu::Refresh() {}

void CQrvAcadMenu::RemovePopup()
{
    vt::host::AcadMenuGroup* group = FindMenuGroup();
    if (!group) return;
    if (vt::host::AcadPopupMenu* popup = FindPopup(group))
        if (popup->OnMenuBar()) popup->RemoveFromMenuBar();
}

void CQrvAcadMenu::DeleteToolbar()
{
    vt::host::AcadMenuGroup* group = FindMenuGroup();
    if (!group) return;
    vt::host::AcadToolbars* bars = group->Toolbars();
    for (int32_t i = 0; i < bars->Count(); ++i) {
        vt::host::AcadToolbar* bar = bars->Item(i);
        if (bar && SameName(bar->Name(), kToolbarName)) {
            // Leaving at once matters, since the deletion changes the collection the loop is
            // indexing. Only the first toolbar of that name goes.
            bars->Delete(bar);
            return;
        }
    }
}
