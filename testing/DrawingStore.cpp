// DrawingStore.cpp: the stored drawings and their factories.
#include "testing/DrawingStore.h"

#include "testing/CadFixtures.h"

namespace vt::testing {

namespace {

// Serves drawings from memory in place of the process's factory maker. While a DrawingStore lives,
// MakeStored looks up paths through g_store and wraps a drawing it finds in a
// StoredDrawingFactory, which works directly on the stored record, so changes outlast the factory.
// The store must outlive these factories, since they hold raw pointers into it and log their
// closing there. Only one store may live at a time, as both globals hold a single value.
DrawingStore* g_store = nullptr;
CadFactoryMaker g_previous = nullptr;

CCadFactory* MakeStored(const char* name)
{
    const std::string path = name ? name : "";
    if (!g_store)
        return nullptr;
    // Logged before the lookup, so an unknown path leaves an "open" entry too.
    g_store->log.push_back("open " + path);
    StoredDrawing* dwg = g_store->Find(path);
    if (!dwg)
        return new UnreadableDrawing(path.c_str());
    return new StoredDrawingFactory(g_store, path, dwg);
}

} // namespace

DrawingStore::DrawingStore()
{
    g_store = this;
    g_previous = CadFactoryMakerSet(&MakeStored);
}

DrawingStore::~DrawingStore()
{
    CadFactoryMakerSet(g_previous);
    g_store = nullptr;
}

StoredDrawing& DrawingStore::Add(const std::string& path, const std::string& dwgDBID)
{
    // An existing path gives back its present record, contents kept. Map references stay valid as
    // further drawings are added.
    StoredDrawing& dwg = drawings[path];
    if (!dwgDBID.empty())
        dwg.named[kQrvDwgDBIDKey] = dwgDBID;
    return dwg;
}

StoredDrawing* DrawingStore::Find(const std::string& path)
{
    auto it = drawings.find(path);
    return it == drawings.end() ? nullptr : &it->second;
}

StoredDrawingFactory::StoredDrawingFactory(DrawingStore* store, const std::string& path, StoredDrawing* dwg)
    : m_store(store), m_path(path), m_dwg(dwg)
{
    name = path.c_str();
}

StoredDrawingFactory::~StoredDrawingFactory()
{
    if (m_store)
        m_store->log.push_back("close " + m_path);
}

CCadEntity* StoredDrawingFactory::EntityFromHandle(const char* handle)
{
    auto it = m_dwg->entities.find(handle ? handle : "");
    if (it == m_dwg->entities.end())
        return nullptr;
    // The entity is a copy: changing it does not touch the stored one, which SetEntityValues does.
    auto* entity = new TestEntity;
    entity->handle = it->first.c_str();
    entity->SetMapId(it->second.mapId.c_str());
    for (const auto& p : it->second.props)
        entity->AddPair(p.first.c_str(), p.second.c_str(), FALSE);
    return entity;
}

int StoredDrawingFactory::SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char*)
{
    if (m_dwg->readOnly)
        return CAD_SETVAL_READONLY;
    bool missing = false;
    bool written = false;
    for (INT_PTR h = 0; h < handles.GetSize(); ++h) {
        auto it = m_dwg->entities.find(handles[h].str());
        if (it == m_dwg->entities.end()) {
            missing = true;
            continue;
        }
        for (INT_PTR u = 0; u < updates.GetSize(); ++u) {
            CCadPropUpd* upd = updates.GetAt(u);
            // Only CAD_UPD_NONE is skipped, so an update marked written for the first handle is
            // still applied to the next ones.
            if (!upd || upd->state == CAD_UPD_NONE)
                continue;
            it->second.props[upd->property.str()] = upd->value.str();
            upd->state = CAD_UPD_WRITTEN;
            written = true;
        }
    }
    // A missing handle outranks successful writes: with one known and one unknown handle, the
    // known entity is changed and the answer is still CAD_SETVAL_DELETED.
    if (missing)
        return CAD_SETVAL_DELETED;
    return written ? CAD_SETVAL_WRITTEN : CAD_SETVAL_NOTHING;
}

int StoredDrawingFactory::DataDelete(const char* key)
{
    return m_dwg->named.erase(key ? key : "") ? 1 : 0;
}

int StoredDrawingFactory::DataGet(const char* key, CString& value)
{
    auto it = m_dwg->named.find(key ? key : "");
    if (it == m_dwg->named.end())
        return 0;
    value = it->second.c_str();
    return 1;
}

int StoredDrawingFactory::DataSet(const char* key, const char* value)
{
    const std::string k = key ? key : "";
    // Counted before the assignment, which creates the key: a new key answers 0, a replaced one 1.
    const int replaced = m_dwg->named.count(k) ? 1 : 0;
    m_dwg->named[k] = value ? value : "";
    return replaced;
}

} // namespace vt::testing
