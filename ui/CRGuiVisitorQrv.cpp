// CRGuiVisitorQrv.cpp: the default slots, the window tests and the shared Accept.
#include "ui/CRGuiVisitorQrv.h"

#include "widgets/CRGuiList.h"
#include "widgets/CRGuiRoot.h"

// Routes a walk over the widget tree to one slot per panel class and answers where a visited
// widget lies relative to the source. QrvAccept picks the slot, calls it and then walks the
// children; a slot that is not overridden ends in the toolkit's own operation.
CRGuiVisitorQrv::CRGuiVisitorQrv(CRGui* source) : CRGuiVisitor(source) {}

void CRGuiVisitorQrv::VisitCatCont(CRGuiCont* w) { VisitCont(w); }
void CRGuiVisitorQrv::VisitCatSwap(CRGuiCont* w) { VisitCont(w); }
void CRGuiVisitorQrv::VisitContProp(CRGuiCont* w) { VisitCont(w); }
void CRGuiVisitorQrv::VisitContSched(CRGuiCont* w) { VisitCont(w); }
void CRGuiVisitorQrv::VisitListDivTree(CRGuiList* w) { VisitList(w); }
void CRGuiVisitorQrv::VisitListProp(CRGuiList* w) { VisitList(w); }
void CRGuiVisitorQrv::VisitLRowDivTree(CRGuiCont* w) { VisitCont(w); }
void CRGuiVisitorQrv::VisitMinBottomWks(CRGuiCont* w) { VisitCont(w); }

CRGui* CRGuiVisitorQrv::GetSource() const
{
    return static_cast<CRGui*>(m_context);
}

BOOL CRGuiVisitorQrv::IsSameWindow(const CRGui* visited) const
{
    const CRGui* source = GetSource();
    // The source's root must not be null, otherwise two widgets outside any window would count as
    // sharing one.
    return source && visited && source->GetRoot() && source->GetRoot() == visited->GetRoot();
}

BOOL CRGuiVisitorQrv::IsInsideSource(const CRGui* visited) const
{
    const CRGui* source = GetSource();
    return source && visited && (visited == source || visited->IsWithin(source));
}

void QrvAccept(CRGuiVisitor* v, CRGuiCont* w, QrvContSlot slot)
{
    if (!v || !w)
        return;
    if (auto* q = dynamic_cast<CRGuiVisitorQrv*>(v))
        (q->*slot)(w);
    else
        v->VisitCont(w);
    // Tested after the slot has run, so a slot that sets m_stop also keeps the walk out of this
    // widget's own children.
    if (!v->m_stop)
        w->VisitChildren(v);
}

void QrvAccept(CRGuiVisitor* v, CRGuiList* w, QrvListSlot slot)
{
    if (!v || !w)
        return;
    if (auto* q = dynamic_cast<CRGuiVisitorQrv*>(v))
        (q->*slot)(w);
    else
        v->VisitList(w);
    if (!v->m_stop)
        w->VisitChildren(v);
}
