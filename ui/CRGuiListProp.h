// CRGuiListProp.h: the page property list of the worksheet page editor: one CRGuiLRowProp per
// property definition of the worksheet, in definition Order, over a private copy of the page
// (the list never writes to the project; every change goes up as RGC_VALUECHANGED and the
// panel decides when the copy is stored). In history mode each row also shows one column per
// stored version of the page.
//
// Manufacturer and product lists are downloaded per page with the page's catalogue filter.
// The list is the request's sink and keeps only its ticket: a new request cancels the one
// before, and so does the list's end, so a superseded or cancelled reply never reaches it. The
// reply arrives on the user-interface thread, is handed to the rows there and RGC_REFRESH is
// posted to the root.
#pragma once

#include "ui/CRGuiPropHistCol.h"
#include "ui/CRGuiListQrv.h"

#include "portal/CQrvWebItem.h"

#include <memory>
#include <vector>

class CQrvMemPmNode;
class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;
class CRGuiImgStore;
class CRGuiLRowProp;

class CRGuiListProp : public CRGuiListQrv, public CQrvDynListSink {
public:
    explicit CRGuiListProp(CQrvProject* project);
    // Cancels a pending list request; deletes the page copy and the history columns.
    ~CRGuiListProp() override;

    // Puts a copy of page (or none) into the list, bound to sheet, and rebuilds the rows; the
    // copy is made before the old one goes, so the list's own copy may be passed. Tells the
    // panel (CRGuiListPropHost::PageLoaded) and, with a window, refreshes, lays out and
    // repaints.
    void SetPage(CQrvSheetPage* page, CQrvSheet* sheet);
    // Overwrites the page copy with the stored page (a deep copy; the copy itself changes
    // nothing) and refreshes the rows, which bind to the new values: after a save.
    void PageSetStored(const CQrvSheetPage* stored);
    // One row per definition of the copy's worksheet (values created empty where missing);
    // requests the downloaded lists when a writable page needs them.
    void RowsBuild(CQrvSheetPage* page);
    // Marks the catalogue-list rows loading and queues a new list request (cancelling the
    // pending one).
    void DynListsRequest();
    // The reply of the pending request (user-interface thread): each catalogue-list row takes
    // its list when the reply has one; then RGC_REFRESH is posted. No reply (a failure) leaves
    // the rows loading.
    void OnDynListLoaded(CQrvMemRoot* reply) override;
    // "View Catalog" for the row: checks the manufacturer and downloads it with its product
    // groups in the progress dialog.
    void ViewCatalog(CRGuiLRowProp* row);
    // Stores a chosen product's values into the rows whose ProductDesc names one of them;
    // TRUE when a value changed (RGC_VALUECHANGED, refresh and repaint then followed).
    BOOL ProductApply(const CQrvMemPmNode* product);
    // Empties every value that is not linked to a drawing and not the page name; TRUE when
    // one changed (then RGC_VALUECHANGED, 1 when one of them filters the catalogue lists).
    BOOL ValuesClear();
    // TRUE when a page copy is shown; deleted (may be null) = 1 when it is deleted and
    // restorable (deletion state 1), else 0.
    BOOL PageStateGet(int* deleted);
    // A worksheet is bound, or a fallback worksheet id is set.
    BOOL IsBound();
    // SheetID and Name of the bound worksheet, else the fallback texts.
    CString SheetIdGet();
    CString SheetNameGet();
    void SheetIdSet(const char* sheetID) { m_sheetIdFallback = sheetID; }
    void SheetNameSet(const char* name) { m_sheetNameFallback = name; }
    // Version column i (built on first use; null outside 0 .. count - 1) and their count (the
    // page copy's number of versions).
    CRGuiPropHistCol* HistColGet(int i);
    int HistColCount();
    // Frees the history columns (rebuilt on the next use).
    void HistColsFree();

    CQrvSheetPage* PageGet() const { return m_pageCopy.get(); }
    CQrvSheet* SheetGet() const { return m_sheet; }
    CQrvProject* ProjectGet() const { return m_project; }
    CRGuiLRowProp* RowGet(int i) const;
    // The ticket of the pending list request, 0 when none.
    long long RequestGet() const { return m_ticket; }

    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL Refresh(int flags) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    int m_histFirst = 0;      // first version column shown (the panel moves it)
    int m_rowWidest = 0;      // widest editor + gap + catalogue button of the last layout
    BOOL m_histMode = FALSE;  // 0 Latest, 1 History (set by the panel)
    BOOL m_listsPending = FALSE;
    CString m_sheetIdFallback, m_sheetNameFallback;
    CRGuiImgStore* m_store;

private:
    // Cancels the pending list request, if any.
    void RequestCancel();
    void HistColsBuild();

    long long m_ticket = 0; // the pending list request; never a pointer to it
    CQrvProject* m_project;
    CQrvSheet* m_sheet = nullptr;
    std::unique_ptr<CQrvSheetPage> m_pageCopy;
    std::vector<CRGuiPropHistCol> m_histCols;
    BOOL m_histBuilt = FALSE;
};
