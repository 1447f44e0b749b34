// CRGuiLRowChkBox.h: the base of the rows in which the user ticks worksheet pages: an
// indented row with a check-box picture button (command 100), or, for a heading row, a folder
// picture and bold text. Subclasses say whether the row can be ticked, whether it is ticked,
// what a tick does and what text it shows; a tick that changes the row repaints the whole
// list, since a tick may untick other rows of the list with it.
#pragma once

#include "ui/CRGuiBtnImgHost.h"
#include "widgets/CRGuiLRow.h"

class CRGuiLRowChkBox : public CRGuiLRow, public CRGuiBtnImgHost {
public:
    enum { CMD_CHECK = 100 };

    // rowIndex -1: the row takes its position in the list at its first draw.
    CRGuiLRowChkBox(int rowIndex, int level, BOOL withCheckBox);

    virtual BOOL IsCheckable();
    virtual BOOL CheckGet() = 0;
    // What a click on the check box does; data is the command's data.
    virtual void CheckSet(int data) = 0;
    virtual void TextGet(CString& text) = 0;

    // The round mark the check box shows: 2 when ticked, else 0; plus 1 when flag is FALSE.
    int CheckImageGet(BOOL flag);
    // The row index of the nearest row above whose level is lower than this row's (-1 when
    // none), kept in m_parentRow and returned.
    int ParentRowFind();

    // The check box's picture for its pressed state.
    int GetBtnImage(int key) override;
    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void CalcSize(int cx, int cy) override;
    void GetText(CString& text) override { TextGet(text); }

    int m_rowIndex;
    int m_parentRow = -1;
    int m_rowLevel;
    int m_rowHeight = 0; // measured at the first layout that can measure
    int m_textTop = 0;   // an eighth of the row height: the text's offset from the row's top
    BOOL m_hasCheck;
};
