// CCadDwgMgr.cpp: the registry of open drawings and its records.
#include "coordination/CCadDwgMgr.h"

#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterface.h"

// Keeps the open drawings as an array of owned records, looked up by exact name or by the database
// id a record's interface reports. Add and Remove also maintain the current pointer, which only
// borrows a record from the array.
CCadDwg::CCadDwg(const char* name_, CQrvInterface* iface, CCadFactory* factory_)
    : name(name_ ? name_ : ""), qrvInterface(iface), factory(factory_)
{
}

CCadDwg::~CCadDwg()
{
    delete qrvInterface;
    delete factory;
}

CCadDwgMgr::~CCadDwgMgr()
{
    for (INT_PTR i = drawings.GetSize() - 1; i >= 0; --i)
        delete drawings.GetAt(i);
    drawings.RemoveAll();
    current = nullptr;
}

int CCadDwgMgr::FindIndex(const char* name) const
{
    for (INT_PTR i = 0; i < drawings.GetSize(); ++i) {
        // A null name compares as the empty string, so it finds a record registered without a
        // name. With duplicate names the earliest registration wins.
        if (drawings.GetAt(i)->name.Compare(name ? name : "") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

CCadDwg* CCadDwgMgr::Find(const char* name) const
{
    int i = FindIndex(name);
    return i < 0 ? nullptr : drawings.GetAt(i);
}

CCadDwg* CCadDwgMgr::FindByDwgDBID(const char* dwgDBID) const
{
    // An empty id is no drawing's: it would match every drawing not yet attached.
    if (!dwgDBID || !*dwgDBID)
        return nullptr;
    for (INT_PTR i = 0; i < drawings.GetSize(); ++i) {
        CCadDwg* dwg = drawings.GetAt(i);
        if (dwg->qrvInterface && dwg->qrvInterface->GetDwgDBID().Compare(dwgDBID ? dwgDBID : "") == 0)
            return dwg;
    }
    return nullptr;
}

void CCadDwgMgr::Add(CCadDwg* dwg)
{
    if (!dwg)
        return;
    drawings.Add(dwg);
    current = dwg;
}

BOOL CCadDwgMgr::Remove(const char* name)
{
    int i = FindIndex(name);
    if (i < 0)
        return FALSE;
    CCadDwg* dwg = drawings.GetAt(i);
    // The record is about to be deleted, so current must not keep pointing at it. No other record
    // takes its place: current stays null until the next Add.
    if (dwg == current)
        current = nullptr;
    drawings.RemoveAt(i);
    delete dwg;
    return TRUE;
}
