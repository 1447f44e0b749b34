// PlansmithProgramKeynotes_test.cpp: the keynote dialog of the plansmith program, run as a user
// runs it with the data manager (the real Tessacom library), when the portal cannot be reached:
// the portal is asked once for the dialog's whole tree, not once per keynote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "keynotes/tests/KeynoteTreeFixtures.h"
#include "platform/com/ServerRegistration.h"
#include "platform/win32/resources.h"
#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "tray/tests/TrayFixture.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class PlansmithProgramKeynotes : public vt::tray_testing::TrayTest {};

TEST_F(PlansmithProgramKeynotes, APortalThatCannotBeReachedIsAskedOncePerDialog)
{
    // 600 keynotes under one division and section.
    std::vector<vt::testing::KeynoteRow> rows{{"08", "08 00 00", true, false, "OPENINGS"},
                                              {"08", "08 71 00", false, true, "DOOR HARDWARE"}};
    std::vector<std::string> keys, titles;
    for (int i = 0; i < 600; ++i) {
        keys.push_back("08 71 00.B" + std::to_string(1000 + i));
        titles.push_back("Hardware item " + std::to_string(i));
    }
    for (size_t i = 0; i < keys.size(); ++i)
        rows.push_back({"08", keys[i].c_str(), false, false, titles[i].c_str()});
    vt::testing::SetKeynoteDatabase(vt::testing::WriteKeynoteFile(dir, "Office.mdb", rows));

    // The user and the portal's address are known; nothing answers at that address. The
    // settings' names come from the plug-in's resources, as in the programs.
    std::string error;
    HINSTANCE pluginResources = vt::win32::LoadResourceModuleFile(VT_TESSAPLAN_RC, &error);
    ASSERT_NE(pluginResources, nullptr) << error;
    HINSTANCE before = AfxGetResourceHandle();
    AfxSetResourceHandle(pluginResources);
    PrefsGet()->Write(kPrefUserMasterURL, "http://127.0.0.1:1/qrvonline/");
    PrefsGet()->Write(kPrefUserID, "ann");
    UserPswdStore("ann-secret");
    PrefsGet()->Write(kPrefPortalUser, "qrv-portal");
    PortalPswdSet("portal-secret");
    PrefsFree();
    AfxSetResourceHandle(before);
    FreeResourceModule(pluginResources);
    ASSERT_EQ(S_OK, vt::com::RunServerRegistration(VT_TESSACOM, false));

    const std::string scenario = dir.file("keynotes.scenario"), script = dir.file("keynotes.script");
    std::ofstream(scenario) << "file dialog \"Open/Create an entity mapping file\" -> cancel\n"
                               "dialog \"Retrieving information from web site\" -> wait\n";
    std::ofstream(script) << "menu \"Qrv KeyNotes\"\n";
    int out = -1;
    const int pid = vt::testing::SpawnChild({VT_PLANSMITH_PROGRAM, "--scenario", scenario, "--script", script}, {},
                                            nullptr, &out, nullptr, true);
    ASSERT_GT(pid, 0);
    const std::string said = vt::testing::ReadAll(out);
    ::close(out);
    EXPECT_EQ(vt::testing::WaitChild(pid, vt::testing::GuardSeconds()), 0) << said.substr(0, 4000);
    EXPECT_NE(said.find("script: \"Qrv KeyNotes\" chosen in the icon's menu"), std::string::npos) << said.substr(0, 4000);
    EXPECT_EQ(Occurrences(said, "dialog \"Retrieving information from web site\""), 1u) << said.substr(0, 4000);
}

} // namespace
