// CRGuiTabSetProp.h: the page editor's tab set: "Latest" (command 400) and "History" (401) in
// the application's colours and its own bold type, with the unselected tabs set lower and the
// selected one joined to the body below by a band.
#pragma once

#include "widgets/CRGuiTabSet.h"

#define RGC_TAB_LATEST 400
#define RGC_TAB_HISTORY 401

class CRGuiTabSetProp : public CRGuiTabSet {
public:
    // Tabs 400 "Latest" and 401 "History", the first selected.
    CRGuiTabSetProp();
};
