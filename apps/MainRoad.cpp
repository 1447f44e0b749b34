// MainRoad.cpp: the main job's path through the data manager (see the header). The drawing is
// driven as the host would drive it: an interface made for it, told of its opening, its on
// button, its new entities, its save and its close; everything else is the data manager's,
// which talks to the loopback portal started for the road.
#include "apps/MainRoad.h"

#include <cstdio>
#include <memory>
#include <string>

#include "apps/FolderLock.h"
#include "apps/PortalJob.h"
#include "apps/SampleDrawing.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/QrvStartup.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/PathUtils.h"
#include "platform/win32/path_map.h"

namespace vt::mainjob {

namespace {

const char kDataFolder[] = "C:\\Vellumtide";
const char kDrawingFolder[] = "C:\\Vellumtide\\Drawings";
const char kDrawing[] = "C:\\Vellumtide\\Drawings\\Ground floor.dwg";
const char kMapFile[] = "C:\\Vellumtide\\Entity maps.qrvmap";

std::string ForUser(const char* windowsPath)
{
    std::string posix;
    return vt::win32::MapWindowsPath(windowsPath, posix) ? vt::win32::PathForUser(posix) : std::string(windowsPath);
}

// The entity map of the sample doors: the catalogue's door worksheet N-DOORS, chosen page, the
// mark and the finish from the door's properties.
void StoreSampleMap()
{
    CQrvEntMapFile* maps = EntMapFileGet();
    if (maps->MapExists("DOOR"))
        return;
    CQrvEntMap map;
    map.MapID = "DOOR";
    map.CadInfo = "Door";
    auto* wks = new CQrvEntMapWks;
    wks->WksID = "N-DOORS";
    wks->Desc = "Doors";
    wks->PageAsn = QRV_PAGEASN_SELECT;
    for (const auto& pair : {std::pair<const char*, const char*>{"Mark", "MARK"}, {"Finish", "FINISH"}}) {
        CQrvEntMapProp prop;
        prop.QrvID = pair.first;
        prop.CadIDSet(pair.second);
        wks->PropSet(prop);
    }
    map.WksAdd(wks);
    if (maps->MapPut(&map))
        std::printf("Stored the entity map DOOR (worksheet N-DOORS: Mark <- MARK, Finish <- FINISH)\n");
}

// The project's stored worksheets, each page with its values.
void ReportSheets(const char* projDBID)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvSheetArray sheets;
    db->SheetListGet(projDBID, sheets);
    for (INT_PTR s = 0; s < sheets.GetSize(); ++s) {
        CQrvSheet* sheet = sheets[s];
        db->SheetPagesLoad(sheet);
        std::printf("  Worksheet %s \"%s\": %d page(s)\n", sheet->SheetID.GetString(), sheet->Name.GetString(),
                    sheet->PageCount());
        CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
        sheet->PropDefnListGet(defns);
        for (int i = 0; i < sheet->PageCount(); ++i) {
            CQrvSheetPage* page = sheet->PageAt(i);
            std::string line("    Page ");
            line += std::to_string(page->Page);
            line += " (";
            line += page->CreateName();
            line += "):";
            for (INT_PTR d = 0; d < defns.GetSize(); ++d) {
                line += d ? ", " : " ";
                line += defns[d]->Name.str();
                line += " = ";
                line += page->ValueGet(defns[d]->DefID).str();
            }
            std::printf("%s\n", line.c_str());
        }
    }
    SheetArrayFree(sheets);
}

// What the project database holds of the project and the drawing.
void Report(const char* projDBID, const char* dwgDBID)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvProjInfo info;
    if (db->ProjGet(projDBID, &info))
        std::printf("  Project %s: \"%s\" (%s), active system %s\n", info.ProjDBID.GetString(), info.ProjName.GetString(),
                    info.ProjNum.GetString(), info.ActvSys.GetString());
    ReportSheets(projDBID);
    CQrvDwgInfo dwg;
    if (db->DwgGet(dwgDBID, &dwg))
        std::printf("  Drawing %s: %s\n", dwg.DwgDBID.GetString(), dwg.Pathname.GetString());
    else
        std::printf("  Drawing %s: no record\n", dwgDBID);
    CQrvEntityAsnArray asns;
    db->EntityAsnListGet(dwgDBID, asns);
    std::printf("  Assignments of drawing %s: %d\n", dwgDBID, static_cast<int>(asns.GetSize()));
    for (INT_PTR i = 0; i < asns.GetSize(); ++i)
        std::printf("    %s -> worksheet %s page %d (%s)\n", asns[i]->EntInstID.GetString(), asns[i]->SheetID.GetString(),
                    asns[i]->Page, asns[i]->PageDBID.GetString());
    EntityAsnArrayFree(asns);
}

// What the template download brought the new project: its worksheets with their pages and
// values, and whether the portal took the project; nothing is reported as done that was not.
void TemplateReport(CQrvProject* project, const LoopbackPortal& portal)
{
    const CQrvProjInfo* info = project->GetProjInfo();
    const std::string number = info ? info->ProjNum.str() : std::string();
    std::string registered;
    for (const std::string& name : portal.Uploads()) {
        if (portal.Upload(name).find("projectNumber=\"" + number + "\"") != std::string::npos)
            registered = name;
    }
    if (registered.empty())
        std::printf("The portal got no new dataset of project %s (a project picked from its list is not "
                    "registered again).\n",
                    number.c_str());
    else
        std::printf("The portal took project %s as a new project (%s).\n", number.c_str(), registered.c_str());
    // The template download raises the page version once it merged the template's pages.
    if (project->m_pageVersion <= 1) {
        std::printf("The portal's template did not reach the project: none of its worksheets was stored.\n");
        return;
    }
    std::printf("The project was made from the portal's template %s; its worksheets:\n", number.c_str());
    ReportSheets(project->GetProjDBID());
}

void PrintEntities(const SampleDrawing& drawing)
{
    for (const auto& e : drawing.Entities()) {
        CString mark, finish;
        e->GetPropValue("MARK", mark);
        e->GetPropValue("FINISH", finish);
        std::printf("    %s (map %s): MARK = %s, FINISH = %s\n", e->handle.GetString(), e->mapId.GetString(),
                    mark.GetString(), finish.GetString());
    }
}

const int kStopped = 2;

// The first run: the drawing is made, switched on, its doors assigned, saved and closed.
int FirstRun(SampleDrawing& drawing, const LoopbackPortal& portal)
{
    const struct {
        const char* handle;
        const char* mark;
        const char* finish;
    } doors[] = {{"D-101", "D02", "oak"}, {"D-102", "D03", "powder"}, {"D-103", "D04", "oak"}};
    for (const auto& d : doors) {
        CEntity* e = drawing.AddEntity(d.handle, "DOOR");
        e->SetPropValue("MARK", d.mark);
        e->SetPropValue("FINISH", d.finish);
    }
    std::printf("New drawing %s with %d doors:\n", ForUser(kDrawing).c_str(), static_cast<int>(drawing.Entities().size()));
    PrintEntities(drawing);

    auto iface = std::make_unique<CQrvInterfaceX>(&drawing);
    if (iface->OnDwgOpen(nullptr)) {
        std::fprintf(stderr, "A new drawing was attached to a project before it was switched on.\n");
        return 1;
    }
    std::printf("The drawing is not managed yet: the data manager is switched on for it.\n");
    iface->m_on = 1;
    iface->DoCommand(cmdOnOff);
    CQrvProject* project = iface->GetProject();
    if (!project) {
        // The user's choice, not a failure: the drawing stays unmanaged.
        std::printf("No project was chosen for the drawing: it stays unmanaged, and the main road ends here.\n");
        return kStopped;
    }
    const CString projDBID = project->GetProjDBID();
    const CString dwgDBID = iface->GetDwgDBID();
    std::printf("The drawing joined project %s as drawing %s.\n", projDBID.GetString(), dwgDBID.GetString());
    TemplateReport(project, portal);

    // The first door gets pages of its own (chosen in the page selection), the next one too,
    // and the last joins the pages of the one before it.
    const BOOL newPage[] = {TRUE, TRUE, FALSE};
    for (size_t i = 0; i < drawing.Entities().size(); ++i) {
        CEntity* e = drawing.Entities()[i].get();
        const int n = iface->OnEntityAdd(e, newPage[i]);
        std::printf("Added %s: assigned in %d worksheet(s)%s\n", e->handle.GetString(), n,
                    newPage[i] ? "" : " (the pages of the door before it)");
    }
    std::printf("Before the save the project database holds:\n");
    Report(projDBID, dwgDBID);

    std::string why;
    if (!drawing.Save(why)) {
        std::fprintf(stderr, "The drawing %s could not be saved: %s\n", ForUser(kDrawing).c_str(), why.c_str());
        return 1;
    }
    iface->OnDwgSave(kDrawing);
    std::printf("Saved the drawing; the project %s.\n",
                project->IsSaved() ? "has no pending changes" : "still has pending changes");
    std::printf("After the save the project database holds:\n");
    Report(projDBID, dwgDBID);
    iface->OnDwgClose();
    iface.reset();
    std::printf("Closed the drawing; %d project(s) stay open.\n", static_cast<int>(ProjMgrGet()->Projects().GetSize()));
    return 0;
}

// Why a drawing did not attach: the drawing id it keeps, and whether the database has it.
std::string NotAttachedReason(SampleDrawing& drawing)
{
    CString id;
    if (!drawing.DataGet(kQrvDwgDBIDKey, id) || id.IsEmpty())
        return "it keeps no drawing id (it is not a managed drawing)";
    CQrvDwgInfo dwg;
    if (!ProjDBaseGet()->DwgGet(id, &dwg))
        return "it keeps the drawing id " + id.str() + ", which the project database " +
               vt::win32::PathForUser(ProjDBaseGet()->DBaseGet()->PathGet().str()) + " does not hold";
    return "it keeps the drawing id " + id.str() + ", whose project could not be opened";
}

// The assignments the database holds for entities that are not in the drawing, one a line.
std::string MissingEntities(CQrvInterfaceX& iface, const SampleDrawing& drawing)
{
    CQrvEntityAsnArray asns;
    ProjDBaseGet()->EntityAsnListGet(iface.GetDwgDBID(), asns);
    std::string lines;
    for (INT_PTR i = 0; i < asns.GetSize(); ++i)
        if (!drawing.Find(asns[i]->EntInstID))
            lines += "  " + asns[i]->EntInstID.str() + " -> worksheet " + asns[i]->SheetID.str() + " page " +
                     std::to_string(asns[i]->Page) + "\n";
    EntityAsnArrayFree(asns);
    return lines;
}

// Opens the drawing from its file and tells what the data manager finds.
int OpenAgain(bool secondRun)
{
    SampleDrawing drawing(kDrawing);
    std::string why;
    if (!drawing.Load(why)) {
        std::fprintf(stderr, "The drawing %s could not be read: %s\n", ForUser(kDrawing).c_str(), why.c_str());
        return 1;
    }
    CQrvInterfaceX iface(&drawing);
    if (!iface.OnDwgOpen(nullptr)) {
        std::fprintf(stderr, "The drawing %s did not attach to its project: %s.\n", ForUser(kDrawing).c_str(),
                     NotAttachedReason(drawing).c_str());
        return 1;
    }
    // A drawing cut short (or edited outside) lost entities the database still assigns.
    if (std::string missing = MissingEntities(iface, drawing); !missing.empty()) {
        std::fprintf(stderr,
                     "The drawing %s lacks entities that the project database still assigns (the drawing may have "
                     "been cut short or damaged):\n%s",
                     ForUser(kDrawing).c_str(), missing.c_str());
        iface.OnDwgClose();
        return 1;
    }
    CQrvProject* project = iface.GetProject();
    std::printf("%s %s: attached to project %s as drawing %s.\n", secondRun ? "Opened the kept drawing" : "Opened again",
                ForUser(kDrawing).c_str(), project->GetProjDBID().GetString(), iface.GetDwgDBID().GetString());
    PrintEntities(drawing);
    for (const auto& e : drawing.Entities())
        std::printf("  %s is %sassigned\n", e->handle.GetString(), iface.IsEntityAssigned(e->handle) ? "" : "not ");
    if (secondRun) {
        std::printf("The project database keeps:\n");
        Report(project->GetProjDBID(), iface.GetDwgDBID());
    }
    iface.OnDwgClose();
    return 0;
}

} // namespace

int PrepareMainRoad()
{
    CString error;
    if (!CreateFolderPath(kDrawingFolder, error)) {
        std::fprintf(stderr, "Cannot create the drawing folder %s: %s\n", ForUser(kDrawingFolder).c_str(),
                     error.GetString());
        return 1;
    }
    // A kept drawing that cannot be read stops the job before it writes anything.
    if (SampleDrawing::Exists(kDrawing)) {
        SampleDrawing kept(kDrawing);
        std::string why;
        if (!kept.Load(why)) {
            std::fprintf(stderr, "The drawing %s could not be read: %s\n", ForUser(kDrawing).c_str(), why.c_str());
            return 1;
        }
    }
    CString stored;
    if (!PrefsGet()->Read(kPrefEntMapFile, stored) || stored.IsEmpty()) {
        // The job's own mapping file, made without asking on a first run.
        CQrvEntMapFile made;
        if (!made.OpenPath(kMapFile, error)) {
            std::fprintf(stderr, "The entity-mapping file %s could not be made: %s\n", ForUser(kMapFile).c_str(),
                         error.GetString());
            return 1;
        }
        PrefsGet()->Write(kPrefEntMapFile, kMapFile);
        stored = kMapFile;
    }
    if (!EntMapFileGet()->IsOpen()) {
        // The settings name a file that is gone (a moved or deleted data folder) and the answer
        // to the questions was no, or the file is not a mapping file.
        CString now;
        PrefsGet()->Read(kPrefEntMapFile, now);
        std::fprintf(stderr, "The entity-mapping file %s could not be opened (its name is the setting %s).\n",
                     ForUser(now.IsEmpty() ? stored.GetString() : now.GetString()).c_str(), kPrefEntMapFile);
        EntMapFileFree();
        ProjMgrFree();
        return 1;
    }
    return 0;
}

void AbandonMainRoad()
{
    ProjMgrFree();
    EntMapFileFree();
}

int RunMainRoad()
{
    std::printf("Main road: a drawing, a project, doors assigned to pages, a save and a reopen.\n");
    StoreSampleMap();

    // One run at a time decides whether the drawing is new and makes it: a second run waits,
    // then opens the drawing the first one kept (and the drawing id it wrote).
    FolderLock lock;
    std::string why, drawingFolder;
    vt::win32::MapWindowsPath(kDrawingFolder, drawingFolder);
    if (!lock.Take(drawingFolder, [] {
            std::printf("Another run of the main job has the drawing folder; waiting for it.\n");
        }, why)) {
        std::fprintf(stderr, "The drawing folder %s could not be locked: %s\n", ForUser(kDrawingFolder).c_str(),
                     why.c_str());
        ProjMgrFree();
        EntMapFileFree();
        return 1;
    }
    // The road's portal writes its address into the shared settings, as the portal step does:
    // the data folder's lock is held while it runs, so that no other run's portal step or road
    // takes that address over (and reaches a portal after it stopped).
    FolderLock dataLock;
    std::string dataFolder;
    vt::win32::MapWindowsPath(kDataFolder, dataFolder);
    if (!dataLock.Take(dataFolder, [] {
            std::printf("Another run of the main job has the data folder; waiting for it.\n");
        }, why)) {
        std::fprintf(stderr, "The data folder %s could not be locked: %s\n", ForUser(kDataFolder).c_str(),
                     why.c_str());
        AbandonMainRoad();
        return 1;
    }
    // The data manager's start-up, as the plug-in's load runs it; then the portal it talks to.
    QrvStartup();
    LoopbackPortal portal;
    if (!portal.Start()) {
        ProjMgrFree();
        EntMapFileFree();
        return 1;
    }
    SampleDrawing drawing(kDrawing);
    const bool kept = drawing.Load(why);
    if (!kept && SampleDrawing::Exists(kDrawing)) {
        // A drawing that is there but cannot be read is reported and kept, never made over.
        std::fprintf(stderr, "The drawing %s could not be read: %s\n", ForUser(kDrawing).c_str(), why.c_str());
        ProjMgrFree();
        EntMapFileFree();
        return 1;
    }
    int rc = kept ? 0 : FirstRun(drawing, portal);
    if (rc == 0)
        rc = OpenAgain(kept);
    else if (rc == kStopped)
        rc = 0;
    ProjMgrFree();
    EntMapFileFree();
    return rc;
}

} // namespace vt::mainjob
