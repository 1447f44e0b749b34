// CheckRowClicks.h: the dialogs whose widget tree lists check rows answered as the user does:
// the check boxes of the rows are clicked with the mouse, then a button of the dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordination/CQrvManAsn.h"
#include "ui/CQrvDlgEntPgSel.h"
#include "ui/CQrvDlgManAsn.h"
#include "ui/CRGuiLRowEntPgSel.h"
#include "ui/CRGuiLRowManAsn.h"
#include "widgets/CRGuiList.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/display.h"
#include "platform/win32/ui.h"

namespace vt::testing {

// The rows of a list that are of the class Row.
template <class Row> std::vector<Row*> RowsOf(CRGuiList* list)
{
    std::vector<Row*> rows;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (auto* row = dynamic_cast<Row*>(list->GetChild(i)))
            rows.push_back(row);
    return rows;
}

// The rows of the page selection's list.
inline std::vector<CRGuiLRowEntPgSel*> EntPgSelRows(CQrvDlgEntPgSel& d)
{
    return RowsOf<CRGuiLRowEntPgSel>(d.List());
}

// A click on the check box of a row of the list (scrolled into view first).
inline void ClickCheckBox(CRGuiList* list, CRGuiLRowChkBox* row)
{
    ASSERT_TRUE(list && row && row->m_hasCheck && row->GetCount() == 1 && row->GetRoot());
    if (list->EnsureRowVisible(row->m_index))
        vt::win32::test::PumpMessages();
    RECT r;
    row->GetChild(0)->GetRect(&r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    vt::win32::test::AdvanceClock(1000); // two clicks stay two clicks
    vt::win32::test::MouseInput(row->GetRoot()->m_hWnd, WM_LBUTTONDOWN, x, y);
    vt::win32::test::MouseInput(row->GetRoot()->m_hWnd, WM_LBUTTONUP, x, y);
    vt::win32::test::PumpMessages();
}

// Ticks, in every worksheet of the list, the row of that page number (-1 "New Page"; 0
// ticks nothing), then submits.
inline void SubmitPages(CQrvDlgEntPgSel& d, int page)
{
    vt::win32::test::PumpMessages();
    if (page != 0) {
        bool any = false;
        for (CRGuiLRowEntPgSel* row : EntPgSelRows(d)) {
            if (row->m_wks && row->PageNumber() == page && !row->CheckGet()) {
                ClickCheckBox(d.List(), row);
                EXPECT_TRUE(row->CheckGet()) << "page " << page << " was not ticked";
                any = true;
            }
        }
        EXPECT_TRUE(any) << "no row of page " << page;
    }
    d.SendDlgItemMessage(IDOK, BM_CLICK);
}

// The rows of the manual assignment's list.
inline std::vector<CRGuiLRowManAsn*> ManAsnRows(CQrvDlgManAsn& d)
{
    return RowsOf<CRGuiLRowManAsn>(d.List());
}

// The row of page entry `position` of worksheet entry `wks`; null when there is none.
inline CRGuiLRowManAsn* ManAsnRow(CQrvDlgManAsn& d, int wks, int position)
{
    if (!d.m_run || wks >= d.m_run->Worksheets().GetSize())
        return nullptr;
    for (CRGuiLRowManAsn* row : ManAsnRows(d))
        if (row->m_page && row->m_wks == d.m_run->Worksheets()[wks] && row->m_position == position)
            return row;
    return nullptr;
}

} // namespace vt::testing
