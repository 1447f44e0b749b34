// CCadFactory.h: the data manager's view of one drawing: its named data, finding and showing
// entities, writing values into entities, command states and the host's command line; and the
// iterators a factory hands out. Every object a factory or iterator returns belongs to the
// caller.
#pragma once

#include "coordination/CCadEntity.h"
#include "datastore/CCadPropUpd.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

// The named-data key under which a drawing keeps its database id.
extern const char kQrvDwgDBIDKey[];

// Results of CCadFactory::SetEntityValues.
enum {
    CAD_SETVAL_WRITTEN = 0,     // at least one value was written
    CAD_SETVAL_NODWG = 1,       // the named drawing was not found
    CAD_SETVAL_DELETED = 2,     // some listed entities no longer exist
    CAD_SETVAL_READONLY = 3,    // the drawing cannot be opened for writing
    CAD_SETVAL_NOTHING = 4,     // nothing was written
};

// Over a drawing's named data: the first HasNext stays on the first entry, each later call
// advances; GetNext gives the entry's key and, when asked, its value.
class CCadIterData {
public:
    virtual ~CCadIterData() = default;
    virtual BOOL HasNext() = 0;
    virtual void GetNext(CString& key, CString* value) = 0;
};

// Over all entities of a drawing; GetNext gives a new wrapper (null when exhausted).
class CCadIterEntAll {
public:
    virtual ~CCadIterEntAll() = default;
    virtual BOOL HasNext() = 0;
    virtual CCadEntity* GetNext() = 0;
};

// Over the entities the user selects; GetNext gives a new wrapper.
class CCadIterEntSel {
public:
    virtual ~CCadIterEntSel() = default;
    virtual BOOL HasNext() = 0;
    virtual CCadEntity* GetNext() = 0;
};

class CCadFactory {
public:
    CCadFactory() = default;
    CCadFactory(const CCadFactory&) = delete;
    CCadFactory& operator=(const CCadFactory&) = delete;
    // A factory that opened a drawing file itself stores the changes back when deleted.
    virtual ~CCadFactory() = default;

    // The drawing's name (document name when open in the host, else the factory's path).
    virtual BOOL GetName(CString& out) = 0;
    // Whether the drawing open was read from an automatic save the host kept of it (the user
    // chose that copy at its opening): its contents may be newer than anything saved.
    virtual BOOL FromAutomaticSave() { return FALSE; }
    virtual void SetName(const char* name) = 0;
    // The open drawing now holds a change of the data manager's still to be saved (a page
    // stored as a pending change of it): it counts as changed, so that the host asks to save
    // it and its automatic saves hold it.
    virtual void MarkChanged() {}
    // A new wrapper of the entity of a plain or composite ("outer|inner") handle; null when
    // the handle names nothing the data manager can handle.
    virtual CCadEntity* EntityFromHandle(const char* handle) = 0;
    // A new wrapper of the entity the user picks for the purpose, or null.
    virtual CCadEntity* SelectEntity(const char* purpose) = 0;
    // Writes every update of state 1 or 2 into every listed entity of the named drawing (an
    // empty name: this factory's drawing) and marks each update it wrote with state 2;
    // updates of state 0 are never written. Answers CAD_SETVAL_*.
    virtual int SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char* dwgName) = 0;
    // Shows the entities to the user.
    virtual BOOL ShowEntities(const CStringArray& handles, const char* dwgName) = 0;
    // New iterators, or null when the host has none.
    virtual CCadIterData* NewIterData() = 0;
    virtual CCadIterEntAll* NewIterEntAll() = 0;
    virtual CCadIterEntSel* NewIterEntSel(const char* prompt) = 0;
    // Named data of the drawing: text values under text keys, kept with the drawing. Values
    // of any length survive. DataGet answers 0 for a missing key.
    virtual int DataDelete(const char* key) = 0;
    virtual int DataGet(const char* key, CString& value) = 0;
    virtual int DataSet(const char* key, const char* value) = 0;
    // Writes the drawing's changes into its file now, where the factory read the file itself
    // (its deletion would write them otherwise): whether the file holds them. A drawing open in
    // the host keeps them in its document, which the user saves: TRUE.
    virtual BOOL Store() { return TRUE; }
    // Shows a data-manager command's state in the host's user interface.
    virtual void SetButtonState(int command, BOOL checked, BOOL enabled) = 0;
    // A message on the host's command line (a host without one ignores it).
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // The window that owns the data manager's dialogs and menus.
    virtual HWND GetMainWnd() = 0;
};

// A new factory for the drawing of that name or path, made by the CAD layer the program links
// (the caller deletes it at once after use); null in a program without a CAD layer.
CCadFactory* CreateCadFactory(const char* name);

// The factory of a drawing that is not open, for one operation (the caller deletes it, which
// stores the drawing): made by the maker installed with CadFactoryMakerSet, else by
// CreateCadFactory. A program whose drawings live elsewhere than the CAD layer's files (the
// host-less main job, tests) installs a maker of its own.
typedef CCadFactory* (*CadFactoryMaker)(const char* name);
// Installs the maker (null: CreateCadFactory again); answers the previous one.
CadFactoryMaker CadFactoryMakerSet(CadFactoryMaker maker);
CCadFactory* OpenCadFactory(const char* name);
