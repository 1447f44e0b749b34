// CQrvEntMapEdit.cpp: the mapping dialogs' edit context, the CAD property clipboard format
// and the page text drag.
#include "datastore/CQrvEntMapEdit.h"

#include "coordination/CCadEntity.h"
#include "datastore/CQrvEntMapFile.h"
#include "foundation/SysClipboard.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/win32/clipboard.h"

namespace {

// Holds one entity mapping in memory while it is edited and moves it to and from the process-wide
// mapping file. MapIDSet starts an empty mapping or MapLoad swaps in a stored one; WksSelect or
// WksAdd picks the worksheet mapping that PropSet changes, and Save writes the whole map only
// while dirty is set. selected and selectedWks describe one choice and change together, because
// selectedWks points into map and would dangle once its entry or the map is deleted. The rest
// supplies a clipboard format and an OLE text drag.
const char* Txt(const char* s) { return s ? s : ""; }

} // namespace

CQrvEntMapEdit::CQrvEntMapEdit() : map(new CQrvEntMap) {}

CQrvEntMapEdit::~CQrvEntMapEdit()
{
    CadPropsClear();
    delete map;
}

void CQrvEntMapEdit::EntitySet(CCadEntity* e)
{
    entity = e;
    if (e)
        e->GetCadInfo(map->CadInfo);
}

void CQrvEntMapEdit::CadPropsLoad(CCadIterProp* it)
{
    CadPropsClear();
    if (!it)
        return;
    while (it->HasNext()) {
        auto* prop = new CQrvEntCADProp;
        it->GetNext(prop->name, &prop->display, &prop->type);
        CQrvEntCADProp* old = nullptr;
        // The map stores bare pointers, so SetAt on a name already present would lose the earlier
        // object. With the names A, B, A the first A is deleted here and the second takes its
        // slot.
        if (cadProps.Lookup(prop->name, old))
            delete old;
        cadProps.SetAt(prop->name, prop);
    }
}

void CQrvEntMapEdit::CadPropsClear()
{
    POSITION pos = cadProps.GetStartPosition();
    while (pos) {
        CString name;
        CQrvEntCADProp* prop = nullptr;
        cadProps.GetNextAssoc(pos, name, prop);
        delete prop;
    }
    cadProps.RemoveAll();
}

void CQrvEntMapEdit::MapIDSet(const char* mapId)
{
    map->WksClear();
    map->MapID = Txt(mapId);
    selected = -1;
    selectedWks = nullptr;
    dirty = FALSE;
}

BOOL CQrvEntMapEdit::MapLoad(const char* mapId)
{
    CQrvEntMap* stored = EntMapFileGet()->MapGet(mapId);
    if (!stored)
        return FALSE;
    // MapGet hands over a new object, so this context can own it and delete it later like the one
    // made in the constructor.
    delete map;
    map = stored;
    selected = -1;
    selectedWks = nullptr;
    return TRUE;
}

void CQrvEntMapEdit::WksSelect(const char* wksId)
{
    selected = -1;
    selectedWks = nullptr;
    if (wksId && *wksId)
        selectedWks = map->WksFind(wksId, &selected);
    // Whatever WksFind left in the index, no match must end as -1 beside the null pointer.
    if (!selectedWks)
        selected = -1;
    dirty = FALSE;
}

void CQrvEntMapEdit::WksAdd(const char* wksId, const char* desc, const char* prodType, BOOL select)
{
    auto* wks = new CQrvEntMapWks;
    wks->WksID = Txt(wksId);
    wks->Desc = Txt(desc);
    wks->ProdType = Txt(prodType);
    map->WksAdd(wks);
    if (select) {
        selected = map->Wks.GetSize() - 1;
        selectedWks = wks;
    }
}

void CQrvEntMapEdit::WksDelete()
{
    if (map->Wks.GetSize() == 1) {
        EntMapFileGet()->MapDelete(map->MapID);
        map->WksClear();
        dirty = FALSE;
    } else if (selectedWks) {
        // The deletion goes by index, so the selection is reset only afterwards; dirty must be set
        // before Save, which otherwise returns at once.
        map->WksDelete(selected);
        dirty = TRUE;
        selected = -1;
        selectedWks = nullptr;
        Save();
    }
    selected = -1;
    selectedWks = nullptr;
}

void CQrvEntMapEdit::PropSet(const CQrvEntMapProp& prop)
{
    if (!selectedWks)
        return;
    selectedWks->PropSet(prop);
    dirty = TRUE;
}

void CQrvEntMapEdit::Save()
{
    if (!dirty)
        return;
    EntMapFileGet()->MapPut(map);
    dirty = FALSE;
}

UINT EntMapCadPropClipFormat()
{
    static const UINT format = RegisterClipboardFormat("QrvEntMapCadPropID");
    return format;
}

BOOL CQrvPageDragSource::DragStart(const char* text, const char* project, const char* page, const RECT* start)
{
    return mode == 0 ? DragOle(text, project, page, start) : DragNone(text, project, page, start);
}

BOOL CQrvPageDragSource::DragOle(const char*, const char* project, const char* page, const RECT* start)
{
    // One data source for the process, emptied before each drag.
    static COleDataSource source;
    source.Empty();
    CString text;
    // Txt keeps a null pointer away from %s: project "P1" with a null page gives "Project=P1,
    // Page=".
    text.Format("Project=%s, Page=%s", Txt(project), Txt(page));
    source.CacheGlobalData(CF_TEXT, AllocGlobalText(text));
    return source.DoDragDrop(DROPEFFECT_COPY, start) != DROPEFFECT_NONE;
}
