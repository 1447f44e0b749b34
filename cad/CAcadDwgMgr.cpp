// CAcadDwgMgr.cpp: the host's drawing registry and its factory maker.
#include "cad/CAcadDwgMgr.h"

#include "cad/CAutocadCadFactory.h"
#include "platform/arx/AcDbDatabase.h"

// Installs a static maker during the manager's life and restores the previous one afterwards, so
// nested managers must end in reverse order.
CAcadDwgMgr::CAcadDwgMgr() : m_previousMaker(CadFactoryMakerSet(&CAcadDwgMgr::MakeFactory))
{
}

CAcadDwgMgr::~CAcadDwgMgr()
{
    CadFactoryMakerSet(m_previousMaker);
}

CCadFactory* CAcadDwgMgr::CreateFactory(const char* name)
{
    return MakeFactory(name);
}

CCadFactory* CAcadDwgMgr::MakeFactory(const char* name)
{
    CString path(name ? name : "");
    // Only null asks the working database; an empty name stays empty.
    if (!name) {
        const char* file = nullptr;
        if (AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase())
            if (db->getFilename(file) == Acad::eOk && file)
                path = file;
    }
    return new CAutocadCadFactory(path);
}
