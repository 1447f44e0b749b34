// CQrvInterfaceX.h: the data-manager interface of one open drawing: the drawing's id in the
// project database (kept in the drawing's named data under "QrvDwgDBID"), its path as the
// database knows it, its open project, and the commands and events the host hands it.
#pragma once

#include "coordination/CQrvInterface.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

#include <utility>
#include <vector>

class CQrvSheetPage;

class CQrvInterfaceX : public CQrvInterface {
public:
    // Starts detached, runs the one-time start-up and shows every command off.
    explicit CQrvInterfaceX(CCadFactory* factory);
    // Leaves the project (unloading it when no drawing of it is left); never writes the drawing.
    ~CQrvInterfaceX() override;

    BOOL GetMapCadInfo(const char* mapId, CString& out) override;
    int IsCmdChecked(int command) override;
    int IsCmdEnabled(int command) override;
    CString GetDwgDBID() override { return m_dwgDBID; }
    BOOL IsEntityAssigned(const char* entInstId) override;
    BOOL MapExists(const char* mapId) override;
    void DoCommand(int command) override;
    void OnDwgClose() override;
    BOOL OnDwgOpen(const char* dwgDBID) override;
    void OnDwgSave(const char* path) override;
    int OnEntityAdd(CCadEntity* entity, BOOL newPage) override;
    int OnEntityChg(CCadEntity* entity) override;
    void OnEntityDlt(const char* entInstId) override;
    void PreviewEntitySpec(const char* entInstId) override;
    void OnEntityUnDlt(const char* entInstId) override;
    int OnEntityAddNewPage(CCadEntity* entity) override;
    void AssignManually(const CStringArray& handles) override;
    int OnXRefAttach(const char* blockHandle, const char* refDwgDBID) override;
    CQrvProject* GetProject() override { return m_project; }
    void GetProjectTitle(CString& out) override;

    // Says on the host's command line and in the trace log that the data manager the user
    // turned on stays off, and why.
    void TellLeftOff(const char* why);
    // A post (many entities handed over in one batch) begins and ends: meanwhile an entity whose
    // mapping id has no entity mapping is not told in a message box of its own; the end tells
    // each such mapping id once, with how many entities it had, on the command line and in one
    // message box.
    void PostBegin();
    void PostEnd();
    // TRUE when the last OnEntityAdd took nothing because the entity's mapping id has no entity
    // mapping (or it has none).
    BOOL LastAddUnmapped() const { return m_lastAddUnmapped; }
    void CountUnmapped(const CString& mapId);
    // TRUE while the drawing is not attached but holds an id (see m_keptWhy); `why` says why.
    BOOL KeepsUnattachedId(CString& why);

    // OnDwgOpen of a drawing whose id the project database has no record of: TRUE (attached to
    // the id's project, the record to be written at its save) when the drawing was opened from
    // an automatic save kept before its first save.
    BOOL RecoveredBeforeItsFirstSave(const CString& id);
    // The drawing id in the drawing's named data; FALSE when it holds none.
    BOOL ReadDwgDBID(CString& out);
    // Keeps the id and writes it into the drawing.
    void SetDwgDBID(const char* id);
    // Forgets the id and removes it from the drawing.
    void ClearDwgDBID();
    void GetProjDBID(CString& out);
    // The options menu commands 33110 to 33113.
    void EditEntityMapping(UINT id);
    // A save under a new name whose information is copied into both files (into another
    // project when asked): the drawing copy's part of the save hook. FALSE when some of the
    // drawing's changes could not be written and stay pending.
    BOOL SaveAsCopy(const char* path, BOOL otherProject);
    // The part of a save before the drawing is written. When the save keeps the drawing's
    // information with it (under the name the database knows, or the first save of a drawing
    // new to the project), its pending changes are written to the project database now, so that
    // the one write of the file that follows can mark posted exactly the entities whose
    // assignments are stored; OnDwgSave with that path then writes them no second time. TRUE
    // when the changes were written now (some may have been refused and stay pending); FALSE
    // when OnDwgSave writes them after the file (a save under another name, whose question
    // comes after the write) or there is nothing to write.
    BOOL OnDwgSaveBegin(const char* path);
    // The save begun was not written: the next OnDwgSave writes the changes itself.
    void OnDwgSaveAbort();
    // TRUE while some of the drawing's changes are not in the project database: its record
    // (a drawing new to the project) or a change that a save could not write. They are
    // written at the drawing's next save; until then the drawing counts as not saved.
    BOOL HasPendingChanges();
    // Appends the handles of the drawing's entities with an assignment that is not in the
    // project database yet.
    void GetPendingEntities(CStringArray& out);

    // Why the drawing keeps an id it could not be attached by (its project database missing or
    // unread, its record held for another file, its project not loaded); empty otherwise. While
    // it is kept, nothing switches the data manager on for it, so that no other database's
    // project gives it a new id in place of its own.
    CString m_keptWhy;
    int m_newDwg = 0;     // registered as new until the next save writes its record
    BOOL m_opened = FALSE;
    CString m_dwgDBID;
    CString m_dwgPath;
    CQrvProject* m_project = nullptr; // not owned
    CTypedPtrArray<CPtrArray, CQrvSheetPage*> m_workPages; // not owned
    BOOL m_posting = FALSE;        // between PostBegin and PostEnd
    BOOL m_lastAddUnmapped = FALSE;
    // Whether the last new page's entity had a mapping.
    enum { kMapped, kNoMapping, kMapFileShut };
    int m_workUnmapped = kMapped;
    int m_mapFileShut = 0;         // entities of the post left out: no entity-mapping file open
    std::vector<std::pair<CString, int>> m_unmapped; // mapping id, entities, in order of first sight
    CString m_saveBegun;          // the path of a save whose changes OnDwgSaveBegin wrote
    BOOL m_saveBegunWritten = TRUE; // and whether all of them were stored
};

// The options menu of command 3.
enum {
    ID_QRV_EDIT_ENTMAP = 33110,
    ID_QRV_EDIT_WEBPREFS = 33111,
    ID_QRV_EDIT_PROJINFO = 33112,
    ID_QRV_EDIT_SYSSETUP = 33113
};
