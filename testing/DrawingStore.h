// DrawingStore.h: drawings that are not open, kept by path for the tests that reach them
// through a factory of their own (OpenCadFactory): while a store lives it is the process's
// factory maker. Each stored drawing keeps its named data and its entities by handle; a path
// the store does not know opens as a drawing that cannot be read. Every open and close is
// recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "comserver/CFactory.h"

namespace vt::testing {

struct StoredEntity {
    std::string mapId;
    std::map<std::string, std::string> props;
};

struct StoredDrawing {
    std::map<std::string, std::string> named;      // named data
    std::map<std::string, StoredEntity> entities;  // by handle
    bool readOnly = false;                         // SetEntityValues answers CAD_SETVAL_READONLY
};

class DrawingStore {
public:
    DrawingStore();  // installs the store's maker
    ~DrawingStore(); // puts the previous maker back
    DrawingStore(const DrawingStore&) = delete;
    DrawingStore& operator=(const DrawingStore&) = delete;

    // A drawing at the path carrying the drawing id (when not empty) in its named data.
    StoredDrawing& Add(const std::string& path, const std::string& dwgDBID = "");
    StoredDrawing* Find(const std::string& path);

    std::map<std::string, StoredDrawing> drawings;
    std::vector<std::string> log; // "open <path>", "close <path>", in order
};

// The factory of one stored drawing: reads and writes go straight to the store.
class StoredDrawingFactory : public CFactory {
public:
    StoredDrawingFactory(DrawingStore* store, const std::string& path, StoredDrawing* dwg);
    ~StoredDrawingFactory() override;

    // A new entity with the stored handle, map id and properties; null for an unknown handle.
    CCadEntity* EntityFromHandle(const char* handle) override;
    // Writes the updates of state 1 and 2 into every listed entity that exists, marking them
    // 2; CAD_SETVAL_DELETED when a listed entity is missing, CAD_SETVAL_READONLY for a
    // read-only drawing.
    int SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char* dwgName) override;
    int DataDelete(const char* key) override;
    int DataGet(const char* key, CString& value) override;
    int DataSet(const char* key, const char* value) override;

private:
    DrawingStore* m_store;
    std::string m_path;
    StoredDrawing* m_dwg;
};

} // namespace vt::testing
