// CRGuiColProjChk.cpp: the project grid's "Active" cell.
#include "ui/CRGuiColProjChk.h"

#include "coordination/CQrvProjMgr.h"
#include "datastore/CQrvProjInfo.h"
#include "ui/CRGuiColProjInfo.h"
#include "ui/CRGuiImgStore.h"
#include "ui/QrvGridCells.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

namespace {

// Shows a project's Inactive flag as one of two sprites and lets a click on the sprite flip it.
// ValueLoad copies the flag from the row's record into m_inactive, which picks the sprite for both
// drawing and hit testing. A press on the sprite goes to a button handler, whose RGC_BTNUP comes
// back to OnCommand; that flips the flag in the record and saves it through the project manager.
int Sprite(BOOL inactive) { return inactive ? 22 : 23; }

} // namespace

CRGuiColProjChk::CRGuiColProjChk()
{
    m_typeName = "ColProjChk";
    m_justify = 1;
    m_tabStop = TRUE;
}

CRGui* CRGuiColProjChk::Clone()
{
    auto* c = new CRGuiColProjChk;
    if (m_font)
        c->m_font = new CRGuiFont(*m_font);
    c->m_justify = m_justify;
    c->m_color = m_color;
    c->m_inactive = m_inactive;
    return c;
}

void CRGuiColProjChk::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

BOOL CRGuiColProjChk::ValueLoad()
{
    const CQrvProjInfo* info = QrvCellProject(this);
    // Reduced to TRUE or FALSE, so that two different non-zero flags do not count as a change.
    const BOOL inactive = info ? (info->Inactive ? TRUE : FALSE) : TRUE;
    if (inactive == m_inactive)
        return FALSE;
    m_inactive = inactive;
    return TRUE;
}

void CRGuiColProjChk::GetSpriteRect(RECT* out) const
{
    RECT r;
    GetRect(&r);
    CRGuiImgStore::Get()->GetSpriteRect(Sprite(m_inactive), &r, out);
}

void CRGuiColProjChk::Draw(const RECT*)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    m_root->FillRect(&r, QrvCellBack(this));
    CRGuiImgStore::Get()->DrawImage(Sprite(m_inactive), &r, m_root);
}

BOOL CRGuiColProjChk::OnMouse(int event, UINT flags, int x, int y)
{
    if (event == RGM_LDOWN && m_root) {
        RECT sprite;
        GetSpriteRect(&sprite);
        const POINT p = {x, y};
        // PtInRect leaves out the right and bottom edges: for a sprite from x = 10 to 26, a press
        // at 25 hits and one at 26 misses. A hit returns before the focus handling below.
        if (::PtInRect(&sprite, p)) {
            m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &sprite));
            return TRUE;
        }
    }
    if (QrvCellFocusOnPress(this, event, x, y))
        return TRUE;
    return CRGui::OnMouse(event, flags, x, y);
}

BOOL CRGuiColProjChk::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code != RGC_BTNUP)
        return CRGui::OnCommand(code, arg, data);
    if (CQrvProjInfo* info = QrvCellProject(this)) {
        info->Inactive = info->Inactive ? FALSE : TRUE;
        // Kept in step with the record, so the next ValueLoad finds no difference to report.
        m_inactive = info->Inactive;
        ProjMgrGet()->SetProjInfo(info);
        Invalidate();
    }
    // The release is consumed even when the row has no project record; nothing is changed or saved
    // then.
    return TRUE;
}
