// CRGuiCatLRowProp.h: one row of the catalogue search form: the help button (100), the value
// editor of the definition's editor kind over the form's private page, and for a selector
// "View Catalog" (101) or "Option Images" (102). Kinds 0 and 5 give no editor: the row then
// has only its help button and, for a selector, the catalogue button.
#pragma once

#include "ui/CRGuiBtnImgHost.h"
#include "ui/CRGuiPropHost.h"
#include "widgets/CRGuiLRow.h"

class CQrvList;
class CQrvMemList;
class CQrvProject;
class CRGuiBtnQrv;
class CRGuiCatListProp;

enum { QRV_CATCMD_HELP = 100, QRV_CATCMD_VIEWCATALOG = 101, QRV_CATCMD_OPTIONIMAGES = 102 };

class CRGuiCatLRowProp : public CRGuiLRow, public CRGuiPropHost, public CRGuiBtnImgHost {
public:
    CRGuiCatLRowProp(CQrvPropDefn* defn, CQrvPropVal* value, CQrvProject* project);

    // The row's side of the downloaded lists (see QrvCatalogRows.h).
    void SetLoading();
    void SetDynList(const CQrvMemList* list);
    CQrvList* OptionListGet();

    // The value editor (null for kinds 0 and 5) and the catalogue button (or null).
    CRGui* EditorGet();
    CRGuiBtnQrv* CatButtonGet();
    CRGuiCatListProp* ListGet() const;

    // CRGuiPropHost.
    CQrvPropDefn* PropDefnGet() override { return m_defn; }
    CQrvPropVal* PropValGet() override { return m_value; }
    CQrvPropVal* PropValWrite() override { return m_value; }
    // CRGuiBtnImgHost: sprite 26 for the help button when the definition has Help text.
    int GetBtnImage(int key) override;

    void CalcSize(int cx, int cy) override;
    void GetBkColor(CRGui* who, COLORREF* colour) override;
    void Draw(const RECT* clip) override;
    void DrawFocus() override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    CQrvPropDefn* m_defn;  // the worksheet's; not owned
    CQrvPropVal* m_value;  // in the form's private page; not owned
    CQrvProject* m_project;
    int m_editorIndex = -1;
    int m_catIndex = -1;

private:
    BOOL CommitFocus();
};
