// CQrvInterface.h: the data manager's object for one open drawing, as far as the CAD layers
// and the drawing registry need it: the on flag, the drawing's factory and its drawing id.
#pragma once

#include "platform/mfc/CString.h"

class CCadEntity;
class CCadFactory;

class CQrvInterface {
public:
    explicit CQrvInterface(CCadFactory* factory) : m_factory(factory) {}
    CQrvInterface(const CQrvInterface&) = delete;
    CQrvInterface& operator=(const CQrvInterface&) = delete;
    virtual ~CQrvInterface() = default;

    // The drawing's database id (empty while the drawing is not attached).
    virtual CString GetDwgDBID() = 0;

    int m_on = 0;                       // 1 while the data manager is on for the drawing
    CCadFactory* m_factory = nullptr;   // not owned
};

// The drawing id of the interface that handles the entity; empty without one.
CString EntityDwgDBID(CCadEntity* entity);
