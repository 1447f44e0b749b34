// CRGuiLRowEntPgSel.h: a row of the entity page selection list: a heading for a division or
// worksheet node, or a check row for one page of a worksheet mapping ("New Page" without a
// page). The check rows of one worksheet act as one radio group that can be emptied: they
// share the mapping's SelectedPage (a page number, -1 for "New Page", 0 for none).
#pragma once

#include "ui/CRGuiLRowChkBox.h"

class CQrvEntMapWks;
class CQrvMenuNode;
class CQrvSheetPage;

class CRGuiLRowEntPgSel : public CRGuiLRowChkBox {
public:
    explicit CRGuiLRowEntPgSel(CQrvMenuNode* node);
    // level: the node's level plus one (the row is drawn one level less).
    CRGuiLRowEntPgSel(CQrvEntMapWks* wks, int level, CQrvSheetPage* page);

    // The page number the row stands for: -1 for "New Page".
    int PageNumber() const;

    BOOL IsCheckable() override;
    BOOL CheckGet() override;
    // Unticks the row when it was the chosen one, else chooses it.
    void CheckSet(int data) override;
    void TextGet(CString& text) override;

    CQrvMenuNode* m_node = nullptr;  // heading rows; not owned
    CQrvEntMapWks* m_wks = nullptr;  // check rows; not owned
    CQrvSheetPage* m_page = nullptr; // null for "New Page"; not owned
};
