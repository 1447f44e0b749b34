// CQrvProjMgrExport.cpp: the project export file (".qrvexp") and its import as a new project.
// The file is a text object stream of top-level objects, one per record, in section order:
// Project, Drawing, MenuRoot, MenuTree, Sheet, Page, EntAsn, each record written by its own
// writer. The import reads and checks the whole file before it writes anything, so that a
// damaged file or a refused project leaves the database as it was; ids are re-homed into the
// new project (its id, "-" and the old id's part after its first "-"), and every drawing found
// on this machine gets its new id written into its file before the project names it.
#include "coordination/CQrvProjMgr.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coordination/CCadFactory.h"
#include "coordination/CQrvDwgCopyPlan.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/QrvDBID.h"
#include "foundation/CRKeyword.h"
#include "foundation/CRStrmTxtIn.h"
#include "foundation/PathUtils.h"
#include "foundation/SysGuid.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win32/ui.h"

namespace {

enum { kSecProject = 0, kSecDrawing, kSecMenuRoot, kSecMenuTree, kSecSheet, kSecPage, kSecEntAsn };

const CRKeyword kSections[] = {
    {kSecProject, "Project"}, {kSecDrawing, "Drawing"}, {kSecMenuRoot, "MenuRoot"}, {kSecMenuTree, "MenuTree"},
    {kSecSheet, "Sheet"},     {kSecPage, "Page"},       {kSecEntAsn, "EntAsn"},     {0, nullptr},
};

// Everything an export file holds, read before anything is written.
struct ExportFile {
    std::unique_ptr<CQrvProjInfo> project;
    int projects = 0;
    std::vector<std::unique_ptr<CQrvDwgInfo>> drawings;
    std::unique_ptr<CQrvMenuNode> root;
    std::vector<std::unique_ptr<CQrvMenuNode>> nodes;
    std::vector<std::unique_ptr<CQrvSheet>> sheets;
    std::vector<std::unique_ptr<CQrvSheetPage>> pages;
    std::vector<std::unique_ptr<CQrvEntityAsn>> asns;
};

template <class Record>
std::unique_ptr<Record> ReadRecord(CRStrmIn& in)
{
    auto record = std::make_unique<Record>();
    record->Read(in);
    return record;
}

// Reads the whole file; the error text is empty when it was read to its end without damage.
CString ReadExportFile(CRStrmTxtIn& in, ExportFile& file)
{
    while (in.NextItem()) {
        const int section = in.MatchName(kSections);
        if (!in.IsObject())
            continue;
        switch (section) {
        case kSecProject:
            ++file.projects;
            file.project = ReadRecord<CQrvProjInfo>(in);
            break;
        case kSecDrawing: file.drawings.push_back(ReadRecord<CQrvDwgInfo>(in)); break;
        case kSecMenuRoot: file.root = ReadRecord<CQrvMenuNode>(in); break;
        case kSecMenuTree: file.nodes.push_back(ReadRecord<CQrvMenuNode>(in)); break;
        case kSecSheet: file.sheets.push_back(ReadRecord<CQrvSheet>(in)); break;
        case kSecPage: file.pages.push_back(ReadRecord<CQrvSheetPage>(in)); break;
        case kSecEntAsn: file.asns.push_back(ReadRecord<CQrvEntityAsn>(in)); break;
        default: in.SkipObject(-1); break;
        }
    }
    CString error;
    if (in.IsAborted()) {
        const int last = in.GetErrorCount() - 1;
        error = last >= 0 ? in.GetErrorMessage(last) : "the file could not be read";
        const char* context = last >= 0 ? in.GetErrorContext(last) : nullptr;
        if (context && *context) {
            error += " (";
            error += context;
            error += ")";
        }
    } else if (file.projects != 1) {
        error = file.projects ? "the file holds more than one project" : "the file holds no project";
    }
    return error;
}

CString Rehome(const char* id, const char* projDBID)
{
    CString out;
    DBIDProjReplace(id, projDBID, out);
    return out;
}

// Writes the drawing id into the drawing's file: true when the drawing took it but its file
// could not be written. A drawing this program cannot read (or a program without a CAD layer)
// leaves the file as it was, as the import always did.
bool IdWriteFails(const char* path, const CString& id)
{
    CCadFactory* factory = OpenCadFactory(path);
    if (!factory)
        return false;
    CString held;
    factory->DataSet(kQrvDwgDBIDKey, id);
    const bool fails = factory->DataGet(kQrvDwgDBIDKey, held) && held == id && !factory->Store();
    delete factory;
    return fails;
}

} // namespace

void CQrvProjMgr::Export(CQrvProject* project, CRStrmOut* out)
{
    if (!project || !out || !project->GetProjInfo())
        return;
    const CString id = project->GetProjDBID();
    CQrvDBaseProj* db = ProjDBaseGet();
    for (const CRKeyword* k = kSections; k->name; ++k) {
        switch (k->value) {
        case kSecProject:
            out->BeginObject(k->name);
            project->GetProjInfo()->Write(*out);
            out->EndObject();
            break;
        case kSecDrawing: db->DwgExport(id, *out, k->name); break;
        case kSecMenuRoot: db->MenuRootExport(id, *out, k->name); break;
        case kSecMenuTree: db->MenuTreeExport(id, *out, k->name); break;
        case kSecSheet: db->SheetExport(id, *out, k->name); break;
        case kSecPage: db->PageExport(id, *out, k->name); break;
        case kSecEntAsn: db->EntityAsnExport(id, *out, k->name); break;
        default: break;
        }
    }
}

BOOL CQrvProjMgr::ImportProject()
{
    CQrvResourceGuard guard(GetResourceModule());
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       "Project Export File (*.qrvexp)|*.qrvexp||", nullptr);
    dialog.m_ofn.lpstrTitle = "Import a Project File";
    if (dialog.DoModal() != IDOK)
        return 0;
    const CString path = dialog.GetPathName();

    ExportFile file;
    {
        CRStrmTxtIn in;
        if (!in.Open(path)) {
            CString text;
            text.Format("Unable to open file \"%s\"", path.GetString());
            AfxMessageBox(text);
            return 0;
        }
        const CString error = ReadExportFile(in, file);
        in.Close();
        if (!error.IsEmpty()) {
            CString text;
            text.Format("Unable to import the project file \"%s\":\n%s", path.GetString(), error.GetString());
            AfxMessageBox(text);
            return 0;
        }
    }

    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvProjInfo& info = *file.project;
    CString existing;
    if (db->ProjFindByNum(info.ProjNum, &existing)) {
        CString text;
        text.Format("Project number \"%s\" in already in the database with name \"%s\"", info.ProjNum.GetString(),
                    existing.GetString());
        AfxMessageBox(text);
        return 0;
    }

    // Locate the drawings first: the user may leave some out.
    CStringArray folders;
    std::set<std::string> leftOut;
    std::vector<CQrvDwgInfo*> found;
    for (auto& dwg : file.drawings) {
        if (ImportDrawing(dwg.get(), folders))
            found.push_back(dwg.get());
        else
            leftOut.insert(dwg->DwgDBID.str());
    }

    CString projId;
    if (!db->ProjDBIDAlloc(projId) || projId.IsEmpty())
        return 0;

    info.ProjDBID = projId;
    db->ProjPut(&info);

    // The file still carries the exporting database's id, which may name an unrelated drawing
    // here: it gets its new one before the project names it. A drawing whose file could not be
    // written (a full disk, an error; the file stays as it was) is left out, as one the user
    // leaves out, so that the project never names an id its drawing does not hold.
    CString unwritten;
    for (CQrvDwgInfo* dwg : found) {
        const CString newId = Rehome(dwg->DwgDBID, projId);
        if (IdWriteFails(dwg->Pathname, newId)) {
            leftOut.insert(dwg->DwgDBID.str());
            unwritten += "\n";
            unwritten += dwg->Pathname;
            continue;
        }
        dwg->DwgDBID = newId;
        db->DwgPut(dwg);
    }
    if (!unwritten.IsEmpty()) {
        CString text;
        text.Format("Unable to write the new drawing id into these drawings; they are left out of the project:%s",
                    unwritten.GetString());
        AfxMessageBox(text);
    }

    if (file.root) {
        file.root->MenuDBID = projId;
        db->MenuNodePut(file.root.get());
    }
    for (auto& node : file.nodes) {
        node->MenuDBID = Rehome(node->MenuDBID, projId);
        db->MenuNodePut(node.get());
    }
    for (auto& sheet : file.sheets) {
        sheet->SheetDBID = Rehome(sheet->SheetDBID, projId);
        db->SheetPut(sheet.get());
    }

    // A page's drawings are those of its assignments. A page made for entity assignments
    // whose every drawing was left out goes with them, and leaves the stored menu counts.
    std::map<std::string, std::pair<int, int>> pageDrawings; // old PageDBID -> (kept, left out)
    for (auto& asn : file.asns) {
        auto& counts = pageDrawings[asn->PageDBID.str()];
        if (!asn->DwgDBID.IsEmpty() && leftOut.count(asn->DwgDBID.str()))
            ++counts.second;
        else
            ++counts.first;
    }
    // An imported page keeps its GUID, unless a page of this database already carries it (the
    // project was exported from here and is taken in again as a copy): the copy gets its own.
    std::set<std::string> guids;
    db->PageGUIDsGet(guids);
    for (auto& page : file.pages) {
        if (page->PageGUID.IsEmpty() || !guids.insert(page->PageGUID.str()).second)
            CreateGuidString(page->PageGUID);
        auto it = pageDrawings.find(page->PageDBID.str());
        const bool onlyLeftOut = it != pageDrawings.end() && it->second.first == 0 && it->second.second > 0;
        if (page->Create == QRV_PAGE_ENTASN && onlyLeftOut) {
            db->MenuNodeCountsAdd(projId, page->SheetID, -page->IssueCntGet(), page->DltState != QRV_PAGE_GONE ? -1 : 0);
            continue;
        }
        page->PageDBIDSet(Rehome(page->PageDBID, projId));
        db->PagePut(page.get());
    }

    for (auto& asn : file.asns) {
        if (!asn->DwgDBID.IsEmpty() && leftOut.count(asn->DwgDBID.str()))
            continue;
        asn->DwgDBID = Rehome(asn->DwgDBID, projId);
        asn->PageSet(Rehome(asn->PageDBID, projId));
        db->EntityAsnPut(asn.get());
    }

    AfxMessageBox("Import Complete");
    return 1;
}

BOOL CQrvProjMgr::ImportDrawing(CQrvDwgInfo* dwg, CStringArray& folders)
{
    if (!dwg)
        return 0;
    const CString name = GetPathFileName(dwg->Pathname);
    if (IsPlainFileName(name) && FileExists(dwg->Pathname))
        return 1;
    if (IsPlainFileName(name)) {
        for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
            CString candidate = folders[i];
            AppendPath(candidate, name);
            if (FileExists(candidate)) {
                dwg->Pathname = candidate;
                return 1;
            }
        }
    }
    for (;;) {
        int choice = -1;
        {
            CQrvResourceGuard guard(GetResourceModule());
            QrvUi()->RunImpDwg(dwg->Pathname, choice);
        }
        // Dismissed: the drawing is left out (asking again would never let the user out).
        if (choice != 0)
            return 0;
        const char* dot = FindPathExtension(name);
        const CString ext = dot ? CString(dot) : CString(".*");
        CString filter;
        filter.Format("Import Drawing File (*%s)|*%s||", ext.GetString(), ext.GetString());
        CString title;
        title.Format("Browse for file \"%s\"", name.GetString());
        CFileDialog browse(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, nullptr);
        browse.m_ofn.lpstrTitle = title;
        if (browse.DoModal() != IDOK)
            continue;
        const CString chosen = browse.GetPathName();
        CString folder = chosen;
        RemovePathFileName(folder);
        folders.Add(folder);
        dwg->Pathname = chosen;
        return 1;
    }
}
