// CFactory.cpp: the host-less CAD factory, its registry and the module's factory creator.
#include "comserver/CFactory.h"

#include "platform/win32/resources.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"

// Answers the data manager's drawing requests from memory and message boxes. Named data and entity
// texts live in two pair tables, the second keyed by an entity's handle. SetEntityValues writes
// into the one current entity, the same object the application fills and reads back, so its
// results stay there until the entity is reset.
CFactory::~CFactory()
{
    CadTestPairArrayFree(namedData);
    CadTestPairArrayFree(entityValues);
}

BOOL CFactory::GetName(CString& out)
{
    out = name;
    return name.IsEmpty() ? FALSE : TRUE;
}

CCadEntity* CFactory::EntityFromHandle(const char*)
{
    return new CEntity(&entity);
}

CCadEntity* CFactory::SelectEntity(const char*)
{
    AfxMessageBox("Select and Element", MB_OK);
    return new CEntity;
}

int CFactory::SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char*)
{
    BOOL written = FALSE;
    // All handles share the one current entity. With handles A and B, both rounds write into the
    // same pairs and the entity ends up carrying handle B; the handle changes even if no update is
    // written.
    for (INT_PTR h = 0; h < handles.GetSize(); ++h) {
        entity.handle = handles[h];
        for (INT_PTR u = 0; u < updates.GetSize(); ++u) {
            CCadPropUpd* upd = updates.GetAt(u);
            // A record of state 0 carries no property: nothing to write.
            if (!upd || upd->state == CAD_UPD_NONE)
                continue;
            entity.SetPropValue(upd->property, upd->value);
            // The mark does not stop later rounds: only state 0 is skipped above, so the next
            // handle writes the same record again.
            upd->state = CAD_UPD_WRITTEN;
            written = TRUE;
        }
    }
    return written ? CAD_SETVAL_WRITTEN : CAD_SETVAL_NOTHING;
}

BOOL CFactory::ShowEntities(const CStringArray& handles, const char*)
{
    CString text("EntitySelect: ");
    for (INT_PTR i = 0; i < handles.GetSize(); ++i) {
        text += handles[i];
        text += ", ";
    }
    text += "Close Window?";
    // No and Cancel both give FALSE.
    return AfxMessageBox(text, MB_YESNOCANCEL) == IDYES ? TRUE : FALSE;
}

int CFactory::DataGet(const char* key, CString& value)
{
    INT_PTR i = CadTestPairFind(namedData, key);
    if (i < 0)
        return 0;
    value = namedData.GetAt(i)->value;
    return 1;
}

HWND CFactory::GetMainWnd()
{
    return talkBack ? talkBack : GetActiveWindow();
}

int CFactory::RemoveEntityString(CCadEntity* e)
{
    // A null entity leaves the handle empty, so the search runs with an empty key.
    CString handle;
    if (e)
        e->GetHandle(handle);
    return CadTestPairDelete(entityValues, handle);
}

int CFactory::GetEntityString(CCadEntity* e, CString& out)
{
    CString handle;
    if (e)
        e->GetHandle(handle);
    INT_PTR i = CadTestPairFind(entityValues, handle);
    if (i < 0)
        return 0;
    out = entityValues.GetAt(i)->value;
    return 1;
}

int CFactory::SetEntityString(CCadEntity* e, const char* text)
{
    CString handle;
    if (e)
        e->GetHandle(handle);
    return CadTestPairSet(entityValues, handle, text);
}

void CFactory::ClearTables()
{
    CadTestPairArrayFree(namedData);
    CadTestPairArrayFree(entityValues);
    entity.Reset();
}

CCadFactory* CMyDwgMgr::CreateFactory(const char*)
{
    return new CFactory;
}

CCadFactory* CreateCadFactory(const char* name)
{
    CFactory* factory = new CFactory;
    factory->SetName(name);
    return factory;
}

HINSTANCE GetResourceHandle()
{
    return AfxGetResourceHandle();
}
