// CQrvUiSeam.h: the dialogs, windows, list rows and panel visitors of the user interface that
// the project layer opens, as one interface of this layer that the user interface (ui/) fills
// in at start-up (QrvDlgRunnersInstall), as the schedule launcher is filled in.
//
// The project shows the data manager's dialogs and windows, and the dialogs act on the project:
// the project reaches them only through this interface, so that this library never needs the
// user interface's to link. Without an installed one (a program that shows no user interface)
// every dialog counts as dismissed (IDCANCEL, outputs untouched), no window or row is made and
// the panels are not told; the first dialog or window asked for says so once, in the trace and
// on standard error (QrvDlgRunnersMissing).
//
// The project holds its windows only as pointers: it shows, hides and destroys them through
// this interface too, so that no file of this layer includes the user interface's headers.
#pragma once

#include "platform/win32/types.h"
#include "widgets/CRGuiVisitor.h"

#include <memory>

class CCadEntity;
class CQrvDlgAdv;
class CQrvEntMapWks;
class CQrvEntPgSel;
class CQrvManAsn;
class CQrvMenuNode;
class CQrvProjInfo;
class CQrvProject;
class CQrvSheetPage;
class CRGui;
class CRGuiRoot;

// What happened to a page, for the panels showing its worksheet.
enum QrvPageEvent { QrvPageAdded, QrvPageChanged, QrvPageDeleted, QrvPageRestored };

// How a window's unsaved edits are asked about while it stays open: as its close asks, as its
// drawing's close asks (No drops them), or not at all, stored as the program ends.
enum QrvEditsHow { QrvEditsAsk, QrvEditsLeaving, QrvEditsUnasked };

class CQrvUiSeam {
public:
    virtual ~CQrvUiSeam() = default;

    // Modal dialogs, run with the caller's resource module; each answers the dialog's end code.
    // The entity-mapping editor of an entity.
    virtual INT_PTR RunEntMap(CQrvProject* project, CCadEntity* entity) = 0;
    // A drawing whose name changed: `choice` 0 moved or renamed, 1 a copy (set on IDOK only).
    virtual INT_PTR RunDwgFile(const char* name, const char* dwgPath, int& choice) = 0;
    // The manual assignment of the collected entities.
    virtual INT_PTR RunManAsn(CQrvManAsn* asn) = 0;
    // The project selection (or, with `copyFrom`, the selection for a copy of that project's
    // drawing): `choice` -1 nothing, 0 existing, 1 new, 2 none, and the existing project's
    // number, whatever the dialog ended with.
    virtual INT_PTR RunProjSel(CQrvProject* copyFrom, int& choice, int& projectId) = 0;
    // The project information of a new project; `fromPortal` when picked from the portal.
    virtual INT_PTR RunProject(CQrvProjInfo* info, BOOL& fromPortal) = 0;
    // The portal account, the system set-up and the project list (of `project`, or of all).
    virtual INT_PTR RunUser() = 0;
    virtual INT_PTR RunPrefs() = 0;
    virtual INT_PTR RunProjectList(CQrvProject* project) = 0;
    // A drawing an import cannot find: `choice` 0 browse, 1 remove (set on IDOK only).
    virtual INT_PTR RunImpDwg(const char* file, int& choice) = 0;
    // The page selection of an entity's assignment; the choices land in the tree's mappings.
    virtual INT_PTR RunEntPgSel(CQrvEntPgSel* tree, CQrvProject* project) = 0;
    // The transfer of an external reference's pages from the project `projName`: `choice`
    // -1 none, 0 don't transfer, 1 transfer, and whether to combine pages (set on IDOK only).
    virtual INT_PTR RunXRef(const char* projName, int& choice, BOOL& combine) = 0;

    // The project's modeless windows (owned by the caller; null when not made): panel `index`
    // (catalogue, worksheet schedules, specifications menu, worksheets), a page's worksheet or
    // schedule window, and the specifications window of a text.
    virtual CQrvDlgAdv* CreatePanel(CQrvProject* project, int index) = 0;
    virtual CQrvDlgAdv* CreateWorksheet(CQrvProject* project, CQrvSheetPage* page) = 0;
    virtual CQrvDlgAdv* CreateSchedule(CQrvProject* project, CQrvSheetPage* page) = 0;
    virtual CQrvDlgAdv* CreateSpecifications(CQrvProject* project, const char* text) = 0;
    // Whether such a window may close now (its widget tree may refuse), and its widget tree's
    // root (null when it has none), which the panel visitors walk.
    virtual BOOL CanClose(CQrvDlgAdv* wnd) = 0;
    // The unsaved edits of such a window's page editors and schedule panels, the window staying
    // open: FALSE when the user cancelled or (unasked) an edit could not be stored.
    virtual BOOL SaveEdits(CQrvDlgAdv* wnd, QrvEditsHow how)
    {
        return how == QrvEditsUnasked ? TRUE : CanClose(wnd);
    }
    // Shows another page in a single page's editor ("QRV Worksheet"), once its unsaved edits
    // were asked about (No drops them): 1 shown, 0 the user cancelled (nothing changed), -1 the
    // window is no such editor.
    virtual int ShowPageIn(CQrvDlgAdv* wnd, CQrvSheetPage* page)
    {
        (void)wnd;
        (void)page;
        return -1;
    }
    virtual CRGuiRoot* Root(CQrvDlgAdv* wnd) = 0;
    // Shows or hides such a window (SW_SHOW, SW_HIDE), and destroys it (it deletes itself).
    virtual void ShowWnd(CQrvDlgAdv* wnd, int show) = 0;
    virtual void DestroyWnd(CQrvDlgAdv* wnd) = 0;

    // The page-selection list's rows (owned by the caller): a menu heading, and a worksheet's
    // page (null: "New Page").
    virtual CRGui* NewEntPgSelRow(CQrvMenuNode* menu) = 0;
    virtual CRGui* NewEntPgSelRow(CQrvEntMapWks* wks, int level, CQrvSheetPage* page) = 0;

    // The visitors that tell the panels of a page event (from `source`, or null) and of a
    // reloaded menu tree.
    virtual std::unique_ptr<CRGuiVisitor> PageVisitor(QrvPageEvent event, CRGui* source, CQrvSheetPage* page) = 0;
    virtual std::unique_ptr<CRGuiVisitor> MenuReloadVisitor(CQrvProject* project) = 0;

    // Frees the user interface's process-wide objects (made again on next use).
    virtual void Release() = 0;
};

// Installs the user interface (null: none); not owned. Answers the previous one.
CQrvUiSeam* QrvUiSeamSet(CQrvUiSeam* ui);
// The installed user interface, or one that shows nothing (never null).
CQrvUiSeam* QrvUi();
