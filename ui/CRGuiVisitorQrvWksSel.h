// CRGuiVisitorQrvWksSel.h: a worksheet (or none) was selected; the schedule panels, the
// catalogue swap panel and the specification view of the window show it.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

class CQrvProject;
class CQrvSheet;

class CRGuiVisitorQrvWksSel : public CRGuiVisitorQrv {
public:
    CRGuiVisitorQrvWksSel(CRGui* source, CQrvProject* project, CQrvSheet* sheet)
        : CRGuiVisitorQrv(source), m_project(project), m_sheet(sheet)
    {
    }
    // The catalogue browser shows the worksheet's search form, or empties itself.
    void VisitCatSwap(CRGuiCont* w) override;
    // The specification view goes to the worksheet's preview page (an empty page without one).
    void VisitHtml(CRGuiHtml* w) override;
    // A schedule panel shows the worksheet.
    void VisitContSched(CRGuiCont* w) override;
    // So does a schedule preview.
    void VisitMinBottomWks(CRGuiCont* w) override;

    CQrvProject* m_project; // not owned
    CQrvSheet* m_sheet;     // not owned; null: no worksheet
};
