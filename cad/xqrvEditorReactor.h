// xqrvEditorReactor.h: the plug-in's editor reactor: after a command ends (or fails, is
// cancelled, or names no command) the entity changes queued during it are handed to the data
// manager; after COPY the keynote re-check "_NoteModified" is queued as well; after a drawing
// is saved (not an automatic save to a ".sv$" file) the current drawing's data-manager
// interface applies its pending changes. A file written never marks an entity posted whose
// assignments are not in the project database: before a save writes the drawing under its own
// name (or the first time), the changes are written to the database (OnDwgSaveBegin) and the
// marks set to what it holds, so that one write carries them (marks of entities whose
// assignments the database refused are taken back, and given again at the save that writes
// them); the rest of the save's work follows the write (OnDwgSave). A save under another name,
// whose question comes after the write, writes the file with the pending entities' marks taken
// back, then the changes, then the file again with the marks of those now stored. The drawing
// stays marked changed while any change is pending, so that closing it or quitting asks for a
// save.
//
// How the application uses it: it makes one at start-up, after registering its classes
// (`new xqrvEditorReactor(true)` attaches it to the host's editor), and deletes it at unload,
// which detaches it. The reactor reaches the application only through CadAppServices
// (ProcessChangeQueue, getInterface) and does nothing while the services' command-events flag
// is clear (the plug-in's own writes and saves) or no services are installed.
#pragma once

#include <vector>

#include "platform/host/AcEditor.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class xqrvEditorReactor : public AcEditorReactor {
public:
    // Attaches itself to the editor when asked; the flag is cleared when there is no editor.
    explicit xqrvEditorReactor(bool autoInitAndRelease = true);
    ~xqrvEditorReactor() override;
    xqrvEditorReactor(const xqrvEditorReactor&) = delete;
    xqrvEditorReactor& operator=(const xqrvEditorReactor&) = delete;

    void dwgFileOpened(AcDbDatabase* db, ACHAR* fileName) override;
    void beginSave(AcDbDatabase* db, const ACHAR* pIntendedName) override;
    void saveComplete(AcDbDatabase* db, const ACHAR* pActualName) override;
    void abortSave(AcDbDatabase* db) override;
    void commandWillStart(const ACHAR* cmdStr) override;
    void beginDocClose(AcDbDatabase* db) override;
    void vtEndingOnSignal() override;
    void commandEnded(const ACHAR* cmdStr) override;
    void unknownCommand(const ACHAR* cmdStr, AcDbVoidPtrArray* al) override;
    void commandCancelled(const ACHAR* cmdStr) override;
    void commandFailed(const ACHAR* cmdStr) override;
    void cmdIUnkModified(const ACHAR* strCommand) override;

    // The host's editor, or null.
    virtual AcEditor* editor() const;
    virtual bool isAttached() const;

private:
    // What beginSave did for the save under way.
    struct SaveUnderWay {
        AcDbDatabase* db = nullptr;
        CString dwgDBID;
        bool written = false;      // the changes were written before the file
        std::vector<CString> takenBack; // else: the entities whose marks were taken back for the write
    };
    // An automatic save under way: the entities whose marks were taken back for its write.
    struct AutosaveUnderWay {
        AcDbDatabase* db = nullptr;
        CStringArray takenBack;
    };
    void giveBackAutosaveMarks(AcDbDatabase* db);
    bool m_autoInitAndRelease;
    SaveUnderWay m_save;
    AutosaveUnderWay m_autosave;
};
