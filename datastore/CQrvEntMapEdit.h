// CQrvEntMapEdit.h: the edit context of the entity-mapping dialogs (the mapping being edited,
// its selected worksheet mapping, the CAD properties of the bound entity); the clipboard
// format for dragging CAD property names; and the text drag of a worksheet page.
#pragma once

#include "datastore/CQrvEntMap.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadEntity;
class CCadIterProp;

// One CAD property of the entity being mapped, as its property iterator gives it.
class CQrvEntCADProp {
public:
    int type = 0;
    CString display;
    CString name;
};

typedef CTypedPtrMap<CMapStringToPtr, CString, CQrvEntCADProp*> CQrvEntCADPropMap;

class CQrvEntMapEdit {
public:
    CQrvEntMapEdit();
    CQrvEntMapEdit(const CQrvEntMapEdit&) = delete;
    CQrvEntMapEdit& operator=(const CQrvEntMapEdit&) = delete;
    // Deletes the CAD properties and the map.
    ~CQrvEntMapEdit();

    // Binds the entity (not owned) and takes its CAD info into the map.
    void EntitySet(CCadEntity* entity);
    // Replaces the CAD properties by those the iterator gives (a later name replaces).
    void CadPropsLoad(CCadIterProp* it);
    void CadPropsClear();
    // Starts the mapping of a map id: no worksheet mappings, no selection, not dirty.
    void MapIDSet(const char* mapId);
    // Replaces the map by the stored mapping of the id and clears the selection; FALSE (and
    // nothing changed) when none is stored.
    BOOL MapLoad(const char* mapId);
    // Selects the worksheet mapping of the id (none for an empty id or no match); clears the
    // dirty flag.
    void WksSelect(const char* wksId);
    // Appends a worksheet mapping (mode Select, no property matching); selects it when asked.
    void WksAdd(const char* wksId, const char* desc, const char* prodType, BOOL select);
    // With one worksheet mapping left, deletes the stored record of the map id; otherwise
    // deletes the selected worksheet mapping and saves. Clears the selection.
    void WksDelete();
    // Stores the property mapping in the selected worksheet mapping.
    void PropSet(const CQrvEntMapProp& prop);
    // Writes the map to the mapping file when dirty.
    void Save();

    INT_PTR selected = -1;
    BOOL dirty = FALSE;
    CQrvEntMap* map;                       // owned
    CQrvEntMapWks* selectedWks = nullptr;  // into map
    CQrvEntCADPropMap cadProps;            // owned, by name
    CCadEntity* entity = nullptr;          // not owned
};

// The clipboard format "QrvEntMapCadPropID", registered on the first call.
UINT EntMapCadPropClipFormat();

// Drags a worksheet page as the text "Project=%s, Page=%s" (mode 0); other modes drag nothing.
class CQrvPageDragSource {
public:
    explicit CQrvPageDragSource(int mode_ = 0) : mode(mode_) {}
    // TRUE when a drop took place.
    BOOL DragStart(const char* text, const char* project, const char* page, const RECT* start);
    BOOL DragOle(const char* text, const char* project, const char* page, const RECT* start);
    BOOL DragNone(const char*, const char*, const char*, const RECT*) { return FALSE; }

    int mode;
};
