// CRGuiVisitorQrvPageNew.h: the division tree asks the page editor of its window for a new
// page: the editor runs its "New" command (asking to save its edits first).
#pragma once

#include "ui/CRGuiVisitorQrv.h"

class CRGuiVisitorQrvPageNew : public CRGuiVisitorQrv {
public:
    explicit CRGuiVisitorQrvPageNew(CRGui* source) : CRGuiVisitorQrv(source) {}

    void VisitContProp(CRGuiCont* w) override;
};
