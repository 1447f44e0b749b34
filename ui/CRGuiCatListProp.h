// CRGuiCatListProp.h: the catalogue search form's rows over a private, never stored page of
// the worksheet: one CRGuiCatLRowProp per definition that filters the catalogue (the page-naming
// definition never), up to and including the first selector that is not an option-picture
// selector. The manufacturer and product lists are downloaded for the form's values.
//
// The list is its list request's sink and keeps only the request's ticket: a new request, a new
// worksheet and the list's end cancel the pending one (always before any row goes), so a
// superseded or cancelled reply never reaches it. The reply arrives on the user-interface
// thread.
#pragma once

#include "ui/CRGuiListQrv.h"

#include "portal/CQrvWebItem.h"

#include <memory>

class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;
class CRGuiCatLRowProp;

class CRGuiCatListProp : public CRGuiListQrv, public CQrvDynListSink {
public:
    explicit CRGuiCatListProp(CQrvProject* project);
    // Cancels a pending request; deletes the rows, then the private page.
    ~CRGuiCatListProp() override;

    // Rebuilds the rows for the worksheet (null: none) over a new private page.
    void SetSheet(CQrvSheet* sheet);
    // Marks the rows loading and queues a new list request (cancelling the pending one).
    void DynListsRequest();
    // The pending request's reply: each catalogue-list row takes its list when the reply has
    // one, then RGC_REFRESH is posted. No reply (a failure) leaves the rows loading.
    void OnDynListLoaded(CQrvMemRoot* reply) override;
    // "View Catalog" for the row: checks the manufacturer, downloads it with its product groups
    // in the progress dialog and asks the catalogue browser to show it.
    void ViewCatalog(CRGuiCatLRowProp* row);
    // "Clear All Fields": every value emptied, the first editor focused, the lists requested
    // again when a row filters them.
    void ValuesClear();
    // Focuses the editor of the row remembered by "View Catalog" (or of the next row that has
    // one) and forgets the row.
    void RestoreFocus();

    CRGuiCatLRowProp* RowGet(int i) const;
    // The editor of row i, or of the first row after it that has one; null when none.
    CRGui* EditorFrom(int i) const;
    CQrvSheetPage* PageGet() const { return m_page.get(); }
    CQrvSheet* SheetGet() const { return m_sheet; }
    // The ticket of the pending list request, 0 when none.
    long long RequestGet() const { return m_ticket; }

    // RGC_VALUECHANGED is handled here: a non-zero argument requests the lists again, except
    // from the last row.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    int m_remembered = -1;
    BOOL m_someList = FALSE;

private:
    void RequestCancel();

    long long m_ticket = 0;
    CQrvProject* m_project;
    CQrvSheet* m_sheet = nullptr;
    std::unique_ptr<CQrvSheetPage> m_page;
};
