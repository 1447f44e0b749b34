// CSpecInterFace.cpp: the two automation exchanges of the specification client, by DISPID, in
// the server's calling order.
#include "plugin/CSpecInterFace.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvSchedGen.h"
#include "coordination/CQrvSchedTbl.h"
#include "datastore/CQrvDBaseVrell.h"
#include "foundation/CRTraceLog.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/comerror.h"
#include "platform/com/runtime.h"
#include "plugin/CRegVal.h"

#include <cstdint>
#include <string>

namespace {

// Clausewell's dialog factory and dialog object.
const CLSID kDialogFactoryClsid = {0xDB1ED9D5, 0xDFDA, 0x4FE1, {0xB8, 0xCA, 0x21, 0xF0, 0xD8, 0xA1, 0x46, 0xE6}};
const IID kDialogFactoryIid = {0xBE9BFA54, 0x80AB, 0x4F28, {0x94, 0x1E, 0xFA, 0x29, 0x94, 0x70, 0x4B, 0x60}};
const IID kDialogIid = {0x646ABC9E, 0xA42B, 0x4CC1, {0x97, 0xE7, 0x4A, 0xDA, 0x8C, 0x43, 0x31, 0x2E}};
// The outside document editor's factory and editor.
const CLSID kEditorClsid = {0x6F2201A7, 0xFDA0, 0x4ABF, {0xBE, 0x58, 0x90, 0x84, 0xFA, 0xCE, 0x63, 0x8D}};
const IID kEditorFactoryIid = {0x3FE18CD7, 0x3C78, 0x49BB, {0x80, 0x38, 0x3B, 0x75, 0x26, 0x4E, 0x43, 0xA9}};
const IID kEditorIid = {0xE6695CF7, 0x2BFD, 0x4B81, {0x97, 0xE2, 0x7A, 0x54, 0x8F, 0x47, 0x3C, 0x6F}};

// kGetDialog is called on the factory; the other numbers belong to the dialog object it hands out.
// kSSELocation and kRTFLocation are set as properties, the rest are called as methods.
enum : DISPID {
    kGetDialog = 1,
    kSSELocation = 2,
    kRTFLocation = 3,
    kShowDialog = 4,
    kAddSpecSSE = 5,
    kPutWorkSheetId = 8,
    kSetCurrentProjectId = 9,
    kSetProjectName = 10,
    kSetProjectType = 11,
    kSetMenuText = 12,
    kGetSelectedFile = 13,
    kCloseDB = 14,
    kInitQRVDBase = 15,
    kSetScheduleString = 16,
};
// kGetEditor goes to the factory and kRunEditor to the editor obtained from it, so the two can
// share the number 1 without a clash.
enum : DISPID {
    kGetEditor = 1,
    kRunEditor = 1,
    kOpenSpecDoc = 2,
    kSetEditorProjectId = 5,
    kSetEditorProjectName = 6,
    kSetEditorProjectType = 7,
    kSetEditorWorkSheetId = 10,
    kSetEditorContextId = 11,
};

// Owns one COM reference and releases it at the end of the scope, also when a _com_error unwinds
// through it. Copying is deleted because two holders of one pointer would release it twice. The
// pointer is filled through its address, which releases nothing, so a holder must be empty when it
// is passed to be filled.
template <class I>
struct Held {
    I* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p)
            p->Release();
    }
};

// Creates a class for IUnknown, runs it and asks it for `iid`; false when any step fails.
bool Create(REFCLSID clsid, REFIID iid, Held<IDispatch>& out)
{
    // This reference is needed only until the requested interface is held: QueryInterface gives
    // `out` a reference of its own, and this one goes on return.
    Held<IUnknown> unknown;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown.p))) ||
        !unknown.p)
        return false;
    OleRun(unknown.p);
    return SUCCEEDED(unknown.p->QueryInterface(iid, reinterpret_cast<void**>(&out.p))) && out.p;
}

// The object a member hands out, asked for `iid`; a failure is raised as a COM error.
void Obtain(IDispatch* from, DISPID member, REFIID iid, Held<IDispatch>& out)
{
    Held<IDispatch> made;
    vt::com::DispatchCall(from, member, DISPATCH_METHOD, VT_DISPATCH, &made.p, VTS_NONE);
    // A call can succeed and still hand out no object. Raising that as E_POINTER lets the callers
    // handle it in the same catch as a failed call.
    if (!made.p)
        _com_issue_error(E_POINTER);
    HRESULT hr = made.p->QueryInterface(iid, reinterpret_cast<void**>(&out.p));
    if (FAILED(hr))
        _com_issue_error(hr);
}

// Sends one text to a member and expects no answer; a null value goes out as an empty text.
// Properties need DISPATCH_PROPERTYPUT in place of the default method flag.
void Text(IDispatch* object, DISPID member, const char* value, WORD flags = DISPATCH_METHOD)
{
    vt::com::DispatchCall(object, member, flags, VT_EMPTY, nullptr, VTS_BSTR, value ? value : "");
}

void TraceComError(const char* exchange, const _com_error& e)
{
    // The step through uint32_t keeps the code at eight digits where long has 64 bits: E_POINTER
    // prints as 0x80004003, without the extended sign in front.
    CRTraceLog::Get()->Printf("Specification client: %s ended: 0x%08lX %s\n", exchange,
                              static_cast<unsigned long>(static_cast<uint32_t>(e.Error())), e.ErrorMessage());
}

} // namespace

CSpecInterFace::CSpecInterFace(CQrvProject* (*currentProject)()) : m_currentProject(currentProject) {}

// Runs in three stages: the sheet's linked files are read from the database, the association
// dialog runs over them, and the editor opens the file chosen there. The returned text is empty on
// every path, so a caller cannot tell from it whether a file was opened.
CString CSpecInterFace::EditWorksheetSpecs(const char* menuText, const char* sheetID, const char* projDBID,
                                           const char* projName, const char* projType, const char*)
{
    CString docFolder, specFolder;
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "RTFLOCATION", &docFolder, nullptr, TRUE);
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", &specFolder, nullptr, TRUE);
    // Both exchanges read the project and sheet texts from these members, not from parameters, so
    // they must be set before either one runs.
    m_menuText = menuText;
    m_sheetID = sheetID;
    m_projName = projName;
    m_projDBID = projDBID;
    m_projType = projType;
    if (specFolder.IsEmpty())
        specFolder = SPEC_CLIENT_DEFAULT_FOLDER;

    // The separator is added only when missing: "D:\Specs" and "D:\Specs\" both give
    // "D:\Specs\VrellDBase.vrdb". The dialog later gets specFolder itself, without the added
    // separator.
    CString path = specFolder;
    if (path.Right(1) != "\\")
        path += "\\";
    path += "VrellDBase.vrdb";
    CQrvSpecFileArray files;
    {
        // The block limits the database's life to the query, so that it is gone before the dialog
        // starts; only the file list outlives it. Every path after the query has to pass the list
        // to SpecFileArrayFree.
        CQrvDBaseVrell db;
        if (!db.Open(path))
            return CString();
        db.SheetSpecFilesGet(sheetID, files);
    } // closed here
    if (!IsEnabled()) {
        SpecFileArrayFree(files);
        return CString();
    }
    // The choice is a text of its own, so the list can be freed before the editor starts. It is
    // empty after a cancelled or failed dialog, and the editor is then skipped.
    CString chosen = RunAssociationDialog(specFolder, sheetID, docFolder, files);
    SpecFileArrayFree(files);
    if (!chosen.IsEmpty() && IsEnabled())
        OpenInDocumentEditor(chosen, projDBID);
    return CString();
}

CString CSpecInterFace::RunAssociationDialog(const char* specFolder, const char* sheetID, const char* docFolder,
                                             const CQrvSpecFileArray& files)
{
    Held<IDispatch> factory;
    if (!Create(kDialogFactoryClsid, kDialogFactoryIid, factory))
        return CString();
    CString result;
    // Any COM error from here on leaves the remaining calls out and ends in the catch below. The
    // dialog is released before the factory, which is declared outside the try block.
    try {
        Held<IDispatch> dialog;
        Obtain(factory.p, kGetDialog, kDialogIid, dialog);
        vt::com::DispatchCall(dialog.p, kInitQRVDBase, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
        for (INT_PTR i = 0; i < files.GetSize(); ++i) {
            // Receives the server's short answer to each added file; the loop does not depend on
            // it.
            short count = 0;
            vt::com::DispatchCall(dialog.p, kAddSpecSSE, DISPATCH_METHOD, VT_I2, &count, VTS_BSTR,
                                  static_cast<const char*>(files[i]->Pathname));
        }
        Text(dialog.p, kRTFLocation, docFolder, DISPATCH_PROPERTYPUT);
        Text(dialog.p, kSSELocation, specFolder, DISPATCH_PROPERTYPUT);
        Text(dialog.p, kSetCurrentProjectId, m_projDBID);
        Text(dialog.p, kSetProjectName, m_projName);
        Text(dialog.p, kSetProjectType, m_projType);
        Text(dialog.p, kSetMenuText, m_menuText);
        Text(dialog.p, kPutWorkSheetId, sheetID);
        CQrvProject* project = m_currentProject ? m_currentProject() : nullptr;
        // The schedule text is optional: without a current project, or when that project lacks the
        // sheet, the member is not called at all. The table is declared before the generator that
        // points to it and so outlives it.
        if (project && project->GetSheet(sheetID)) {
            CQrvSchedTblWks table(project, sheetID);
            CGenScheduleInTextOnly schedule(&table, "");
            CString text;
            schedule.WriteText(text);
            Text(dialog.p, kSetScheduleString, text);
        }
        short status = 0;
        vt::com::DispatchCall(dialog.p, kShowDialog, DISPATCH_METHOD, VT_I2, &status, VTS_NONE);
        vt::com::DispatchCall(dialog.p, kCloseDB, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
        // Only the answer 666 leads to the question for the selected file; any other status leaves
        // the result empty. The question comes after kCloseDB, which is sent whatever the status
        // is.
        if (status == 666) {
            std::string file;
            vt::com::DispatchCall(dialog.p, kGetSelectedFile, DISPATCH_METHOD, VT_BSTR, &file, VTS_NONE);
            result = file.c_str();
        }
    } catch (const _com_error& e) {
        TraceComError("the association dialog", e);
        result.Empty();
    }
    return result;
}

// Hands the document over first, then the project and sheet texts, and starts the editor last. The
// texts come from the members that EditWorksheetSpecs fills, so a direct call sends whatever they
// hold at that time.
CString CSpecInterFace::OpenInDocumentEditor(const char* path, const char* projDBID)
{
    Held<IDispatch> factory;
    if (!Create(kEditorClsid, kEditorFactoryIid, factory))
        return CString();
    try {
        Held<IDispatch> editor;
        Obtain(factory.p, kGetEditor, kEditorIid, editor);
        short ignored = 0;
        vt::com::DispatchCall(editor.p, kOpenSpecDoc, DISPATCH_METHOD, VT_I2, &ignored, VTS_BSTR, path ? path : "");
        Text(editor.p, kSetEditorProjectId, m_projDBID);
        Text(editor.p, kSetEditorProjectName, m_projName);
        Text(editor.p, kSetEditorWorkSheetId, m_sheetID);
        Text(editor.p, kSetEditorProjectType, m_projType);
        // On the way through EditWorksheetSpecs this is the same text as the project id above,
        // since m_projDBID was set from the same argument.
        Text(editor.p, kSetEditorContextId, projDBID);
        vt::com::DispatchCall(editor.p, kRunEditor, DISPATCH_METHOD, VT_I2, &ignored, VTS_NONE);
    } catch (const _com_error& e) {
        TraceComError("the document editor", e);
    }
    return CString();
}
