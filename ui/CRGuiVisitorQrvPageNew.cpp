// CRGuiVisitorQrvPageNew.cpp: the page editor's "New" command, run for the division tree.
#include "ui/CRGuiVisitorQrvPageNew.h"

#include "ui/CRGuiContProp.h"
#include "widgets/CRGuiCont.h"

void CRGuiVisitorQrvPageNew::VisitContProp(CRGuiCont* w)
{
    if (w)
        w->OnCommand(RGC_COMMAND, RGC_PROP_NEW, 0);
}
