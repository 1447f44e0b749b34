// CRGuiLRowProp.h: one row of the page property list: the property's name, three picture
// buttons (issue flag 100, issue description 101, help 102), the value editor the
// definition's editor kind asks for (none for kinds 0 and 5) and, for a catalogue property of
// a writable page, a "View Catalog" (103) or "Option Images" (104) button. The row is the
// editors' CRGuiPropHost (the definition and the page copy's value) and the picture buttons'
// CRGuiBtnImgHost. In history mode it also draws one cell per stored version of the page.
#pragma once

#include "ui/CRGuiBtnImgHost.h"
#include "ui/CRGuiPropHistCell.h"
#include "ui/CRGuiPropHost.h"
#include "widgets/CRGuiLRow.h"

#include <vector>

class CQrvList;
class CQrvMemList;
class CQrvProject;
class CQrvPropDefn;
class CQrvPropVal;
class CRGuiBtnQrv;
class CRGuiListProp;

// The commands of a row's buttons.
enum { QRV_CMD_ISSUEFLAG = 100, QRV_CMD_ISSUEDESC = 101, QRV_CMD_HELP = 102, QRV_CMD_VIEWCATALOG = 103,
       QRV_CMD_OPTIONIMAGES = 104 };

class CRGuiLRowProp : public CRGuiLRow, public CRGuiPropHost, public CRGuiBtnImgHost {
public:
    CRGuiLRowProp(CQrvPropDefn* defn, CQrvPropVal* value, CQrvProject* project, BOOL readOnly);

    // The sprite of a picture button by its command: 22/23 issue flag, 24/25 issue
    // description, 26 help (-1 without Help).
    int ButtonImageGet(int command);
    // Lists downloaded from the catalogue (manufacturer and product lists only): the editor
    // shows that it waits for its list and opens no drop list meanwhile; SetDynList hands it
    // the list (copied) and ends the wait; OptionListGet answers the editor's list, null while
    // it waits or when the editor takes no list.
    void SetLoading();
    void SetDynList(const CQrvMemList* list);
    CQrvList* OptionListGet();
    BOOL IsLoading();
    // The two layouts: proportional (Latest) and fixed columns (History).
    void LayoutProportional(int W, int H);
    void LayoutFixed(int W, int H);
    // The history cells, rebuilt from the page copy's versions.
    void HistCellsBuild();

    // The value editor (null for editor kinds 0 and 5) and the catalogue button (or null).
    CRGui* EditorGet();
    CRGuiBtnQrv* CatButtonGet();
    // The list the row lies in, or null.
    CRGuiListProp* ListGet() const;

    // CRGuiPropHost.
    CQrvPropDefn* PropDefnGet() override { return m_defn; }
    CQrvPropVal* PropValGet() override { return m_value; }
    CQrvPropVal* PropValWrite() override { return m_value; }
    // CRGuiBtnImgHost.
    int GetBtnImage(int key) override { return ButtonImageGet(key); }

    void GetBkColor(CRGui* who, COLORREF* colour) override;
    void Draw(const RECT* clip) override;
    void DrawFocus() override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    BOOL Refresh(int flags) override;
    void CalcSize(int cx, int cy) override;

    std::vector<CRGuiPropHistCell> m_histCells; // one per version of the page, plus the initial state
    CQrvPropDefn* m_defn;
    CQrvPropVal* m_value; // the page copy's
    CQrvProject* m_project;
    int m_editorIndex = -1; // child index of the editor, -1 without one
    int m_catIndex = -1;    // child index of the catalogue button, -1 without one
    int m_reported = 0;     // editor + gap + catalogue button widths of the last layout

private:
    // Lets the focus widget commit its edit; FALSE when it refuses.
    BOOL CommitFocus();
    void IssueFlagToggle();
    void IssueDescEdit();
    void HelpShow();
    void OptionImages();
    // The editor at x0 (offered the rest of the width) and the catalogue button after it, with
    // the caption of its kind; the widths they take are reported to the list.
    void PlaceEditor(int x0, int W, int H, const char* optionCaption, const char* catalogCaption);
    // RGC_VALUECHANGED with arg to the list.
    void ValueChanged(int arg);
};

// "Option Images" when PmSelect, from its second character on, is "SUB" in any case.
BOOL QrvIsOptionSelect(const char* pmSelect);
