// CRecipeRip.cpp: the detail-component and annotation wrappers and the detail cache. The
// add-on's answers are compiled in the add-on edition (VT_EDITION_AEC) only.
#include "cad/CRecipeRip.h"

#include <cstdlib>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "platform/aec/AecServices.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/aced.h"

// Gets the keys and property texts of detail components and annotations from the add-on's library
// and shares those of detail components through one process-wide map. Init builds the detail key
// of an entity that is already open and looks it up; on a miss it asks GetKeys, and LoadProperties
// later reads the component values and files everything under that key. The base constructor runs
// Init before there is an entity, so the handle constructor has to open one and run Init again.
std::map<std::string, CDetailCacheGlass>& DetailCache()
{
    static std::map<std::string, CDetailCacheGlass> cache;
    return cache;
}

// Wrappers already made keep their data, because Init copies it out of the cache entry; those made
// later load from the library again.
void ClearDetailCache()
{
    DetailCache().clear();
}

CRecipeRip::CRecipeRip(AcDbDatabase* db) : CEntityBaseClass(db)
{
    Init();
}

CRecipeRip::~CRecipeRip()
{
    Release();
}

BOOL CRecipeRip::GetInstanceId(CString& out)
{
    CString mapId;
    return GetKeys(&mapId, &out);
}

BOOL CRecipeRip::GetMapId(CString& out)
{
    return GetKeys(&out, nullptr);
}

BOOL CRecipeRip::GetCadInfo(CString& out)
{
    out = m_detailKey;
    return TRUE;
}

void CRecipeRip::Release()
{
    // Release can run more than once on one object (the handle constructor calls it, then the
    // destructor), so the closed entity's pointer is nulled.
    if (m_entity) {
        m_entity->close();
        m_entity = nullptr;
    }
    m_properties.clear();
    // The list holds bare pointers to records of the reader, so it is emptied before the reader
    // goes.
    m_components.clear();
    m_reader.reset();
}

// The text is both the cache key and the answer of GetCadInfo, so a change to the pieces or their
// order changes both. Row 7 of table 3 ends it with "{ROWID 7}{TABLEID 3}".
void CRecipeRip::BuildDetailKey(const vt::aec::ComponentId& id)
{
    CString piece;
    m_detailKey = "{DETAIL}";
    piece.Format("{DBGUID %s}", id.dbGuid.c_str());
    m_detailKey += piece;
    piece.Format("{COMPIDSTR %s}", id.componentId.c_str());
    m_detailKey += piece;
    piece.Format("{RECIPEID %s}", id.recipeId.c_str());
    m_detailKey += piece;
    piece.Format("{ROWID %d}", id.rowId);
    m_detailKey += piece;
    piece.Format("{TABLEID %d}", id.tableId);
    m_detailKey += piece;
}

BOOL CRecipeRip::GetKeynote(CString& out)
{
    // Only LoadProperties fills the component list, so before that call there is nothing to answer
    // with.
    if (m_components.empty())
        return FALSE;
    auto it = m_properties.find("KEYNOTE");
    if (it != m_properties.end()) {
        out = it->second.value;
        return TRUE;
    }
    out = m_components.front()->idText.c_str();
    return FALSE;
}

#ifdef VT_EDITION_AEC

void CRecipeRip::Init()
{
    AcApDocManager* mgr = acDocManagerPtr();
    m_reader = std::make_unique<vt::aec::DetailReader>(mgr ? mgr->curDocument() : nullptr);
    // Any old entries pointed into the reader that the line above has just replaced.
    m_components.clear();
    if (!m_entity)
        return;
    vt::aec::ComponentId id;
    if (vt::aec::GetComponentId(m_entity->objectId(), id) != Acad::eOk)
        return; // no key: nothing to find in the cache, and nothing is kept there
    BuildDetailKey(id);
    // A find rather than the index operator, which would add a blank entry that the next wrapper
    // of this key would take for a hit.
    auto found = DetailCache().find(m_detailKey.GetString());
    if (found != DetailCache().end()) {
        m_mapId = found->second.mapId;
        m_instanceId = found->second.instanceId;
        for (const auto& p : found->second.properties)
            m_properties[p.first] = p.second;
        m_loadedFromCache = 1;
    } else {
        // Called for its side effect: it leaves both keys in the members, from where
        // LoadProperties copies them into the cache.
        GetKeys(nullptr, nullptr);
    }
}

BOOL CRecipeRip::GetKeys(CString* mapId, CString* instanceId)
{
    // A filled map id is the sign that both keys are known, from the cache or an earlier call, and
    // spares another library call.
    if (!m_mapId.IsEmpty()) {
        if (mapId)
            *mapId = m_mapId;
        if (instanceId)
            *instanceId = m_instanceId;
        return TRUE;
    }
    if (!m_entity)
        return FALSE;
    std::string key1, key2;
    if (vt::aec::GetComponentKeys(m_entity->objectId(), key1, key2) != Acad::eOk)
        return FALSE;
    if (!vt::aec::ComponentManagerAccepts(key1, key2))
        return FALSE;
    // The members are set only after the manager has accepted the pair, so a refused pair is not
    // remembered and the next call asks again.
    m_mapId = key1.c_str();
    m_instanceId = key2.c_str();
    if (mapId)
        *mapId = m_mapId;
    if (instanceId)
        *instanceId = m_instanceId;
    return TRUE;
}

void CRecipeRip::LoadProperties()
{
    if (m_loadedFromCache || !m_entity || !m_reader)
        return;
    if (m_reader->load(m_entity->objectId()) != Acad::eOk)
        return;
    m_components.clear();
    // The main component has to come first: AddComponentValues gives index 0 plain names, and
    // GetKeynote takes the id text of the front entry.
    m_components.push_back(&m_reader->mainComponent());
    for (const vt::aec::ComponentRecord& sub : m_reader->subComponents())
        m_components.push_back(&sub);
    AddComponentValues();
    vt::aec::ComponentId id;
    // The id itself is not used. The call repeats the condition under which Init builds the detail
    // key, so that nothing is filed without one; the properties read so far stay in this wrapper.
    if (vt::aec::GetComponentId(m_entity->objectId(), id) != Acad::eOk) {
        acutPrintf("\ngetCompIdFromObject failed for detail component");
        return;
    }
    // When two wrappers of one key both missed the cache, the later load overwrites the entry of
    // the earlier.
    CDetailCacheGlass& glass = DetailCache()[m_detailKey.GetString()];
    glass.properties = m_properties;
    glass.mapId = m_mapId;
    glass.instanceId = m_instanceId;
}

void CRecipeRip::AddComponentValues()
{
    for (size_t i = 0; i < m_components.size(); ++i) {
        const vt::aec::ComponentRecord* component = m_components[i];
        for (const vt::aec::ComponentValue& v : component->values) {
            if (v.value.vt == VT_EMPTY)
                continue;
            std::string name = v.name;
            // The suffix keeps a sub-component's value from replacing the main component's value
            // of the same name: "Width" of sub-component "12" becomes "Width{12}".
            if (i >= 1)
                name += "{" + component->idText + "}";
            CString text;
            int kind = 3;
            switch (v.type) {
            case vt::aec::kText:
                text = vt::aec::VariantText(v.value).c_str();
                kind = 2;
                break;
            case vt::aec::kReal: {
                // Double and float variants are read directly; any other type goes through its
                // text, where strtod gives 0 if no number can be read.
                double real = v.value.vt == VT_R8   ? v.value.dblVal
                              : v.value.vt == VT_R4 ? static_cast<double>(v.value.fltVal)
                                                    : std::strtod(vt::aec::VariantText(v.value).c_str(), nullptr);
                RealToArchString(real, text);
                kind = 1;
                break;
            }
            case vt::aec::kInteger:
                text = vt::aec::VariantText(v.value).c_str();
                kind = 4;
                break;
            case vt::aec::kBool:
                text = vt::aec::VariantText(v.value).c_str();
                kind = 0;
                break;
            default:
                break; // an empty text of kind 3
            }
            m_properties[name] = CAcadEntityPropertyPair(text, kind);
        }
    }
}

// Reads the record afresh on each call and bypasses GetKeys, which for an annotation answers with
// the keynote instead.
BOOL CAnnotation::GetMapId(CString& out)
{
    vt::aec::AnnotationRecord record;
    if (!m_entity || vt::aec::ReadAnnotation(m_entity, record) != Acad::eOk)
        return FALSE;
    out = record.text.c_str();
    return TRUE;
}

bool IsDetailComponent(AcDbDatabase* db, const char* handle)
{
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) != Acad::eOk)
        return false;
    return vt::aec::IsDetailComponent(id);
}

bool IsAnnotation(AcDbDatabase* db, const char* handle)
{
    AcDbObjectId id;
    if (ArxDbgUtils::handleTextToObjectId(db, handle, id, false) != Acad::eOk)
        return false;
    // There is no separate test for the type: a handle counts as an annotation when its record can
    // be read.
    vt::aec::AnnotationRecord record;
    return vt::aec::ReadAnnotation(id, record) == Acad::eOk;
}

#else // the plain edition: no detail components and no annotations

void CRecipeRip::Init()
{
    // Nothing fills the list in this edition, so GetKeynote answers FALSE and writes nothing.
    m_components.clear();
}

BOOL CRecipeRip::GetKeys(CString*, CString*)
{
    return FALSE;
}

void CRecipeRip::LoadProperties() {}

void CRecipeRip::AddComponentValues() {}

BOOL CAnnotation::GetMapId(CString&)
{
    return FALSE;
}

bool IsDetailComponent(AcDbDatabase*, const char*)
{
    return false;
}

bool IsAnnotation(AcDbDatabase*, const char*)
{
    return false;
}

#endif

CRecipeRipFromHandleStr::CRecipeRipFromHandleStr(AcDbDatabase* db, const char* handle) : CRecipeRip(db)
{
    // Drops the reader made by the base constructor; the Init below makes a new one, this time
    // with the entity open.
    Release();
    OpenByHandle(handle);
    Init();
}

CAnnotation::CAnnotation(AcDbDatabase* db, const char* handle) : CRecipeRip(db)
{
    // Init is not run again after the opening, so an annotation gets no detail key and neither
    // reads nor fills the detail cache.
    OpenByHandle(handle);
}

BOOL CAnnotation::GetCadInfo(CString& out)
{
    out = "{ANNOTATION}";
    return TRUE;
}

void CAnnotation::LoadProperties()
{
    // The cast gives null for an entity of another class, and the properties then stay as they
    // are.
    if (AcDbMText* mtext = AcDbMText::cast(m_entity))
        m_properties["NOTE:"] = CAcadEntityPropertyPair(mtext->contentsConst(), 4);
}

BOOL CAnnotation::GetKeys(CString* mapId, CString*)
{
    if (!mapId)
        return FALSE;
    GetKeynote(*mapId);
    return TRUE;
}
