// CadFixtures.h: drawings and entities of the host-less CAD layer for the tests of the data
// store and the coordination layer: a drawing with a name, a database id and named data;
// entities with a handle, map id, instance id, CAD info and properties; an interface that
// reports a fixed drawing id; and a drawing that cannot be read.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comserver/CEntity.h"
#include "comserver/CFactory.h"
#include "coordination/CQrvInterface.h"

namespace vt::testing {

struct CadPair {
    const char* name;
    const char* value;
};

// A host-less entity whose CAD info text can be chosen, and which reports the value lists a
// test gives it (by CAD property name).
class TestEntity : public CEntity {
public:
    BOOL GetCadInfo(CString& out) override
    {
        out = cadInfo;
        return TRUE;
    }
    BOOL Reserved(const char* cadId, CStringArray* values) override
    {
        ++valueListAsks;
        const auto it = valueLists.find(cadId ? cadId : "");
        if (it == valueLists.end())
            return FALSE;
        if (values) {
            values->RemoveAll();
            for (const std::string& v : it->second)
                values->Add(v.c_str());
        }
        return TRUE;
    }
    CString cadInfo{"TEST CAD MAP INFO"};
    std::map<std::string, std::vector<std::string>> valueLists;
    int valueListAsks = 0;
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

    // The rest of the interface does nothing here.
    BOOL GetMapCadInfo(const char*, CString&) override { return FALSE; }
    int IsCmdChecked(int) override { return 0; }
    int IsCmdEnabled(int) override { return 1; }
    BOOL IsEntityAssigned(const char*) override { return FALSE; }
    BOOL MapExists(const char*) override { return FALSE; }
    void DoCommand(int) override {}
    void OnDwgClose() override {}
    BOOL OnDwgOpen(const char*) override { return FALSE; }
    void OnDwgSave(const char*) override {}
    int OnEntityAdd(CCadEntity*, BOOL) override { return 0; }
    int OnEntityChg(CCadEntity*) override { return 0; }
    void OnEntityDlt(const char*) override {}
    void PreviewEntitySpec(const char*) override {}
    void OnEntityUnDlt(const char*) override {}
    int OnEntityAddNewPage(CCadEntity*) override { return 0; }
    void AssignManually(const CStringArray&) override {}
    int OnXRefAttach(const char*, const char*) override { return 0; }
    CQrvProject* GetProject() override { return nullptr; }
    void GetProjectTitle(CString& out) override { out.Empty(); }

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

// A host-less drawing that records the command states it is asked to show and answers
// SelectEntity with the entity queued in `selectable` (none: null).
class RecordingDrawing : public CFactory {
public:
    explicit RecordingDrawing(const char* drawingName = "") { name = drawingName ? drawingName : ""; }
    void SetButtonState(int command, BOOL checked, BOOL enabled) override
    {
        states.push_back(std::to_string(command) + ":" + std::to_string(checked) + ":" + std::to_string(enabled));
    }
    CCadEntity* SelectEntity(const char* purpose) override
    {
        purposes.push_back(purpose ? purpose : "");
        return selectable.release();
    }
    HWND GetMainWnd() override { return nullptr; }

    std::vector<std::string> states;   // "command:checked:enabled", in order
    std::vector<std::string> purposes; // of SelectEntity
    std::unique_ptr<CCadEntity> selectable;
};

} // namespace vt::testing
