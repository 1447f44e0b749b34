// CAutocadCadFactory.cpp: the CAD host's factory of one drawing, and its safe write-back of a
// drawing read from a file.
#include "cad/CAutocadCadFactory.h"

#include <cstdarg>
#include <cstdlib>
#include <memory>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CAcadCadIterEntAll.h"
#include "cad/CAcadCadIterEntSel.h"
#include "cad/CAcadNonEntDataIter.h"
#include "cad/CDesignEntity.h"
#include "cad/CDropString.h"
#include "cad/CEntityBaseClass.h"
#include "cad/CFilePath.h"
#include "cad/CRecipeRip.h"
#include "cad/CTmpDwgName.h"
#include "cad/CUserBlock.h"
#include "cad/CadAppServices.h"
#include "cad/DocLock.h"
#include "cad/EntityWrapperFactory.h"
#include "cad/NamedData.h"
#include "cad/TraceToDbWin.h"
#include "cad/XqrvAcDbStringObject.h"
#include "foundation/CLastError.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/acdbDbmod.h"
#include "platform/host/aced.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win32/files.h"
#include "platform/win32/ui.h"

namespace {

// Attaches to a drawing already open in the host, or reads its file into a database that the
// factory owns, and serves entity lookups, selections, named data and property writes from it. The
// constructor settles which case holds, and m_readByMe carries that choice to Store and the
// destructor, which save only a database read here. WriteBack finds out about edits by comparing
// change counts. Values for another drawing go through a second, temporary factory, whose end
// triggers that drawing's own write-back.
AcDbDatabase* Working()
{
    return acdbHostApplicationServices()->workingDatabase();
}

// The file's size and modification time; false when it cannot be found.
bool FileStamp(const char* path, uint64_t& size, FILETIME& time)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    // The two 32-bit halves form one size: high 1 and low 0 give 4294967296 bytes, so files of 4
    // GB and more compare correctly.
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    time = data.ftLastWriteTime;
    return true;
}

bool FileExists(const char* path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// The database's entity of the wrapper, when it is one of this layer's wrappers.
CEntityBaseClass* BaseOf(CCadEntity* entity)
{
    return dynamic_cast<CEntityBaseClass*>(entity);
}

} // namespace

CAutocadCadFactory::CAutocadCadFactory(const char* path)
{
    if (path) {
        m_path = path;
    } else if (CadAppServices* app = CadAppServicesGet()) {
        app->GetCurrentDrawingName(m_path);
    }
    TraceToDbWin("CAutocadCadFactory %s", m_path.GetString());
    if (CadAppServices* app = CadAppServicesGet()) {
        // An open drawing's database belongs to its document and is only borrowed: m_readByMe
        // stays 0, so the destructor neither saves nor deletes it.
        if (AcDbDatabase* open = app->GetOpenDatabase(m_path)) {
            m_database = open;
            return;
        }
    }
    // Set even when the read below fails; the null m_database then marks the failure, which is why
    // the destructor tests both.
    m_readByMe = 1;
    // The false leaves out the default drawing content, as readDwgFile needs a database without
    // it; the true keeps the database apart from any document.
    auto db = std::make_unique<AcDbDatabase>(false, true);
    Acad::ErrorStatus es = db->readDwgFile(m_path, 0x40, false, nullptr);
    if (es != Acad::eOk) {
        // Only a path that exists but cannot be read is reported; a missing file leaves the
        // factory without a database silently.
        if (FileExists(m_path))
            acutPrintf("\nERROR: could not read drawing database [%s] - %s", m_path.GetString(),
                       ArxDbgUtils::statusText(es));
        return;
    }
    m_database = db.release();
    // The baseline for WriteBack is taken after the read, so changes counted while loading do not
    // pass for edits.
    m_changesAtRead = m_database->vtChangeCount();
    FileStamp(m_path, m_fileSize, m_fileTime);
}

CAutocadCadFactory::~CAutocadCadFactory()
{
    TraceToDbWin("~CAutocadCadFactory %s", m_path.GetString());
    if (m_database && m_readByMe) {
        // This must come before the delete, because the save works from the live database. The
        // result is dropped here; a caller who needs it calls Store first.
        WriteBack();
        delete m_database;
    }
    m_database = nullptr;
}

// Saves to a temporary file, checks that the original is still the file that was read, and only
// then renames over it. The order matters: until the rename the original is untouched, so an early
// return cannot damage it.
bool CAutocadCadFactory::WriteBack()
{
    // A drawing that was only read stays as it is, bytes and time.
    const uint64_t changes = m_database->vtChangeCount();
    // With 120 at the read and 120 now there is nothing to save and the answer is true; with 123
    // now the drawing is saved.
    if (changes == m_changesAtRead)
        return true;
    // Tried once: a failure is said here, and the factory's deletion does not try again.
    m_changesAtRead = changes;
    // The file the database was read from (the factory's path, as it was read).
    CString original(m_path);
    if (original.IsEmpty())
        original = m_database->originalFileName();
    // The save below is the plug-in's own, not the user's.
    CommandEventsOff quiet;
    // The temporary file has to be on the original's volume: MoveFileEx is called below without
    // MOVEFILE_COPY_ALLOWED and so cannot move a file to another volume.
    CTmpDwgName tmp(original);
    if (tmp.path.IsEmpty()) {
        acutPrintf("\nERROR: Unable to save database [%s] - %s", (tmp.folder + "qrv*.dwg").GetString(),
                   CLastError().text.GetString());
        return false;
    }
    Acad::ErrorStatus es = m_database->saveAs(tmp.path);
    if (es != Acad::eOk) {
        acutPrintf("\nERROR: Unable to save database [%s] - %s", tmp.path.GetString(), ArxDbgUtils::statusText(es));
        // A failed save may leave an incomplete file, so it is deleted here, whereas the later
        // failures keep the complete one for the user.
        DeleteFile(tmp.path);
        return false;
    }
    uint64_t size = 0;
    FILETIME time;
    // Any difference counts, even an older time with the same size, and so does an original that
    // can no longer be found.
    if (!FileStamp(original, size, time) || size != m_fileSize || time.dwLowDateTime != m_fileTime.dwLowDateTime ||
        time.dwHighDateTime != m_fileTime.dwHighDateTime) {
        acutPrintf("\nERROR: drawing [%s] changed since it was read - changes kept in [%s]", original.GetString(),
                   tmp.path.GetString());
        return false;
    }
    if (!MoveFileEx(tmp.path, original, MOVEFILE_REPLACE_EXISTING)) {
        // The error is captured before the message box, whose own system calls could replace the
        // thread's last error.
        CLastError error;
        AfxMessageBox(error.text, MB_ICONINFORMATION);
        acutPrintf("\nERROR: drawing [%s] not replaced - changes kept in [%s]", original.GetString(),
                   tmp.path.GetString());
        return false;
    }
    // A later write-back compares with the file written now.
    FileStamp(original, m_fileSize, m_fileTime);
    return true;
}

BOOL CAutocadCadFactory::Store()
{
    if (!m_database)
        return FALSE;
    // A drawing open in the host answers TRUE without being saved; only a database read here goes
    // through WriteBack.
    return !m_readByMe || WriteBack() ? TRUE : FALSE;
}

BOOL CAutocadCadFactory::GetName(CString& out)
{
    AcApDocManager* mgr = acDocManagerPtr();
    AcApDocument* doc = m_database && mgr ? mgr->document(m_database) : nullptr;
    // Without a document the answer is 0 and the out text stays as it was, even when m_path is
    // known.
    if (!doc)
        return 0;
    CString docPath = doc->cDoc()->GetPathName();
    // A document that was never saved has an empty path name, so m_path serves instead; if that is
    // empty too, the answer is still 1 with the out text unchanged.
    if (!docPath.IsEmpty())
        out = docPath;
    else if (!m_path.IsEmpty())
        out = m_path;
    return 1;
}

BOOL CAutocadCadFactory::FromAutomaticSave()
{
    const char* read = m_database ? m_database->originalFileName() : nullptr;
    // The extension is compared without its dot and without case, so Plan.SV$ counts as an
    // automatic save.
    return read && *read && CFilePath(read).extension.CompareNoCase("sv$") == 0 ? TRUE : FALSE;
}

void CAutocadCadFactory::MarkChanged()
{
    if (m_database)
        acdbSetDbmod(m_database, 1);
}

void CAutocadCadFactory::SetName(const char* name)
{
    // The database is neither reopened nor renamed, but SetEntityValues compares names with this
    // path and WriteBack takes it as its target.
    m_path = name ? name : "";
}

CCadEntity* CAutocadCadFactory::EntityFromHandle(const char* handle)
{
    if (!m_database)
        return nullptr;
    DocLock lock(m_database);
    // The wrapper passes to the caller, who must delete it, as ShowEntities does through its
    // unique_ptr.
    return EntityWrapperFactory(handle, m_database, true);
}

CCadEntity* CAutocadCadFactory::SelectEntity(const char* purpose)
{
    if (!m_database)
        return nullptr;
    DocLock lock(m_database);
    CadAppServices* app = CadAppServicesGet();
    CString handle;
    // Ids picked beforehand replace the prompt: the first one is used and the list is emptied, so
    // the next call does not take the same entity again.
    if (app && !app->pickedIds.isEmpty()) {
        ArxDbgUtils::objectIdToHandleText(app->pickedIds.first(), handle);
        app->pickedIds.removeAll();
    } else {
        CString prompt("Select Entity");
        if (purpose) {
            prompt += " for ";
            prompt += purpose;
        }
        if (!ArxDbgUtils::pickEntityHandleText(prompt, handle))
            return nullptr;
    }
    // Cleared only after a successful pick and filled again only when a wrapper exists: a
    // cancelled pick keeps the former handle, an entity without a wrapper leaves it empty.
    if (app)
        app->selectedEntityHandle.Empty();
    CCadEntity* wrapper = EntityWrapperFactory(handle, m_database, true);
    if (!wrapper) {
        AfxMessageBox("This entity is not linked to a worksheet", MB_OK);
        return nullptr;
    }
    if (app)
        app->selectedEntityHandle = handle;
    return wrapper;
}

int CAutocadCadFactory::SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char* dwgName)
{
    // Declared before the other factory so that it outlives it: that factory's destructor may
    // write its drawing back, and tracking is still paused then.
    ChangeTrackingPause pause;
    if (!dwgName || !*dwgName || m_path.CompareNoCase(dwgName) == 0)
        return ApplyEntityValues(handles, updates);
    // Another drawing: a factory of its own, which stores the drawing when it was read.
    CAutocadCadFactory other(dwgName);
    return other.ApplyEntityValues(handles, updates);
}

int CAutocadCadFactory::ApplyEntityValues(const CStringArray& handles, CCadPropUpdArray& updates)
{
    AcDbDatabase* db = m_database ? m_database : Working();
    DocLock lock(db);
    if (handles.GetSize() == 0)
        return CAD_SETVAL_NOTHING;
    ChangeTrackingPause pause;
    int result = CAD_SETVAL_NOTHING;
    for (INT_PTR h = 0; h < handles.GetSize(); ++h) {
        DocLock entityLock(db);
        const CString& handle = handles[h];
        std::unique_ptr<CCadEntity> wrapper;
        // The first matching test decides the wrapper. Detail components are ruled out before the
        // other tests are asked, and a handle that no test claims is skipped.
        if (IsDetailComponent(db, handle)) {
            continue; // detail components take no values
        } else if (IsDesignObject(db, handle)) {
            wrapper.reset(new CDesignEntityFromHandleStr(db, handle));
        } else if (IsKeynoteLabel(db, handle)) {
            wrapper.reset(new CDropStringFromHandleStr(db, handle));
        } else if (IsUserBlock(db, handle)) {
            wrapper.reset(new CUserBlockFromHandleStr(db, handle));
        }
        if (!wrapper)
            continue;
        for (INT_PTR u = 0; u < updates.GetSize(); ++u) {
            CCadPropUpd* upd = updates.GetAt(u);
            // An update marked CAD_UPD_WRITTEN by one entity is still applied to the next ones,
            // since only CAD_UPD_NONE is passed over. Two wrapped entities and three pending
            // updates make six attempts.
            if (!upd || upd->state == CAD_UPD_NONE)
                continue;
            if (wrapper->SetPropValue(upd->property, upd->value)) {
                upd->state = CAD_UPD_WRITTEN;
                result = CAD_SETVAL_WRITTEN;
            }
        }
    }
    // Writing values can print lines, as the opening sizes do, so the command prompt is shown
    // again after them.
    acedPostCommandPrompt();
    return result;
}

BOOL CAutocadCadFactory::ShowEntities(const CStringArray& handles, const char* dwgName)
{
    if (handles.GetSize() == 0)
        return 0;
    CadAppServices* app = CadAppServicesGet();
    if (app)
        app->twinkleIds.removeAll();
    AcDbDatabase* db = m_database;
    if (dwgName && *dwgName && !(app && app->ActivateDocument(dwgName))) {
        AcApDocManager* mgr = acDocManagerPtr();
        if (!mgr || mgr->appContextOpenDocument(dwgName) != Acad::eOk) {
            CString text;
            text.Format("Unable to open the drawing %s, within which these entities reside", dwgName);
            AfxMessageBox(text, MB_OK);
            return 0;
        }
        // The handles belong to the drawing just opened, so they are looked up in the working
        // database instead of the factory's.
        db = Working();
    }
    // A missing entity does not stop the search: the messages wait until all handles have been
    // tried, and one entity found is enough for TRUE.
    CStringArray missing;
    BOOL found = FALSE;
    for (INT_PTR i = 0; i < handles.GetSize(); ++i) {
        std::unique_ptr<CCadEntity> wrapper(EntityWrapperFactory(handles[i], db, true));
        CEntityBaseClass* base = BaseOf(wrapper.get());
        if (base && base->Entity()) {
            found = TRUE;
            // The list keeps object ids and not wrappers, because each wrapper is deleted at the
            // end of its pass.
            if (app)
                app->twinkleIds.append(base->Entity()->objectId());
        } else {
            CString text;
            text.Format("Entity was not found: %s", handles[i].GetString());
            missing.Add(text);
        }
    }
    for (INT_PTR i = 0; i < missing.GetSize(); ++i)
        AfxMessageBox(missing[i], MB_OK);
    // The command is sent even when nothing was found; the id list was emptied at the start, so it
    // holds no ids from an earlier call.
    ArxDbgUtils::sendCommandToCurrentDocument("QRVTwinkle", false);
    return found;
}

CCadIterData* CAutocadCadFactory::NewIterData()
{
    return m_database ? new CAcadNonEntDataIter(m_database) : nullptr;
}

CCadIterEntAll* CAutocadCadFactory::NewIterEntAll()
{
    if (!m_database)
        return nullptr;
    // The iterator gathers its entities in its constructor, so the lock must be held around it; it
    // ends with this method and does not cover the later walk.
    DocLock lock(m_database);
    return new CAcadCadIterEntAll(m_database);
}

CCadIterEntSel* CAutocadCadFactory::NewIterEntSel(const char* prompt)
{
    if (!m_database)
        return nullptr;
    DocLock lock(m_database);
    return new CAcadCadIterEntSel(m_database, prompt);
}

int CAutocadCadFactory::DataDelete(const char* key)
{
    // The :: reaches the free function; without it the method of the same name would hide it and
    // the arguments would not match.
    return m_database ? ::DataDelete(m_database, key) : 0;
}

int CAutocadCadFactory::DataGet(const char* key, CString& value)
{
    if (!m_database)
        return 0;
    // A drawing without named data has no value; reading does not make its dictionary.
    AcDbDictionary* dict = ArxDbgUtils::openNamedDictionaryEntry(kNamedDataDictionary, m_database);
    if (!dict)
        return 0;
    // The dictionary was opened only to learn whether it exists, and is closed so that it is not
    // still open when ::DataGet runs.
    dict->close();
    return ::DataGet(m_database, key, value);
}

int CAutocadCadFactory::DataSet(const char* key, const char* value)
{
    return m_database ? ::DataSet(m_database, key, value) : 0;
}

void CAutocadCadFactory::SetButtonState(int paneId, BOOL state, BOOL)
{
    if (paneId == 0)
        return;
    if (CadAppServices* app = CadAppServicesGet())
        app->SetStatusButtonState(paneId, state ? TRUE : FALSE);
}

void CAutocadCadFactory::Printf(const char* format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format ? format : "", args);
    va_end(args);
    // The finished text is passed through %s, so a percent sign in it is not read as a format a
    // second time.
    acutPrintf("%s", text.GetString());
}

HWND CAutocadCadFactory::GetMainWnd()
{
    CFrameWnd* frame = acedGetAcadFrame();
    return frame ? frame->GetSafeHwnd() : nullptr;
}

int CAutocadCadFactory::RemoveEntityString(CCadEntity*)
{
    return 0;
}

int CAutocadCadFactory::GetEntityString(CCadEntity* entity, CString& out)
{
    CEntityBaseClass* base = BaseOf(entity);
    // BaseOf gives null both for a null entity and for a wrapper from another layer; either way
    // the out text stays untouched.
    if (!m_database || !base)
        return 0;
    DocLock lock(m_database);
    XqrvAcDbStringObject* obj = base->OpenStringObject(AcDb::kForRead);
    if (!obj) {
        out.Empty();
        return 0;
    }
    // The copy is independent of the object, so it can be used after the close; it must be
    // released with free once the out text has taken it.
    char* text = obj->GetStringCopy();
    obj->close();
    if (!text)
        return 0; // a null text is nothing read: the out text stays as it was
    out = text;
    free(text);
    return 1;
}

int CAutocadCadFactory::SetEntityString(CCadEntity* entity, const char* text)
{
    if (!m_database)
        return 0;
    CEntityBaseClass* base = BaseOf(entity);
    DocLock lock(m_database);
    if (XqrvAcDbStringObject* obj = base ? base->OpenStringObject(AcDb::kForWrite) : nullptr) {
        obj->SetString(text);
        // Closing ends the write access; while the object stays open for write, others cannot open
        // it.
        obj->close();
    }
    return 1;
}
