// CRGuiVisitorQrvPageNew.h: the division tree asks the page editor of its window for a new page.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

class CRGuiVisitorQrvPageNew : public CRGuiVisitorQrv {
public:
    explicit CRGuiVisitorQrvPageNew(CRGui* source) : CRGuiVisitorQrv(source) {}
};
