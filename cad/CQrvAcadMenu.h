// CQrvAcadMenu.h: the plug-in's pull-down menu "QRV" in the host's menu bar, built through the
// host application's menu model (menu groups, their pop-ups and toolbars, the menu bar).
//
// How the application uses it: through the master pane (CQRVButton::SetState), which calls
// AddPopup, FillPopup and Refresh when the data manager is switched on, and RemovePopup and
// DeleteToolbar when it is switched off. The object keeps nothing: each operation looks up
// what it needs.
//
// The menu group is "ADT" in the edition with the architectural add-on (VT_EDITION_AEC) and
// "Acad" in the plain edition, compared without case. Without the host's application object or
// without that group every operation does nothing and says nothing. Switching on twice leaves
// one "QRV" pop-up of eleven items in the menu bar: an existing pop-up is reused, filled only
// while empty, and put into the menu bar only while it is not there.
#pragma once

namespace vt::host {
class AcadApplication;
class AcadMenuGroup;
class AcadPopupMenu;
} // namespace vt::host

class CQrvAcadMenu {
public:
    // The host's application object, or null.
    vt::host::AcadApplication* GetAcadApplication();
    // The edition's menu group, or null.
    vt::host::AcadMenuGroup* FindMenuGroup();

    // Adds the pop-up "QRV" to the group (unless it has one) and puts it at the end of the menu
    // bar (unless it is there).
    void AddPopup();
    // Adds the eleven items to the group's "QRV" pop-up while it has none; prints
    // "Could not found qrv menu\n" when the group has no such pop-up.
    void FillPopup();
    // Nothing to do: the host shows the menu bar's model as it is.
    void Refresh();
    // Takes the group's "QRV" pop-up off the menu bar; it stays in the group.
    void RemovePopup();
    // Deletes the group's toolbar "QRV APPLICATION".
    void DeleteToolbar();

    // The edition's menu group name.
    static const char* GroupName();

private:
    vt::host::AcadPopupMenu* FindPopup(vt::host::AcadMenuGroup* group);
};
