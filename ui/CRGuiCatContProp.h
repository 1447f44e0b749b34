// CRGuiCatContProp.h: the catalogue search form of one worksheet: a title band with the
// worksheet's name, a two-line column header, the rows (CRGuiCatListProp) and a footer with
// "Clear All Fields" (200).
#pragma once

#include "widgets/CRGuiCont.h"

class CQrvProject;
class CQrvSheet;
class CRGuiCatListProp;

class CRGuiCatContProp : public CRGuiCont {
public:
    enum { CHILD_LIST = 0, CHILD_CLEAR = 1 };
    enum { CMD_CLEAR = 200 };
    explicit CRGuiCatContProp(CQrvProject* project);

    // The title becomes the worksheet's Name and the rows are built for it.
    void SetSheet(CQrvSheet* sheet);
    CRGuiCatListProp* ListGet() const;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // 200 clears the values; everything else goes up.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    CString m_title;
    CQrvProject* m_project;

private:
    void DrawHeader(const RECT& band);
};
