// CadFixtures.h: drawings and entities of the host-less CAD layer for the tests of the data
// store and the coordination layer: a drawing with a name, a database id and named data;
// entities with a handle, map id, instance id, CAD info and properties; an interface that
// reports a fixed drawing id; and a drawing that cannot be read.
#pragma once

#include <initializer_list>
#include <memory>

#include "comserver/CEntity.h"
#include "comserver/CFactory.h"
#include "coordination/CQrvInterface.h"

namespace vt::testing {

struct CadPair {
    const char* name;
    const char* value;
};

// A host-less entity whose CAD info text can be chosen.
class TestEntity : public CEntity {
public:
    BOOL GetCadInfo(CString& out) override
    {
        out = cadInfo;
        return TRUE;
    }
    CString cadInfo{"TEST CAD MAP INFO"};
};

// An entity with the handle, map id and properties (in order) given.
std::unique_ptr<TestEntity> MakeEntity(const char* handle, const char* mapId, std::initializer_list<CadPair> props = {},
                                       const char* instanceId = "", const char* cadInfo = nullptr);

// A host-less drawing named `name` whose named data holds the database id (when not empty)
// under "QrvDwgDBID", then the pairs given.
std::unique_ptr<CFactory> MakeDrawing(const char* name, const char* dwgDBID, std::initializer_list<CadPair> namedData = {});

// A data-manager interface of a drawing that reports a fixed drawing id; entities handed to
// it with Own() report that id as their drawing's.
class TestInterface : public CQrvInterface {
public:
    explicit TestInterface(const char* dwgDBID, CCadFactory* factory = nullptr)
        : CQrvInterface(factory), dwgId(dwgDBID ? dwgDBID : "")
    {
    }
    CString GetDwgDBID() override { return dwgId; }
    void Own(CCadEntity& entity) { entity.owner = this; }

    CString dwgId;
};

// A drawing whose file cannot be read: it has no named data, takes none, finds no entity and
// answers "drawing not found" to every write of values.
class UnreadableDrawing : public CFactory {
public:
    explicit UnreadableDrawing(const char* path) { name = path ? path : ""; }
    CCadEntity* EntityFromHandle(const char*) override { return nullptr; }
    int SetEntityValues(const CStringArray&, CCadPropUpdArray&, const char*) override { return CAD_SETVAL_NODWG; }
    int DataDelete(const char*) override { return 0; }
    int DataGet(const char*, CString&) override { return 0; }
    int DataSet(const char*, const char*) override { return 0; }
};

} // namespace vt::testing
