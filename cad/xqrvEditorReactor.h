// xqrvEditorReactor.h: the plug-in's editor reactor: after a command ends (or fails, is
// cancelled, or names no command) the entity changes queued during it are handed to the data
// manager; after COPY the keynote re-check "_NoteModified" is queued as well; after a drawing
// has been saved (not an automatic save to a ".sv$" file) the current drawing's data-manager
// interface applies its pending changes (OnDwgSave). An entity stays marked posted in the
// saved file only when its assignments are in the project database: the marks of those the
// save could not write are taken back (and given again at the save that writes them), the
// file is written again when a mark changed, and the drawing stays marked changed while any
// change is pending, so that closing it or quitting asks for a save.
//
// How the application uses it: it makes one at start-up, after registering its classes
// (`new xqrvEditorReactor(true)` attaches it to the host's editor), and deletes it at unload,
// which detaches it. The reactor reaches the application only through CadAppServices
// (ProcessChangeQueue, getInterface) and does nothing while the services' command-events flag
// is clear (the plug-in's own writes and saves) or no services are installed.
#pragma once

#include "platform/host/AcEditor.h"

class xqrvEditorReactor : public AcEditorReactor {
public:
    // Attaches itself to the editor when asked; the flag is cleared when there is no editor.
    explicit xqrvEditorReactor(bool autoInitAndRelease = true);
    ~xqrvEditorReactor() override;
    xqrvEditorReactor(const xqrvEditorReactor&) = delete;
    xqrvEditorReactor& operator=(const xqrvEditorReactor&) = delete;

    void dwgFileOpened(AcDbDatabase* db, ACHAR* fileName) override;
    void saveComplete(AcDbDatabase* db, const ACHAR* pActualName) override;
    void commandEnded(const ACHAR* cmdStr) override;
    void unknownCommand(const ACHAR* cmdStr, AcDbVoidPtrArray* al) override;
    void commandCancelled(const ACHAR* cmdStr) override;
    void commandFailed(const ACHAR* cmdStr) override;
    void cmdIUnkModified(const ACHAR* strCommand) override;

    // The host's editor, or null.
    virtual AcEditor* editor() const;
    virtual bool isAttached() const;

private:
    bool m_autoInitAndRelease;
};
