// RecordingAppServices.cpp: the drawing layer's application services of the tests.
#include "testing/RecordingAppServices.h"

#include "platform/arx/AcDbDatabase.h"
#include "platform/host/AcApDocManager.h"

namespace vt::testing {

namespace {

// Stands in for the drawing layer's application services while a test runs. GetOpenDatabase and
// ActivateDocument find their document through DocumentNamed, which walks the host's open
// documents, while most shell actions just append a line to `calls`. The constructor installs the
// object and keeps the services it replaced for the destructor to put back, so nested instances
// must go in reverse order of creation.
AcApDocument* DocumentNamed(const char* path)
{
    AcApDocManager* mgr = acDocManagerPtr();
    if (!mgr || !path)
        return nullptr;
    for (const auto& doc : mgr->vtDocuments()) {
        if (CString(doc->fileName()).CompareNoCase(path) == 0)
            return doc.get();
    }
    return nullptr;
}

} // namespace

RecordingAppServices::RecordingAppServices() : m_previous(CadAppServicesSet(this))
{
}

RecordingAppServices::~RecordingAppServices()
{
    CadAppServicesSet(m_previous);
}

bool RecordingAppServices::GetCurrentDrawingName(CString& out)
{
    AcApDocManager* mgr = acDocManagerPtr();
    AcApDocument* doc = mgr ? mgr->curDocument() : nullptr;
    out = doc ? doc->fileName() : "";
    // `out` is filled in either way; the result is true only when the document has a non-empty
    // path name.
    return doc && doc->cDoc()->GetPathName().GetLength() > 0;
}

AcDbDatabase* RecordingAppServices::GetOpenDatabase(const char* path)
{
    AcApDocument* doc = DocumentNamed(path);
    return doc ? doc->database() : nullptr;
}

AcApDocument* RecordingAppServices::ActivateDocument(const char* name)
{
    // The call is recorded before the lookup, so an activation that finds no document still shows
    // in `calls`.
    calls.push_back(std::string("ActivateDocument ") + (name ? name : ""));
    AcApDocument* doc = DocumentNamed(name);
    if (!doc)
        return nullptr;
    acDocManagerPtr()->setCurDocument(doc, AcAp::kNone, true);
    return doc;
}

void RecordingAppServices::SuspendChangeTracking()
{
    calls.push_back("SuspendChangeTracking");
}

void RecordingAppServices::ResumeChangeTracking()
{
    calls.push_back("ResumeChangeTracking");
}

void RecordingAppServices::SetStatusButtonState(int paneId, BOOL on)
{
    calls.push_back("SetStatusButtonState " + std::to_string(paneId) + " " + (on ? "1" : "0"));
}

void RecordingAppServices::ShowKeynoteTree(BOOL show)
{
    calls.push_back(std::string("ShowKeynoteTree ") + (show ? "1" : "0"));
}

int RecordingAppServices::SelectObjectIds(AcDbObjectIdArray& ids)
{
    calls.push_back("SelectObjectIds");
    // The caller's array is overwritten, not extended; with no selection set by the test the count
    // is 0.
    ids = selection;
    return ids.length();
}

int RecordingAppServices::ProcessChangeQueue()
{
    calls.push_back("ProcessChangeQueue");
    return 0;
}

void RecordingAppServices::RunInterfaceCommand(int command)
{
    calls.push_back("RunInterfaceCommand " + std::to_string(command));
}

void RecordingAppServices::AttachPersistentReactor(AcDbObjectId id)
{
    // Sixteen hexadecimal digits of a 64-bit handle and the terminating zero.
    char handle[17];
    id.handle().getIntoAsciiBuffer(handle, sizeof handle);
    calls.push_back(std::string("AttachPersistentReactor ") + handle);
}

} // namespace vt::testing
