// CRecipeRip.h: the wrappers of the architectural add-on's detail components (CRecipeRip) and
// annotations (CAnnotation), of which one worksheet page may hold several.
//
// A detail component is known by its detail key
// "{DETAIL}{DBGUID g}{COMPIDSTR c}{RECIPEID r}{ROWID n}{TABLEID t}" built from its component-id
// record; its map id and instance id are the two key texts the library gives for it; its
// properties are the values of its main component (under their names) and of its
// sub-components (under "name{sub-component id}"). The first wrapper of a detail key loads the
// library's data and keeps keys and properties in the process-wide detail cache; every later
// wrapper of that key takes them from the cache without loading.
//
// An annotation's map id is its text in the add-on's annotation record; it has no instance id
// and the one property "NOTE:", its MText's contents.
//
// In the plain edition (built without VT_EDITION_AEC) nothing is a detail component or an
// annotation and the library steps do nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cad/CEntityBaseClass.h"

namespace vt::aec {
struct ComponentId;
struct ComponentRecord;
class DetailReader;
} // namespace vt::aec

// What the detail cache keeps of one detail key.
struct CDetailCacheGlass {
    CEntityBaseClass::PropertyMap properties;
    CString mapId;
    CString instanceId;
};

// The process-wide detail cache, by detail key; emptied when the plug-in unloads.
std::map<std::string, CDetailCacheGlass>& DetailCache();
void ClearDetailCache();

class CRecipeRip : public CEntityBaseClass {
public:
    // Creates the reader for the current document (no entity yet).
    explicit CRecipeRip(AcDbDatabase* db);
    ~CRecipeRip() override;

    int IsMultEntPerPg() override { return 1; }
    BOOL GetInstanceId(CString& out) override;
    BOOL GetMapId(CString& out) override;
    // The detail key.
    BOOL GetCadInfo(CString& out) override;
    BOOL SetPropValue(const char*, const char*) override { return FALSE; }
    // The component values, kept in the detail cache; nothing when taken from the cache.
    void LoadProperties() override;

    // The two key texts, each written only when its pointer is given; FALSE when the library
    // gives none or its component manager refuses them.
    virtual BOOL GetKeys(CString* mapId, CString* instanceId);
    // Makes the reader and empties the component list; with an entity, builds the detail key
    // and takes keys and properties from the cache when it holds the key.
    void Init();
    // Closes the entity, empties the properties and deletes the reader.
    void Release();
    void BuildDetailKey(const vt::aec::ComponentId& id);
    void AddComponentValues();
    // The "KEYNOTE" property (TRUE) or else the main component's id text (FALSE); FALSE and
    // nothing written without components.
    BOOL GetKeynote(CString& out);

    bool LoadedFromCache() const { return m_loadedFromCache != 0; }
    const CString& DetailKey() const { return m_detailKey; }

protected:
    int m_loadedFromCache = 0;
    std::vector<const vt::aec::ComponentRecord*> m_components;
    std::unique_ptr<vt::aec::DetailReader> m_reader;
    CString m_mapId;
    CString m_instanceId;
    CString m_detailKey;
};

// The detail component of a handle resolved in the database, opened for read.
class CRecipeRipFromHandleStr : public CRecipeRip {
public:
    CRecipeRipFromHandleStr(AcDbDatabase* db, const char* handle);
};

class CAnnotation : public CRecipeRip {
public:
    CAnnotation(AcDbDatabase* db, const char* handle);

    // The annotation's text; FALSE when its record cannot be read.
    BOOL GetMapId(CString& out) override;
    // "{ANNOTATION}".
    BOOL GetCadInfo(CString& out) override;
    // "NOTE:" = the MText's contents.
    void LoadProperties() override;
    // FALSE without a map-id output; otherwise the keynote (none: nothing written) and TRUE.
    BOOL GetKeys(CString* mapId, CString* instanceId) override;
};

// Whether the handle names a detail component / an annotation (no message when it names
// nothing); always false in the plain edition.
bool IsDetailComponent(AcDbDatabase* db, const char* handle);
bool IsAnnotation(AcDbDatabase* db, const char* handle);
