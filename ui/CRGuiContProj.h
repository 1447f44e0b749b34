// CRGuiContProj.h: the project list panel: every project of the project database in a grid
// under a title band (the selected project's name; New, Edit, Delete, Drawings, Validate) and
// a command band (Show Inactive Projects; Upload, Refresh, Export, Import).
//
// The panel keeps no project loaded: a command on a project that is not open loads it from
// the database for the command and unloads it afterwards.
#pragma once

#include "widgets/CRGuiCont.h"

class CQrvProjInfo;
class CQrvProject;
class CRGuiBtn;
class CRGuiGRecMgrProj;
class CRGuiGridQrv;

// The panel's button commands.
enum {
    RGC_PROJ_SHOWINACTIVE = 200,
    RGC_PROJ_UPLOAD = 201,
    RGC_PROJ_REFRESH = 202,
    RGC_PROJ_EXPORT = 203,
    RGC_PROJ_IMPORT = 204,
    RGC_PROJ_NEW = 205,
    RGC_PROJ_EDIT = 206,
    RGC_PROJ_DELETE = 207,
    RGC_PROJ_DRAWINGS = 208,
    RGC_PROJ_VALIDATE = 209,
};

class CRGuiContProj : public CRGuiCont {
public:
    // The panel's own command codes (sent to it directly, not as button commands).
    enum {
        // Select the current project (the window's start-up command).
        RGC_PROJ_SELECTCURRENT = 25,
    };
    // Children by index.
    enum {
        CHILD_NEW = 0, CHILD_EDIT, CHILD_DELETE, CHILD_DRAWINGS, CHILD_VALIDATE, CHILD_SHOWINACTIVE, CHILD_UPLOAD,
        CHILD_REFRESH, CHILD_EXPORT, CHILD_IMPORT, CHILD_GRID, CHILD_COUNT
    };

    // The ten buttons and the project grid, listing inactive projects as the preference
    // "ShowInactive" says (shown when it is not stored).
    CRGuiContProj();

    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void CalcSize(int cx, int cy) override;
    // A new selection enables the buttons and shows the project's name in the title band.
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    // A press on a button of the bands is reported handled, so that the root leaves the focus
    // (the selected project) in the grid for the button's command.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;

    // The record of the grid row holding the keyboard focus; null when the focus is
    // elsewhere.
    CQrvProjInfo* GetSelectedProject();
    // New, Show Inactive Projects and Import always enabled, the others only with a
    // selection; the Show Inactive picture (23 while inactive projects are shown, else 22).
    void UpdateButtons();
    // Fills the grid again from the database at its first record, the focus kept on the
    // same column and record number (clamped to the last record) when it was in the grid.
    void Reload();

    CRGuiGridQrv* GetGrid() const;
    CRGuiGRecMgrProj* GetRecords() const;
    // The button of a command id 200 to 209; null for another id.
    CRGuiBtn* GetButton(int command) const;

    BOOL m_showInactive = TRUE;
    const CQrvProjInfo* m_projInfo = nullptr; // the calling project's record; not owned; may be null

private:
    void NewProject();
    void EditProject(CQrvProjInfo* info);
    void DeleteProject(CQrvProjInfo* info);
    void Upload(CQrvProjInfo* info);
    void RefreshTemplates(CQrvProjInfo* info);
    void Export(CQrvProjInfo* info);
    void Import();
    void ShowDrawings(CQrvProjInfo* info);
    void Validate(CQrvProjInfo* info);
    void ToggleInactive();
    // The project for a command: the open one, or loaded from the database (then *loaded is
    // set); null after "Project "%s" could not be loaded".
    CQrvProject* Load(CQrvProjInfo* info, BOOL* loaded);
    // Unloads a project Load loaded (one with an open drawing stays).
    void Unload(CQrvProjInfo* info, BOOL loaded);
    // FALSE after the message `text` and the pending transactions traced when the project
    // waits for a drawing save.
    BOOL CheckSaved(CQrvProject* project, const char* text);
    // Lays out and repaints the panel after the list changed.
    void Redo();

    CQrvProjInfo* m_shownSelection = nullptr; // the selection the title band shows
};
