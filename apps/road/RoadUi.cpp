// RoadUi.cpp: the road's user-interface step (see the header).
#include "apps/road/RoadUi.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "apps/SampleDrawing.h"
#include "apps/road/Road.h"
#include "apps/road/RoadOwnData.h"
#include "apps/road/RoadPortal.h"
#include "apps/uitour/UiTour.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "datastore/CQrvEntMapFile.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CQrvDlgDivTree.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/CRGuiImgStore.h"

#include "platform/win32/install_layout.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui_backend.h"
#include "platform/win32/ui_scenario.h"

namespace vt::road {

namespace {

// Plays a user's session with the data manager and gathers what went wrong. UiStep sets up the
// data folder, the dialog backend and a portal, opens a sample drawing with one door and lets the
// tour work on it. Modal dialogs raised meanwhile reach TourBackend, which gives three kinds to
// the tour and leaves the rest to OwnBackend, taking pictures through the Progress and Filled
// hooks. The tour and the pictures live outside the inner block, because the backend refers to
// them and their errors are collected after the portal has stopped.
const char kDrawing[] = "C:\\Vellumtide\\Drawings\\UI tour.dwg";

// The step's answers: the scenario's, each data-manager dialog pictured once its fields are set
// (before its button's click is handled), the portal's progress dialogs pictured and left to
// run; the project list, the mapping dialog and the division tree handed to the tour.
class TourBackend : public OwnBackend {
public:
    TourBackend(const OwnScenario& scenario, uitour::Tour& tour, uitour::Pictures& pictures)
        : OwnBackend(scenario), m_tour(tour), m_pictures(pictures)
    {
    }
    win32::ModalDialogAnswer modalDialog(const win32::ModalDialogRequest& request) override
    {
        // Comparing typeid matches the exact class and not classes derived from it, and the
        // static_cast relies on that test. A CQrvDlgAdv with another caption is left to the
        // scenario's answers.
        if (request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgAdv) &&
            request.caption.find("QRV Project List") != std::string::npos) {
            std::printf("dialog: \"%s\" -> driven by the tour\n", request.caption.c_str());
            m_tour.ProjectList(*static_cast<CQrvDlgAdv*>(request.dialog));
            return win32::ModalDialogAnswer::Scripted;
        }
        if (request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgEntMap)) {
            std::printf("dialog: \"%s\" -> driven by the tour\n", request.caption.c_str());
            m_tour.MappingDialog(*static_cast<CQrvDlgEntMap*>(request.dialog));
            return win32::ModalDialogAnswer::Scripted;
        }
        if (request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgDivTree)) {
            std::printf("dialog: \"%s\" -> driven by the tour\n", request.caption.c_str());
            m_tour.DivisionTree(*static_cast<CQrvDlgDivTree*>(request.dialog));
            return win32::ModalDialogAnswer::Scripted;
        }
        return OwnBackend::modalDialog(request);
    }

protected:
    void Progress(const win32::ModalDialogRequest& request) override { m_pictures.Take(request.window, "progress"); }
    void Filled(const win32::ModalDialogRequest& request) override { m_pictures.Take(request.window, Slug(request.caption)); }

private:
    // "Project Information" -> "project-information".
    static std::string Slug(const std::string& caption)
    {
        // A run of other characters becomes a single hyphen, and none is put in front: "Save:
        // As..." gives "save-as".
        std::string out;
        for (char c : caption) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char outside ASCII can have.
            if (std::isalnum(static_cast<unsigned char>(c)))
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (!out.empty() && out.back() != '-')
                out += '-';
        }
        // A caption that ends in punctuation leaves a hyphen at the end, which is removed here.
        while (!out.empty() && out.back() == '-')
            out.pop_back();
        // A caption without a letter or digit would give an empty picture name, so a fixed word
        // stands in.
        return out.empty() ? "dialog" : out;
    }

    // References only: UiStep declares both objects before the backend, so they outlive it.
    uitour::Tour& m_tour;
    uitour::Pictures& m_pictures;
};

} // namespace

std::string UiStep(const std::string& runFolder, const OwnScenario& scenario, const std::string& pngFolder)
{
    std::printf("UI: the data manager's windows and dialogs, driven as a user works them; answers from %s, pictures "
                "into %s\n",
                scenario.path.c_str(), pngFolder.c_str());
    // The picture folder is prepared before anything is started, so a failure here leaves nothing
    // to undo.
    if (std::string why = PrivateFolder(pngFolder); !why.empty())
        return why;
    std::string failed;
    uitour::Pictures pictures(pngFolder, [](const std::string& path) { std::printf("UI picture: %s\n", path.c_str()); });
    uitour::Tour tour(pictures, [](const std::string& line) { std::printf("UI: %s\n", line.c_str()); });
    {
        // These objects are torn down in reverse order at the end of the block: the portal stops
        // while the backend is still in place, and the data folder object goes last. An early
        // return from the block gives only its own reason.
        OwnData data(runFolder);
        TourBackend backend(scenario, tour, pictures);
        BackendScope scope(&backend);
        if (std::string why = data.Enter(); !why.empty())
            return why;
        LoopbackPortal portal;
        if (std::string why = portal.Start(true); !why.empty())
            return why;
        mainjob::SampleDrawing drawing(kDrawing);
        // The drawing's door, of the sample doors' map id.
        CEntity* door = drawing.AddEntity("D-201", "DOOR");
        door->SetPropValue("MARK", "D07");
        door->SetPropValue("FINISH", "oak");
        CQrvInterfaceX iface(&drawing);
        iface.OnDwgOpen(nullptr);
        // Each step needs the one before: the drawing is bound only if the project list opened,
        // and mapping and worksheets are tried only with a bound drawing.
        if (tour.OpenProjectList() && tour.BindDrawing(iface)) {
            tour.EntityMapping(iface.GetProject(), *door);
            tour.Worksheets(iface);
        }
        // Reached whether or not the steps held, so the opened drawing is closed before the
        // interface and the drawing are destroyed.
        iface.OnDwgClose();
    }
    // Prints each reason and joins it to the others with a semicolon, so two reasons a and b come
    // back as "a; b".
    auto add = [&](const std::string& why) {
        std::fprintf(stderr, "UI: %s\n", why.c_str());
        failed += (failed.empty() ? "" : "; ") + why;
    };
    for (const std::string& error : tour.Errors())
        add(error);
    for (const std::string& failure : pictures.Failures())
        add("picture: " + failure);
    // A picture taken without a reported failure can still be blank or missing, so the whole set
    // is checked once the session is over.
    for (const std::string& bad : uitour::BlankOrMissing(pictures.Taken()))
        add("picture: " + bad);
    if (failed.empty())
        std::printf("UI: every step held; %d pictures in %s, none blank.\n", static_cast<int>(pictures.Taken().size()),
                    pngFolder.c_str());
    return failed;
}

} // namespace vt::road
