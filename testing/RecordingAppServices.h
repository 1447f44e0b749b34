// RecordingAppServices.h: the application services of the drawing layer for its tests, over
// the CAD host run in the test: installed while it lives (the services found before are put
// back), it finds open documents by path without case, makes a document current when asked,
// answers SelectObjectIds with `selection`, and records every call that acts on the shell
// ("SuspendChangeTracking", "ResumeChangeTracking", "ActivateDocument <name>",
// "SetStatusButtonState <pane> <0|1>", "ShowKeynoteTree <0|1>", "SelectObjectIds",
// "ProcessChangeQueue", "RunInterfaceCommand <n>", "AttachPersistentReactor <handle>"), in order;
// the labels waiting for NoteModified are kept in `noteIds`.
#pragma once

#include <string>
#include <vector>

#include "cad/CadAppServices.h"

namespace vt::testing {

class RecordingAppServices : public CadAppServices {
public:
    RecordingAppServices();
    ~RecordingAppServices() override;

    bool GetCurrentDrawingName(CString& out) override;
    AcDbDatabase* GetOpenDatabase(const char* path) override;
    AcApDocument* ActivateDocument(const char* name) override;
    void SuspendChangeTracking() override;
    void ResumeChangeTracking() override;
    void SetStatusButtonState(int paneId, BOOL on) override;
    void ShowKeynoteTree(BOOL show) override;
    int SelectObjectIds(AcDbObjectIdArray& ids) override;
    CQrvInterfaceX* getInterface() override { return currentInterface; }
    int ProcessChangeQueue() override;
    void RunInterfaceCommand(int command) override;
    void AttachPersistentReactor(AcDbObjectId id) override;
    AcDbObjectIdArray& ModifiedNoteIds() override { return noteIds; }

    std::vector<std::string> calls;
    AcDbObjectIdArray selection;
    AcDbObjectIdArray noteIds;
    CQrvInterfaceX* currentInterface = nullptr;

private:
    CadAppServices* m_previous;
};

} // namespace vt::testing
