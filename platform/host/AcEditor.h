// AcEditor.h: the editor object ("AcEditor" in the system registry) and its reactors, which the
// host tells when commands start and end, when a drawing is saved and when a file was opened.
//
// Order within one command: commandWillStart, the command's work, then exactly one of
// commandEnded, commandCancelled (an answer "^C" at one of its prompts) or commandFailed (a
// built-in command that could not do its work). Input that names no command fires
// unknownCommand only. Saves fire beginSave, then saveComplete or abortSave. CLOSE and QUIT fire
// beginDocClose for each drawing before its save question.
#pragma once

#include <vector>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcRxObject.h"

class AcRxEventReactor : public AcRxObject {
public:
    ~AcRxEventReactor() override = default;
};

class AcEditorReactor : public AcRxEventReactor {
public:
    virtual void commandWillStart(const ACHAR* cmdStr) { (void)cmdStr; }
    virtual void commandEnded(const ACHAR* cmdStr) { (void)cmdStr; }
    virtual void commandCancelled(const ACHAR* cmdStr) { (void)cmdStr; }
    virtual void commandFailed(const ACHAR* cmdStr) { (void)cmdStr; }
    virtual void unknownCommand(const ACHAR* cmdStr, AcDbVoidPtrArray* al) { (void)cmdStr; (void)al; }
    virtual void cmdIUnkModified(const ACHAR* strCommand) { (void)strCommand; }
    virtual void beginSave(AcDbDatabase* db, const ACHAR* pIntendedName) { (void)db; (void)pIntendedName; }
    virtual void saveComplete(AcDbDatabase* db, const ACHAR* pActualName) { (void)db; (void)pActualName; }
    virtual void abortSave(AcDbDatabase* db) { (void)db; }
    virtual void dwgFileOpened(AcDbDatabase* db, ACHAR* fileName) { (void)db; (void)fileName; }
    virtual void beginQuit() {}
    // CLOSE or QUIT is about to close the drawing, before the host asks whether to save it: an
    // application may first put unsaved work of its own into the drawing (which then counts as
    // changed, so that the question is asked), or keep the drawing open by calling veto().
    virtual void beginDocClose(AcDbDatabase* db) { (void)db; }
    // The host ends on a signal (a log-out): before the changed drawings are kept in automatic
    // saves, an application may put its unsaved work into its drawings. Nothing can be asked.
    virtual void vtEndingOnSignal() {}

protected:
    // Inside beginDocClose: the drawing stays open and the command that closed it is cancelled.
    void veto();
};

class AcEditor : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcEditor)
public:
    // Reactors are not owned; one added twice is told once.
    void addReactor(AcEditorReactor* reactor);
    void removeReactor(AcEditorReactor* reactor);
    // The reactors in the order they were added (a copy: a reactor may remove itself).
    std::vector<AcEditorReactor*> vtReactors() const { return m_reactors; }
    // Whether a reactor vetoed since the last call (the host asks after beginDocClose).
    static bool vtTakeVeto();

private:
    std::vector<AcEditorReactor*> m_reactors;
};

// The editor the host registered under "AcEditor", or null before the host started.
#define acedEditor (AcEditor::cast(acrxSysRegistry()->at("AcEditor")))
