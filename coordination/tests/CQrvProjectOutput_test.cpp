// CQrvProjectOutput_test.cpp: a worksheet's schedule handed to the schedule launcher, and the
// values handed to the host's specification editor. (The export file has its own tests.)
#include "coordination/CQrvProject.h"

#include <gtest/gtest.h>

#include "coordination/CQrvSchedLauncher.h"
#include "coordination/CQrvSchedTbl.h"
#include "coordination/CSpecInterfaceBase.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvProjInfo.h"

using namespace vt::testing;

namespace {

// The fixture adds nothing to CoordFixture; its own name groups these tests under ProjectOutput in
// the test report.
class ProjectOutput : public CoordFixture {};

// Stands in for the host's editor. It joins the six arguments with "|" in the order received, so
// that one string comparison checks the values and their positions together.
class RecordingSpecs : public CSpecInterfaceBase {
public:
    CString EditWorksheetSpecs(const char* menuText, const char* sheetID, const char* projDBID, const char* projName,
                               const char* projType, const char* extra) override
    {
        calls.push_back(std::string(menuText) + "|" + sheetID + "|" + projDBID + "|" + projName + "|" + projType +
                        "|" + extra);
        return CString("ignored");
    }
    std::vector<std::string> calls;
};

} // namespace

namespace {

std::vector<std::string> g_launched;

void RecordLaunch(CQrvSchedTbl* table)
{
    g_launched.push_back(table->GetTitle().str() + " " + std::to_string(table->GetColCount()) + " columns");
}

} // namespace

// The worksheet's table goes to the launcher installed; without one nothing happens.
TEST_F(ProjectOutput, GenerateScheduleHandsTheWorksheetToTheInstalledLauncher)
{
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    g_launched.clear();
    // SchedLauncherSet returns the launcher it replaces. Keeping that value lets the test put it
    // back at the end, so the process-wide setting does not leak into later tests.
    const SchedLauncher before = SchedLauncherSet(nullptr);
    p->GenerateSchedule("W1");
    EXPECT_TRUE(g_launched.empty());
    SchedLauncherSet(&RecordLaunch);
    p->GenerateSchedule("W1");
    // Exactly one entry is expected: the call made while no launcher was set must not have been
    // held back and replayed. The sheet has no columns yet, hence "Doors 0 columns".
    EXPECT_EQ((std::vector<std::string>{"Doors 0 columns"}), g_launched);
    EXPECT_EQ(SchedLauncherSet(before), &RecordLaunch);
}

TEST_F(ProjectOutput, EditLocalSpecsPassesTheProjectValues)
{
    CQrvProject* p = MakeProject("Tower", "T-1");
    CQrvProjInfo info = *p->GetProjInfo();
    info.ProjType = "Office";
    p->SetProjInfo(&info);
    CQrvMenuNode node;
    node.SheetID = "W1";

    p->EditLocalSpecs(&node, "Doors"); // no editor: nothing happens
    RecordingSpecs specs;
    // The project holds a plain pointer to this local object, so it is cleared before the test
    // ends and the object goes out of scope.
    p->m_specInterface = &specs;
    p->EditLocalSpecs(&node, "Doors");
    const std::string id = p->GetProjDBID().str();
    // The project id appears twice, as the third argument and again as the last one. "Office"
    // shows that the values come from the information just set, not from the defaults.
    EXPECT_EQ(std::vector<std::string>{"Doors|W1|" + id + "|Tower|Office|" + id}, specs.calls);
    p->m_specInterface = nullptr;
}
