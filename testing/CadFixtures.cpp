// CadFixtures.cpp: builders of host-less drawings and entities for tests.
#include "testing/CadFixtures.h"

namespace vt::testing {

// Builds entities and drawings in memory from plain text and hands each to the caller as an owning
// pointer. Both builders set the identity first and then add the listed pairs in the order given.
std::unique_ptr<TestEntity> MakeEntity(const char* handle, const char* mapId, std::initializer_list<CadPair> props,
                                       const char* instanceId, const char* cadInfo)
{
    auto entity = std::make_unique<TestEntity>();
    entity->handle = handle ? handle : "";
    entity->SetMapId(mapId);
    entity->SetInstanceId(instanceId);
    // Null keeps the default text of TestEntity, while an empty string replaces it.
    if (cadInfo)
        entity->cadInfo = cadInfo;
    for (const CadPair& p : props)
        entity->AddPair(p.name, p.value, FALSE);
    return entity;
}

std::unique_ptr<CFactory> MakeDrawing(const char* name, const char* dwgDBID, std::initializer_list<CadPair> namedData)
{
    auto factory = std::make_unique<CFactory>();
    factory->SetName(name);
    if (dwgDBID && *dwgDBID)
        factory->DataSet(kQrvDwgDBIDKey, dwgDBID);
    for (const CadPair& p : namedData)
        factory->DataSet(p.name, p.value);
    return factory;
}

} // namespace vt::testing
