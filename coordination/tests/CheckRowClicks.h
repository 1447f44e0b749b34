// CheckRowClicks.h: the dialogs whose widget tree lists check rows answered as the user does:
// the check boxes of the rows are clicked with the mouse, then a button of the dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CQrvDlgEntPgSel.h"
#include "ui/CRGuiLRowEntPgSel.h"
#include "widgets/CRGuiList.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/display.h"

namespace vt::testing {

// The rows of the dialog's list.
inline std::vector<CRGuiLRowEntPgSel*> EntPgSelRows(CQrvDlgEntPgSel& d)
{
    std::vector<CRGuiLRowEntPgSel*> rows;
    CRGuiList* list = d.List();
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (auto* row = dynamic_cast<CRGuiLRowEntPgSel*>(list->GetChild(i)))
            rows.push_back(row);
    return rows;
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

} // namespace vt::testing
