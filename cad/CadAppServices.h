// CadAppServices.h: what the drawing layer asks of the plug-in's application object: the
// current drawing and the open documents, change tracking, the status-bar panes, the keynote
// tree, the user's selection, the data-manager interface of the current drawing, the change
// queue and interface commands, and the state it shares with the shell (the command-events
// flag, the picked ids of the context menu, the selected entity, the ids to twinkle, the
// resource module).
//
// The application object implements it and installs itself with CadAppServicesSet; the layer
// never links the shell. Without an installed object every use is skipped (the guards do
// nothing, lookups find nothing).
//
// Change tracking and the command-events flag are taken through the scope guards below. They
// nest: only the outermost ChangeTrackingPause suspends and resumes, and CommandEventsOff puts
// back the value it found, so an inner writer never switches tracking on under an outer one.
#pragma once

#include "platform/arx/AcArray.h"
#include "platform/arx/AcDbObjectId.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class AcApDocument;
class AcDbDatabase;
class CQrvInterfaceX;

class CadAppServices {
public:
    CadAppServices() = default;
    CadAppServices(const CadAppServices&) = delete;
    CadAppServices& operator=(const CadAppServices&) = delete;
    virtual ~CadAppServices() = default;

    // The current drawing's full path, or the document name of a drawing never saved (or an
    // automatic save); true only for a saved drawing's path.
    virtual bool GetCurrentDrawingName(CString& out) = 0;
    // The database of the open document whose file name equals the path without regard to
    // case, or null.
    virtual AcDbDatabase* GetOpenDatabase(const char* path) = 0;
    // Makes the open document of that name current; null when none is open.
    virtual AcApDocument* ActivateDocument(const char* name) = 0;
    virtual void SuspendChangeTracking() = 0;
    virtual void ResumeChangeTracking() = 0;
    // Sets the status-bar pane of that id on or off.
    virtual void SetStatusButtonState(int paneId, BOOL on) = 0;
    virtual void ShowKeynoteTree(BOOL show) = 0;
    // Lets the user select entities; their ids in selection order (the array is emptied first).
    virtual int SelectObjectIds(AcDbObjectIdArray& ids) = 0;
    // The data-manager interface of the current drawing, or null.
    virtual CQrvInterfaceX* getInterface() = 0;
    // Hands the current drawing's queued entity changes to its interface; answers how many
    // entries were handed over.
    virtual int ProcessChangeQueue() = 0;
    virtual void RunInterfaceCommand(int command) = 0;
    // Makes the object watched by its drawing's persistent reactor, so that the shell redraws
    // a keynote label's frame when the object is changed, copied or reopened later.
    virtual void AttachPersistentReactor(AcDbObjectId id) = 0;
    // The keynote labels waiting for the NoteModified command, in order of arrival.
    virtual AcDbObjectIdArray& ModifiedNoteIds() = 0;

    // The resource module; also handed to the data manager's resource guard.
    HINSTANCE GetResourceModule() const { return m_resourceModule; }
    void SetResourceModuleHandle(HINSTANCE module);

    // Cleared while the plug-in changes entities itself, so that the editor reactor does not
    // take those changes for the user's.
    bool commandEventsEnabled = true;
    // The ids picked for the context menu (consumed by the next entity selection).
    AcDbObjectIdArray pickedIds;
    // The handle text of the entity selected last for the data manager.
    CString selectedEntityHandle;
    // The entities the QRVTwinkle command highlights.
    AcDbObjectIdArray twinkleIds;

    // Depth of the ChangeTrackingPause guards alive.
    int trackingPauseDepth = 0;

private:
    HINSTANCE m_resourceModule = nullptr;
};

// The installed application services, or null.
CadAppServices* CadAppServicesGet();
// Installs the services (null: none); answers the previous ones.
CadAppServices* CadAppServicesSet(CadAppServices* services);

// Suspends change tracking for the scope (only the outermost guard suspends and resumes).
class ChangeTrackingPause {
public:
    ChangeTrackingPause();
    ~ChangeTrackingPause();
    ChangeTrackingPause(const ChangeTrackingPause&) = delete;
    ChangeTrackingPause& operator=(const ChangeTrackingPause&) = delete;

private:
    CadAppServices* m_services;
};

// Clears the command-events flag for the scope and puts back the value it found.
class CommandEventsOff {
public:
    CommandEventsOff();
    ~CommandEventsOff();
    CommandEventsOff(const CommandEventsOff&) = delete;
    CommandEventsOff& operator=(const CommandEventsOff&) = delete;

private:
    CadAppServices* m_services;
    bool m_found = true;
};
