// CRGuiVisitor.h: a walk over a widget tree that acts on the widgets it meets by kind. Every
// visit operation falls back to a more general one, so a subclass overrides only the kinds it
// cares about; a visit operation sets m_stop to end the walk.
#pragma once

#include "platform/win32/types.h"

class CRGui;
class CRGuiBtn;
class CRGuiChkBox;
class CRGuiCombo;
class CRGuiCont;
class CRGuiEdit;
class CRGuiHtml;
class CRGuiList;
class CRGuiRoot;

class CRGuiVisitor {
public:
    explicit CRGuiVisitor(void* context = nullptr) : m_context(context) {}
    virtual ~CRGuiVisitor() = default;

    virtual void VisitGui(CRGui* w);
    virtual void VisitBtn(CRGuiBtn* w);
    virtual void VisitChkBox(CRGuiChkBox* w);
    virtual void VisitCombo(CRGuiCombo* w);
    virtual void VisitCont(CRGuiCont* w);
    virtual void VisitEdit(CRGuiEdit* w);
    virtual void VisitHtml(CRGuiHtml* w);
    // Falls back to VisitCont with the list.
    virtual void VisitList(CRGuiList* w);
    // Falls back to VisitCont with the root's container part.
    virtual void VisitRoot(CRGuiRoot* w);

    BOOL m_stop = FALSE;
    void* m_context = nullptr;
};
