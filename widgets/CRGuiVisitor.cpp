// CRGuiVisitor.cpp: the fall-backs of the visit operations.
#include "widgets/CRGuiVisitor.h"

#include "widgets/CRGuiRoot.h"

// The widget kinds below derive from CRGui (and lists from CRGuiCont) through single
// inheritance, so their pointers are their base pointers; their classes come with the controls.
void CRGuiVisitor::VisitGui(CRGui*) {}
void CRGuiVisitor::VisitBtn(CRGuiBtn* w) { VisitGui(reinterpret_cast<CRGui*>(w)); }
void CRGuiVisitor::VisitChkBox(CRGuiChkBox* w) { VisitGui(reinterpret_cast<CRGui*>(w)); }
void CRGuiVisitor::VisitCombo(CRGuiCombo* w) { VisitGui(reinterpret_cast<CRGui*>(w)); }
void CRGuiVisitor::VisitCont(CRGuiCont* w) { VisitGui(w); }
void CRGuiVisitor::VisitEdit(CRGuiEdit* w) { VisitGui(reinterpret_cast<CRGui*>(w)); }
void CRGuiVisitor::VisitHtml(CRGuiHtml* w) { VisitGui(reinterpret_cast<CRGui*>(w)); }
void CRGuiVisitor::VisitList(CRGuiList* w) { VisitCont(reinterpret_cast<CRGuiCont*>(w)); }
void CRGuiVisitor::VisitRoot(CRGuiRoot* w) { VisitCont(static_cast<CRGuiCont*>(w)); }
