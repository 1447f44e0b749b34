// CRGuiColProjInfo.cpp: the project grid's text cells.
#include "ui/CRGuiColProjInfo.h"

#include "datastore/CQrvProjInfo.h"
#include "ui/CRGuiGRecMgrProj.h"
#include "ui/QrvGridCells.h"
#include "widgets/CRGuiFont.h"

// Shows one field of a project record in a grid cell that holds no record of its own. Each load
// asks the grid's record source which line the cell sits on, takes that line's record and copies
// the chosen field into the cell's text. Drawing uses that copied text, so a changed record shows
// up after the next load. A null at any step of the lookup simply gives an empty cell.
CQrvProjInfo* QrvCellProject(const CRGui* cell)
{
    int line = 0;
    auto* source = dynamic_cast<CRGuiGRecMgrProj*>(QrvCellSource(cell, &line));
    CRGuiGRecProj* record = source ? source->GetRecord(line) : nullptr;
    return record ? record->m_info : nullptr;
}

CRGuiColProjInfo::CRGuiColProjInfo(int kind) : m_kind(kind)
{
    m_typeName = "ColProjInfo";
    m_justify = 0;
    m_tabStop = TRUE;
}

CRGui* CRGuiColProjInfo::Clone()
{
    auto* c = new CRGuiColProjInfo(m_kind);
    if (m_font)
        c->m_font = new CRGuiFont(*m_font);
    c->m_justify = m_justify;
    c->m_color = m_color;
    c->m_text = m_text;
    return c;
}

void CRGuiColProjInfo::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

const char* CRGuiColProjInfo::GetCaption() const
{
    static const char* const captions[] = {"No.", "Project Name", "QRV Number", "Client", "System"};
    // The bound must follow the table's length, and the table must keep the order of the cases in
    // ValueLoad: kind 2 is captioned "QRV Number" and loads ProjNum.
    return m_kind >= 0 && m_kind < 5 ? captions[m_kind] : "";
}

BOOL CRGuiColProjInfo::ValueLoad()
{
    CString text;
    if (const CQrvProjInfo* info = QrvCellProject(this)) {
        switch (m_kind) {
        case 0: text = info->ProjDBID; break;
        case 1: text = info->ProjName; break;
        case 2: text = info->ProjNum; break;
        case 3: text = info->Client; break;
        case 4: text = info->ActvSys; break;
        default: break;
        }
    }
    // A cell whose record has gone loads as empty text, so it reports one change and then FALSE on
    // further loads.
    if (text == m_text)
        return FALSE;
    m_text = text;
    return TRUE;
}

void CRGuiColProjInfo::Draw(const RECT*)
{
    QrvCellDrawText(this, m_text);
}

BOOL CRGuiColProjInfo::OnMouse(int event, UINT flags, int x, int y)
{
    if (QrvCellFocusOnPress(this, event, x, y))
        return TRUE;
    return CRGui::OnMouse(event, flags, x, y);
}
