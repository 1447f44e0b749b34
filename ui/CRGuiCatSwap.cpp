// CRGuiCatSwap.cpp: the catalogue browser's states, the manufacturers posted to it and the
// way back from the product view to the form.
#include "ui/CRGuiCatSwap.h"

#include "ui/CRGuiCatCont.h"
#include "ui/CRGuiCatContProp.h"
#include "ui/CRGuiCatListProp.h"
#include "ui/CRGuiVisitorQrv.h"
#include "widgets/CRGuiRoot.h"

#include "datastore/CQrvSheet.h"
#include "portal/CQrvMemMfg.h"

#include <algorithm>

// Keeps the form as child 0 and the product view as child 1, and draws whichever comes last.
// SetSheet builds the form; ShowLater queues a manufacturer's document in m_pending and posts its
// address. OnCommand takes the document off the queue and gives it to a new view, or deletes it
// when there is no form to cover. RGC_CATALOGBACK removes the view and gives the focus back to the
// form. What is in m_pending is what the browser still has to free.
CRGuiCatSwap::CRGuiCatSwap(CQrvProject* project) : m_project(project)
{
    m_typeName = "CatSwap";
}

CRGuiCatSwap::~CRGuiCatSwap()
{
    RemoveAll();
    DropPending();
}

// The list is swapped out first, so a deletion that led back here would meet an empty list and
// free nothing twice.
void CRGuiCatSwap::DropPending()
{
    std::vector<CQrvMemMfg*> pending;
    pending.swap(m_pending);
    for (CQrvMemMfg* mfg : pending)
        mfg->DeleteDocument();
}

CRGuiCatContProp* CRGuiCatSwap::FormGet() const
{
    return dynamic_cast<CRGuiCatContProp*>(GetChild(0));
}

CRGuiCatCont* CRGuiCatSwap::ViewGet() const
{
    return dynamic_cast<CRGuiCatCont*>(GetChild(1));
}

void CRGuiCatSwap::SetSheet(CQrvSheet* sheet)
{
    m_sheet = sheet;
    // The focus is released while the children still exist, so the root does not keep a focus
    // widget that RemoveAll has taken away.
    if (m_root)
        m_root->ClearFocusWithin(this);
    RemoveAll();
    DropPending(); // a manufacturer still on its way belongs to the worksheet before
    m_state = STATE_EMPTY;
    if (sheet) {
        auto* form = new CRGuiCatContProp(m_project);
        Add(form);
        form->SetSheet(sheet);
        m_state = STATE_FORM;
    }
    Relayout();
    Invalidate();
}

void CRGuiCatSwap::Clear()
{
    m_sheet = nullptr;
    if (m_root)
        m_root->ClearFocusWithin(this);
    RemoveAll();
    DropPending();
    m_state = STATE_EMPTY;
    Invalidate();
}

void CRGuiCatSwap::ShowLater(CQrvMemMfg* mfg, CRGui* focus)
{
    if (!mfg)
        return;
    // Ownership passes here even without a root; the document then waits in the list, with no
    // command posted, until DropPending frees it.
    m_pending.push_back(mfg);
    if (!m_root)
        return;
    CRGui* current = m_root->GetFocusWidget();
    // A focus already inside the browser is left where it is.
    if ((!current || !current->IsWithin(this)) && focus)
        m_root->SetFocusWidget(focus, FALSE);
    m_root->PostCommand(RGC_CATALOGSHOW, reinterpret_cast<INT_PTR>(mfg));
}

void CRGuiCatSwap::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    for (int i = 0; i < GetCount(); ++i) {
        GetChild(i)->CalcSize(cx, cy);
        GetMem(i)->x = 0;
        GetMem(i)->y = 0;
    }
}

void CRGuiCatSwap::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    if (GetCount() == 0) {
        RECT r;
        GetRect(&r);
        m_root->FillRect(&r, RGB(255, 255, 255));
        return;
    }
    GetChild(GetCount() - 1)->Draw(clip);
}

BOOL CRGuiCatSwap::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_CATALOGBACK) {
        if (m_sheet && GetCount() > 0) {
            if (m_root)
                m_root->ClearFocusWithin(this);
            // The view has to go before the form takes the focus again, as Draw shows only the
            // last child.
            if (GetCount() > 1)
                RemoveAt(1);
            m_state = STATE_FORM;
            Relayout();
            if (CRGuiCatContProp* form = FormGet())
                form->ListGet()->RestoreFocus();
            Invalidate();
        } else {
            Clear();
        }
        return TRUE;
    }
    if (code == RGC_CATALOGSHOW) {
        auto it = std::find(m_pending.begin(), m_pending.end(), reinterpret_cast<CQrvMemMfg*>(arg));
        if (it == m_pending.end())
            return TRUE; // not one of ours (freed already, or never handed to this browser)
        CQrvMemMfg* mfg = *it;
        // Taken off the list before either branch: from here the view or DeleteDocument deals with
        // the document, and DropPending must not free it again.
        m_pending.erase(it);
        if (m_sheet && GetCount() > 0) {
            auto* view = new CRGuiCatCont(m_project);
            if (m_root)
                m_root->ClearFocusWithin(this);
            // A view already shown is replaced. Removing it first lets the new one land at index
            // 1, where ViewGet and the way back expect it.
            if (GetCount() > 1)
                RemoveAt(1);
            Add(view);
            view->m_selectMode = FALSE;
            view->SetMfg(mfg, m_sheet->SheetID);
            m_state = STATE_PRODUCTS;
        } else {
            mfg->DeleteDocument();
        }
        Relayout();
        Invalidate();
        return TRUE;
    }
    return CRGuiCont::OnCommand(code, arg, data);
}

void CRGuiCatSwap::Accept(CRGuiVisitor* v)
{
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitCatSwap);
}
