// CRGuiVisitorQrv.h: the visitor of the data manager's widget trees. It adds one visit
// operation per application panel class after the toolkit's nine; each falls back to the
// toolkit's operation for the panel's base (a container or a list), so a subclass overrides
// only the panels it acts on. The context is the source widget (the one that caused the event,
// or null).
//
// Every application widget's Accept goes through QrvAccept: its own operation for a
// CRGuiVisitorQrv, the toolkit's for any other visitor, then its children.
#pragma once

#include "widgets/CRGuiVisitor.h"

class CRGui;

class CRGuiVisitorQrv : public CRGuiVisitor {
public:
    explicit CRGuiVisitorQrv(CRGui* source = nullptr);

    // Catalogue panel and catalogue swap panel.
    virtual void VisitCatCont(CRGuiCont* w);
    virtual void VisitCatSwap(CRGuiCont* w);
    // Page editor and schedule panel.
    virtual void VisitContProp(CRGuiCont* w);
    virtual void VisitContSched(CRGuiCont* w);
    // Division tree and page property list.
    virtual void VisitListDivTree(CRGuiList* w);
    virtual void VisitListProp(CRGuiList* w);
    // A division tree row and the schedule preview.
    virtual void VisitLRowDivTree(CRGuiCont* w);
    virtual void VisitMinBottomWks(CRGuiCont* w);

    CRGui* GetSource() const;
    // The source is known and lies in the same widget tree (window) as `visited`.
    BOOL IsSameWindow(const CRGui* visited) const;
    // `visited` is the source or lies inside it.
    BOOL IsInsideSource(const CRGui* visited) const;
};

using QrvContSlot = void (CRGuiVisitorQrv::*)(CRGuiCont*);
using QrvListSlot = void (CRGuiVisitorQrv::*)(CRGuiList*);

// The Accept of an application container (or list): `slot` for a CRGuiVisitorQrv, the
// toolkit's VisitCont (VisitList) otherwise; then the children unless the visitor stopped.
void QrvAccept(CRGuiVisitor* v, CRGuiCont* w, QrvContSlot slot);
void QrvAccept(CRGuiVisitor* v, CRGuiList* w, QrvListSlot slot);
