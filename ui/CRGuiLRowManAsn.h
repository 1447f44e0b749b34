// CRGuiLRowManAsn.h: a row of the manual assignment list: a heading for a worksheet entry, or
// a check row for one of its page entries. The page rows of a worksheet act as one radio
// group that cannot be emptied: they share the entry's selected index; a page entry that is
// not selectable in the current copy direction cannot be ticked.
#pragma once

#include "ui/CRGuiLRowChkBox.h"

class CQrvManAsnPage;
class CQrvManAsnWks;

class CRGuiLRowManAsn : public CRGuiLRowChkBox {
public:
    // The heading of the worksheet entry.
    CRGuiLRowManAsn(CQrvManAsnWks* wks, int rowIndex);
    // The page entry at `position` in its worksheet entry's page list.
    CRGuiLRowManAsn(CQrvManAsnPage* page, int rowIndex, int position);

    BOOL IsCheckable() override;
    BOOL CheckGet() override;
    // Selects the row's page entry in its worksheet entry.
    void CheckSet(int data) override;
    void TextGet(CString& text) override;

    int m_position = -1;               // -1 on headings
    CQrvManAsnPage* m_page = nullptr; // not owned
    CQrvManAsnWks* m_wks = nullptr;   // not owned
};
