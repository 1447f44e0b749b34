// CAcadDwgMgr.h: the registry of the host's open drawings, making CAD-host factories. While a
// manager lives it is also the maker behind the data manager's OpenCadFactory, so that a
// drawing that is not open is reached through a factory of this layer.
#pragma once

#include "coordination/CCadDwgMgr.h"
#include "coordination/CCadFactory.h"

class CAcadDwgMgr : public CCadDwgMgr {
public:
    CAcadDwgMgr();
    // Puts back the maker found at construction.
    ~CAcadDwgMgr() override;

    // A new factory for the drawing; a null name stands for the working database's file.
    CCadFactory* CreateFactory(const char* name) override;

    // The maker installed for OpenCadFactory.
    static CCadFactory* MakeFactory(const char* name);

private:
    CadFactoryMaker m_previousMaker = nullptr;
};
