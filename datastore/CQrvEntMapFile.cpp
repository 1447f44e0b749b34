// CQrvEntMapFile.cpp: the entity-mapping file: opening it, its records, export and import.
#include "datastore/CQrvEntMapFile.h"

#include <cerrno>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvStoreSeams.h"
#include "datastore/PrefKeys.h"
#include "datastore/RecItems.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRStrmTxtIn.h"
#include "foundation/CRStrmTxtOut.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"

namespace {

// Keeps entity mappings as records of one keyed database file, shared through EntMapFileGet, which
// makes the object and tries to open it on first use. Open settles the path, from the preference
// or a dialog, and leaves the database work to OpenPath. A mapping travels as object text: MapPut
// and MapGet move it to and from a record, Export and Import to and from a text file, with Import
// storing through MapPut. m_tbl belongs to m_db, so the record methods test IsOpen before they
// touch it.
const char kVersion[] = "0001";
const char kTable[] = "EntMap";
const char kObject[] = "EntMap";
const int kKeyLength = 64;

CQrvEntMapFile* g_file = nullptr;

const char* Txt(const char* s) { return s ? s : ""; }

// The reader's last error (the one that stopped it) as "message (context)".
CString StreamError(CRStrmIn& in)
{
    CString text;
    const int last = in.GetErrorCount() - 1;
    if (last >= 0) {
        text = in.GetErrorMessage(last);
        const char* context = in.GetErrorContext(last);
        if (context && *context) {
            text += " (";
            text += context;
            text += ")";
        }
    }
    return text;
}

} // namespace

CQrvEntMapFile::~CQrvEntMapFile()
{
    delete m_db;
}

BOOL CQrvEntMapFile::IsOpen() const
{
    return m_db && m_db->IsOpen();
}

BOOL CQrvEntMapFile::OpenPath(const char* path, CString& error)
{
    // The earlier database goes first, so calling this on an open file closes that file even when
    // the new path then fails.
    delete m_db;
    m_db = new CQrvDBase;
    m_tbl = m_db->TblAdd(kTable, FALSE, kKeyLength, FALSE, 0, FALSE);
    if (m_db->OpenCreate(path, kVersion, error))
        return TRUE;
    // Both pointers are cleared after a failure, so IsOpen answers FALSE and a later Open can
    // start afresh.
    delete m_db;
    m_db = nullptr;
    m_tbl = nullptr;
    return FALSE;
}

BOOL CQrvEntMapFile::Open()
{
    if (IsOpen())
        return TRUE;
    CRPrefs* prefs = PrefsGet();
    CString path;
    BOOL stored = prefs->Read(kPrefEntMapFile, path);
    BOOL asked = FALSE;
    CString error;
    bool go = true;
    // The preference is used without asking only when its file still exists. A path that has gone
    // missing brings up the dialog with that path as the initial file.
    if (!stored || path.IsEmpty() || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        vt::win32::FileDialogRequest request;
        request.title = "Open/Create an entity mapping file";
        request.filter = "Project Information File (*.qrvmap)|*.qrvmap||";
        request.defaultExt = "qrvmap";
        request.initialFile = path.str();
        request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT;
        std::string chosen;
        // A cancelled dialog names no file: nothing is opened or created.
        go = vt::win32::FileDialog(request, chosen);
        path = go ? CString(chosen.c_str()) : CString();
        asked = TRUE;
        // Only a name that does not exist yet needs the question; without it OpenPath would create
        // the file unasked.
        if (go && !path.IsEmpty() && GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
            CString question;
            question.Format("File \"%s\"\n does not exist.  Do you want to create it?",
                        vt::win32::PathForUser(path.GetString()).c_str());
            go = AfxMessageBox(question, MB_YESNO) == IDYES;
        }
    }
    // Cleared first so that the code read after a failure belongs to this attempt and cannot blame
    // a full disk for an earlier one.
    QrvDBaseSystemErrorClear();
    if (go && !path.IsEmpty() && OpenPath(path, error)) {
        // The path is remembered only after it has opened, so a choice that fails does not replace
        // the stored preference.
        if (asked)
            prefs->Write(kPrefEntMapFile, path);
        return TRUE;
    }
    CString message("Unable to open/create entity mapping file");
    if (!error.IsEmpty()) {
        message += ":\n";
        message += error;
    }
    const int system = QrvDBaseSystemError();
    if (system == ENOSPC || system == EDQUOT)
        message += "\nThe disk holding it is full: make room there, then try again.";
    AfxMessageBox(message, MB_OK);
    return FALSE;
}

CQrvEntMap* CQrvEntMapFile::MapGet(const char* mapId)
{
    CString payload;
    if (!IsOpen() || !m_tbl->Read(Txt(mapId), &payload, 0, FALSE))
        return nullptr;
    auto* map = new CQrvEntMap;
    CRStrmStrIn in(payload);
    map->Read(in);
    // A reading error is logged but does not turn the result into null: the caller gets the
    // mapping with whatever Read took in.
    if (in.GetErrorCount() > 0)
        CRTraceLog::Get()->Printf("CQrvEntMapFile::MapGet(%s) %s\n", Txt(mapId), StreamError(in).GetString());
    return map;
}

BOOL CQrvEntMapFile::MapExists(const char* mapId)
{
    return IsOpen() && m_tbl->Read(Txt(mapId), nullptr, 0, FALSE);
}

BOOL CQrvEntMapFile::MapPut(const CQrvEntMap* map)
{
    if (!IsOpen() || !map)
        return FALSE;
    return m_tbl->Write(map->MapID, "", RecWriteText(*map));
}

void CQrvEntMapFile::MapDelete(const char* mapId)
{
    if (IsOpen())
        m_tbl->Delete(Txt(mapId), 0);
}

BOOL CQrvEntMapFile::Export(const char* path)
{
    CRStrmTxtOut out;
    if (!out.Open(path))
        return FALSE;
    // Without an open database the text file is still created, with no objects in it, and the
    // result is TRUE.
    if (IsOpen()) {
        CString payload;
        for (BOOL more = m_tbl->First(&payload, 0, FALSE); more; more = m_tbl->Next(&payload, 0, FALSE)) {
            CQrvEntMap map;
            RecReadText(map, payload);
            out.BeginObject(kObject);
            map.Write(out);
            out.EndObject();
        }
    }
    out.Close();
    return TRUE;
}

BOOL CQrvEntMapFile::Import(const char* path, CString* error)
{
    CRStrmTxtIn in;
    if (!in.Open(path))
        return FALSE;
    BOOL ok = TRUE;
    while (in.NextItem()) {
        if (!in.IsObject())
            continue;
        if (in.GetName().Compare(kObject) != 0) {
            // Objects of other names are passed over whole, so that nothing inside them is taken
            // for a top-level item.
            in.SkipObject(-1);
            continue;
        }
        CQrvEntMap map;
        map.Read(in);
        // A mapping cut short by damage in the file is not stored.
        if (in.IsAborted())
            break;
        MapPut(&map);
    }
    // Tested again after the loop because a fatal error can also strike between two objects, where
    // NextItem ends the loop without reaching the break.
    if (in.IsAborted()) {
        ok = FALSE;
        if (error)
            *error = StreamError(in);
    }
    in.Close();
    return ok;
}

CQrvEntMapFile* EntMapFileGet()
{
    if (!g_file) {
        // The project manager exists before the file: the mapping dialogs it opens read the
        // open projects' menu trees and worksheets.
        QrvProjSeam()->ProjMgrMake();
        // The pointer is set before Open, so a call made while its dialog is up gets this same
        // object. It is also kept when Open fails: later calls do not ask the user again, and the
        // record methods do nothing until a file is opened.
        g_file = new CQrvEntMapFile;
        g_file->Open();
    }
    return g_file;
}

void EntMapFileFree()
{
    delete g_file;
    g_file = nullptr;
}
