// UiTour.h: the data manager's whole user interface driven the way a user works it, headless:
// the project list opened by the project manager, "New" with its system, project and template
// dialogs, the new project found in the grid and the list closed; a host-less drawing bound to
// the project through its project selection; the entity mapping of the drawing's door opened,
// a worksheet added in it and a CAD property dragged onto a worksheet property; the worksheets
// window opened, a division and a
// worksheet clicked in its tree, the page editor's "New", values typed and chosen in three of its
// editors and "Save Changes"; then the new page's row under the worksheet and the stored values
// are checked. Every widget is driven through vt::win32::test input (clicks, keys, characters);
// the system's own dialogs come through the user-interface layer, which answers them (a test's
// script, or the main job's scenario) and hands the tour the project list, which it drives.
//
// A picture of each window at each step is saved into a folder (Pictures), numbered in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadEntity;
class CQrvDlgAdv;
class CQrvDlgDivTree;
class CQrvDlgEntMap;
class CQrvInterfaceX;
class CQrvProject;
class CRGui;

namespace vt::uitour {

// The tour's pictures: <folder>/<NN>-<name>.png, NN counting from 01 in the order taken.
class Pictures {
public:
    // `told` hears each path saved (the main job prints it).
    explicit Pictures(std::string folder, std::function<void(const std::string& path)> told = {});
    // Repaints the window and the windows in it, then saves its client area; the path, or ""
    // when the window or the file failed (the failure is kept in Failures()).
    std::string Take(HWND wnd, const std::string& name);
    const std::string& Folder() const { return m_folder; }
    const std::vector<std::string>& Taken() const { return m_taken; }
    const std::vector<std::string>& Failures() const { return m_failures; }

private:
    std::string m_folder;
    std::function<void(const std::string&)> m_told;
    std::vector<std::string> m_taken, m_failures;
};

// A value the tour puts into the new page: typed into its editor, or chosen from its drop list.
struct PageValue {
    const char* defId;
    bool chosen;        // false: typed
    const char* text;   // typed, or the item chosen
    const char* stored; // the value the page then holds
};

class Tour {
public:
    // `say` hears one line for each step done.
    Tour(Pictures& pictures, std::function<void(const std::string&)> say);

    // The worksheet the tour opens, and the values it gives the new page there.
    static const char* const kWorksheet;  // a worksheet of the portal's project templates
    static const std::vector<PageValue>& Values();

    // Step 1: the project manager's command 6; the project list runs modally, and the
    // user-interface layer hands its window to ProjectList. TRUE when a new project was made
    // there.
    BOOL OpenProjectList();
    // Inside the project list: "New" pressed (its dialogs answered by the user-interface layer),
    // the new project found in the grid and selected, and the list closed by its close box.
    void ProjectList(CQrvDlgAdv& list);
    // The project the list made, found there (empty until then).
    const CString& NewProjectId() const { return m_newProject; }

    // Step 2: the drawing of `iface` (host-less, not managed yet) switched on: its project is
    // chosen in the project selection (answered by the user-interface layer). The project it
    // joined, or null.
    CQrvProject* BindDrawing(CQrvInterfaceX& iface);

    // The worksheet the mapping step adds, and the CAD property it maps onto a worksheet
    // property there.
    static const char* const kMapWorksheet;
    static const char* const kMapCadProperty;
    static const char* const kMapProperty;

    // Step 3: the entity-mapping dialog opened for the door's map id in the project (the
    // user-interface layer hands the dialog to MappingDialog and the division tree it asks with
    // to DivisionTree), then the entity-mapping file checked for the worksheet mapping with the
    // property mapped. TRUE when all of it held.
    BOOL EntityMapping(CQrvProject* project, CCadEntity& door);
    // Inside the mapping dialog: "New" pressed (the worksheet chosen in the division tree, its
    // properties downloaded), the CAD property dragged onto the worksheet property, OK.
    void MappingDialog(CQrvDlgEntMap& dialog);
    // Inside the division tree: the worksheet's division clicked open, then the worksheet.
    void DivisionTree(CQrvDlgDivTree& dialog);

    // Step 4: the worksheets window (command 11 of the drawing), the worksheet's division and the
    // worksheet clicked in its tree, the page editor's "New", the values typed and chosen, "Save
    // Changes"; then the new page's row, captioned with the page's name, is checked under the
    // expanded worksheet, and the database for the values. TRUE when all of it held.
    BOOL Worksheets(CQrvInterfaceX& iface);

    // What failed, one line each (empty when every step held).
    const std::vector<std::string>& Errors() const { return m_errors; }
    // The page the tour made: its database id and name.
    const CString& NewPageId() const { return m_pageId; }
    const CString& NewPageName() const { return m_pageName; }

private:
    void Say(const std::string& line);
    BOOL Fail(const std::string& why);
    BOOL SetValue(CRGui* editor, const PageValue& value);

    Pictures& m_pictures;
    std::function<void(const std::string&)> m_say;
    std::vector<std::string> m_errors;
    CString m_newProject, m_pageId, m_pageName;
    BOOL m_mapped = FALSE; // the mapping dialog's steps held
};

// The pictures of `folder` that are missing or blank (one colour only), as "path: reason"
// lines; empty when every one of `paths` is there and shows something.
std::vector<std::string> BlankOrMissing(const std::vector<std::string>& paths);

} // namespace vt::uitour
