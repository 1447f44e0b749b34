// CRGuiListPropHost.h: what the panel that holds a page property list answers it: told once a
// page (or none) was put into the list, it clears its modified state and updates its buttons.
#pragma once

class CRGuiListPropHost {
public:
    virtual ~CRGuiListPropHost() = default;
    virtual void PageLoaded() = 0;
};
