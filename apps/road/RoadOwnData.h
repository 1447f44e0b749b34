// RoadOwnData.h: where the road's data-manager steps run. After the host steps the road takes
// the data manager through the loopback portal (RoadPortal.h) and tours its windows
// (RoadUi.h) in its own process. Those steps make a sample project, a project of the tour and a
// drawing of their own; they run on a data drive and settings of their own in the run folder
// (<run>/data-manager/home and registry), so that the project database the road's report
// describes holds only what the host made. Their dialogs are answered from the road's bundled
// scenario data-manager.scenario: its rules, and "set" lines for the fields of the data
// manager's own dialogs.
//
// Error contract: LoadOwnScenario answers false with a message naming the file (and the line
// for a rule it cannot read). OwnData::Enter answers "" or the reason, naming the folder or the
// file as the user knows it.
#pragma once

#include <string>
#include <vector>

#include "apps/DataManagerDialogs.h"
#include "platform/win32/ui_scenario.h"

namespace vt::road {

struct OwnScenario {
    std::string path; // absolute
    std::vector<win32::ScenarioRule> rules;
    std::vector<mainjob::DialogField> fields;
};

// The bundled scenario of the data-manager steps: <share>/road/data-manager.scenario.
std::string OwnScenarioPath(const std::string& share);
bool LoadOwnScenario(const std::string& path, OwnScenario& scenario, std::string& error);

// Answers the data manager's prompts from the scenario: the portal's progress dialogs (template
// 527) run to their own end; the data manager's own dialogs get the scenario's "set" fields
// before its button; everything else as the scenario says.
class OwnBackend : public win32::ScenarioUiBackend {
public:
    explicit OwnBackend(const OwnScenario& scenario);
    win32::ModalDialogAnswer modalDialog(const win32::ModalDialogRequest& request) override;

protected:
    // Called for a progress dialog before it is left to run.
    virtual void Progress(const win32::ModalDialogRequest&) {}
    // Called for a data-manager dialog whose fields were set from the scenario.
    virtual void Filled(const win32::ModalDialogRequest&) {}
    const OwnScenario& m_scenario;
};

// Makes `backend` the user-interface backend while it lives, then puts the earlier one back.
class BackendScope {
public:
    explicit BackendScope(win32::UiBackend* backend);
    ~BackendScope();
    BackendScope(const BackendScope&) = delete;
    BackendScope& operator=(const BackendScope&) = delete;

private:
    win32::UiBackend* m_previous;
};

// While it lives the process's settings and data drive are those of the data-manager steps;
// its end frees what the data manager holds open and gives the road its own back.
class OwnData {
public:
    explicit OwnData(const std::string& runFolder);
    ~OwnData();
    OwnData(const OwnData&) = delete;
    OwnData& operator=(const OwnData&) = delete;

    // Makes the folders (mode 0700), switches to them and opens the project database the
    // settings name (made on the first run: its file dialog is answered by the backend in
    // place, an OwnBackend's scenario). "" or the reason.
    std::string Enter();
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_home, m_registry; // the road's own values
    bool m_entered = false;
};

} // namespace vt::road
