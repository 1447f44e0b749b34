// RoadReport.cpp: the project database read back for the road's report (read only: nothing is
// stored).
#include "apps/road/RoadReport.h"

#include <filesystem>
#include <sstream>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "platform/win32/path_map.h"

namespace vt::road {

namespace {

// Turns the project database into report text and looks up one property's values across its
// projects. Both public functions ask DatabaseFile first, then fetch the shared database object,
// read from it and free it. ProjectReport lets Sheets and Drawings append to one stream for each
// project. Arrays filled by the database are released with their matching free function after the
// last use of their elements. Sheets loads a worksheet's pages before counting them: with 5 pages
// of which 3 are live, it writes "3 page(s), 2 deleted".
void Sheets(std::ostringstream& out, CQrvDBaseProj* db, const CString& projDBID)
{
    CQrvSheetArray sheets;
    db->SheetListGet(projDBID, sheets);
    out << "    Worksheets: " << sheets.GetSize() << "\n";
    for (INT_PTR s = 0; s < sheets.GetSize(); ++s) {
        CQrvSheet* sheet = sheets[s];
        db->SheetPagesLoad(sheet);
        int live = 0;
        for (int i = 0; i < sheet->PageCount(); ++i)
            live += sheet->PageAt(i)->DltState == QRV_PAGE_LIVE;
        out << "      Worksheet " << sheet->SheetID.str() << " \"" << sheet->Name.str() << "\": " << live << " page(s)";
        if (live != sheet->PageCount())
            out << ", " << sheet->PageCount() - live << " deleted";
        out << "\n";
        if (!sheet->SchedFile.IsEmpty())
            out << "        Schedule file " << sheet->SchedFile.str() << "\n";
        CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
        sheet->PropDefnListGet(defns);
        for (int i = 0; i < sheet->PageCount(); ++i) {
            CQrvSheetPage* page = sheet->PageAt(i);
            out << "        Page " << page->Page << (page->DltState == QRV_PAGE_LIVE ? ":" : " (deleted):");
            for (INT_PTR d = 0; d < defns.GetSize(); ++d)
                out << (d ? ", " : " ") << defns[d]->Name.str() << " = " << page->ValueGet(defns[d]->DefID).str();
            out << "\n";
        }
    }
    SheetArrayFree(sheets);
}

// Assignments are fetched by each drawing's database id, so their array is filled and freed within
// the loop, while the drawings themselves must last until the loop ends.
void Drawings(std::ostringstream& out, CQrvDBaseProj* db, const CString& projDBID)
{
    CQrvDwgInfoArray dwgs;
    db->DwgListGet(projDBID, dwgs);
    out << "    Drawings: " << dwgs.GetSize() << "\n";
    for (INT_PTR d = 0; d < dwgs.GetSize(); ++d) {
        CQrvEntityAsnArray asns;
        db->EntityAsnListGet(dwgs[d]->DwgDBID, asns);
        out << "      Drawing " << dwgs[d]->DwgDBID.str() << " " << dwgs[d]->Pathname.str() << ": " << asns.GetSize()
            << " assignment(s)\n";
        for (INT_PTR i = 0; i < asns.GetSize(); ++i)
            out << "        Entity " << asns[i]->EntInstID.str() << " -> worksheet " << asns[i]->SheetID.str() << " page "
                << asns[i]->Page << "\n";
        EntityAsnArrayFree(asns);
    }
    DwgInfoArrayFree(dwgs);
}

} // namespace

namespace {
// The project database the settings name, when it was made: its POSIX path, else "" with why.
std::string DatabaseFile(std::string& why)
{
    CString file;
    std::string posix;
    // The tests stop at the first that fails: no such setting, an empty one, or a Windows path
    // that maps to no POSIX path. All three give the same message.
    if (!PrefsGet()->Read(kPrefDBaseProject, file) || file.IsEmpty() || !vt::win32::MapWindowsPath(file.str(), posix)) {
        why = "Project database: none is named in the settings\n";
        return "";
    }
    std::error_code ec;
    // The form with an error code does not throw; a check that fails counts as a file that does
    // not exist. Testing here lets both callers return before they reach ProjDBaseGet.
    if (!std::filesystem::exists(posix, ec)) {
        why = "Project database " + posix + ": not made\n";
        return "";
    }
    return posix;
}
} // namespace

std::vector<std::string> PageValues(const char* sheetID, const char* property)
{
    std::vector<std::string> values;
    std::string why;
    // The reason is dropped, because the caller receives nothing but an empty list.
    if (DatabaseFile(why).empty())
        return values;
    CQrvDBaseProj* db = ProjDBaseGet();
    if (db && db->IsOpen()) {
        CQrvProjInfoArray projects;
        db->ProjListGet(TRUE, projects);
        for (INT_PTR p = 0; p < projects.GetSize(); ++p) {
            CQrvSheetArray sheets;
            db->SheetListGet(projects[p]->ProjDBID, sheets);
            for (INT_PTR s = 0; s < sheets.GetSize(); ++s) {
                CQrvSheet* sheet = sheets[s];
                // Ids are compared exactly. The loop goes on after a match, and each project is
                // searched, so values of several projects follow one another in the result.
                if (sheet->SheetID.Compare(sheetID) != 0)
                    continue;
                // Pages are loaded only for a worksheet that matches, and must be loaded before
                // PageCount and PageAt are used below.
                db->SheetPagesLoad(sheet);
                CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
                sheet->PropDefnListGet(defns);
                // The property's name is resolved to its DefID here, since ValueGet looks values
                // up by that id.
                for (INT_PTR d = 0; d < defns.GetSize(); ++d) {
                    if (defns[d]->Name.Compare(property) != 0)
                        continue;
                    // With pages 1, 2 and 3 of which page 2 is deleted, the values of pages 1 and
                    // 3 are added, in that order.
                    for (int i = 0; i < sheet->PageCount(); ++i)
                        if (sheet->PageAt(i)->DltState == QRV_PAGE_LIVE)
                            values.push_back(sheet->PageAt(i)->ValueGet(defns[d]->DefID).str());
                }
            }
            SheetArrayFree(sheets);
        }
        ProjInfoArrayFree(projects);
    }
    // This also runs when the database did not open, so the shared object is released on both
    // paths. The values are strings of their own and remain valid.
    ProjDBaseFree();
    return values;
}

std::string ProjectReport()
{
    std::ostringstream out;
    std::string why;
    const std::string posix = DatabaseFile(why);
    if (posix.empty())
        return why;
    CQrvDBaseProj* db = ProjDBaseGet();
    // The file exists at this point, so a failure here means it could not be opened, which is
    // reported apart from "not made". The shared object is freed on this path as well.
    if (!db || !db->IsOpen()) {
        out << "Project database " << posix << ": cannot be opened\n";
        ProjDBaseFree();
        return out.str();
    }
    CQrvProjInfoArray projects;
    db->ProjListGet(TRUE, projects);
    out << "Project database " << posix << ": " << projects.GetSize() << " project(s)\n";
    for (INT_PTR i = 0; i < projects.GetSize(); ++i) {
        // Borrowed from the array and valid only until ProjInfoArrayFree below.
        const CQrvProjInfo* p = projects[i];
        out << "  Project " << p->ProjDBID.str() << " \"" << p->ProjName.str() << "\", number " << p->ProjNum.str()
            << ", active system " << p->ActvSys.str() << "\n";
        Sheets(out, db, p->ProjDBID);
        Drawings(out, db, p->ProjDBID);
    }
    ProjInfoArrayFree(projects);
    ProjDBaseFree();
    return out.str();
}

} // namespace vt::road
