// DxfFile.cpp: what reading and saving drawings as ASCII DXF share: the built-in classes, paths.
//
// Reading is in DxfRead.cpp, the sections of a save in DxfWrite.cpp, and each record a save
// writes, merged from its kept groups and its model, in DxfMerge.cpp (see DxfFile.h).
#include "platform/arx/DxfFile.h"

#include <cstring>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbLayout.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/win32/path_map.h"

namespace vt::arx::dxf {

void registerBuiltins()
{
    static bool done = false;
    if (done) return;
    done = true;
    for (AcRxClass* c : {AcDbLine::desc(), AcDbCircle::desc(), AcDbEllipse::desc(), AcDbPolyline::desc(),
                         AcDbLeader::desc(), AcDbText::desc(), AcDbMText::desc(), AcDbAttribute::desc(),
                         AcDbAttributeDefinition::desc(), AcDbBlockReference::desc(), AcDbTable::desc(),
                         AcDbTableStyle::desc(), AcDbDictionary::desc(), AcDbLayout::desc(),
                         AcDbProxyObject::desc(), AcDbProxyEntity::desc()})
        (void)c;
}

bool isBuiltin(const AcRxClass* c)
{
    return c && std::strlen(c->appName()) == 0;
}

std::string mapPath(const char* path)
{
    std::string out;
    if (!path || !*path) return out;
    if (path[0] == '/') return path;
    if (!vt::win32::MapWindowsPath(path, out)) return "";
    return out;
}

} // namespace vt::arx::dxf
