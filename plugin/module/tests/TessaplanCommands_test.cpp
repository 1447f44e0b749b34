// TessaplanCommands_test.cpp: the plug-in's commands as the host knows them once the module of
// each edition is loaded: the 32 names in order, how they are looked up, what the commands
// with nothing to do print, and the commands gone again after unload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/AcEdCommandStack.h"
#include "plugin/module/tests/ModuleHost.h"

namespace {

using Names = std::vector<std::string>;

const Names kCommandNames = {
    "QRVReAssign",    "QRVabout",        "QRVSysSetup",  "QRVLumoOptions", "QRVTransfer",   "QRVWorksheetDlg",
    "QRVTest",        "QRVPost",         "QRVPostAll",   "QRVWORKSHEET",   "QRVSCHEDULE",   "QRVMAP",
    "QRVDUMP",        "QRVSNOOP",        "QRVPROJECT",   "QRVPORTAL",      "QRVTWINKLE",    "QRVShownopages",
    "QRVShowAssigned", "qrvDimLeader",   "qrvMtextOnly", "qrvAssignment",  "qrvTreeDrop",   "qrvHelp",
    "QRVBubble",      "qrvAddManually",  "NoteModified", "QRVDB",          "QRVUserAdd",    "QRVUserDel",
    "QRVUserMod",     "QRVSchedText"};
const int kNumbers[] = {19,    3,     6,     5,     8,     10,    9,  7,  32780, 32776, 32774,
                        32772, 32771, 32787, 32782, 32781, 32773, 32784, 32783, 11, 12, 13,
                        14,    16,    17,    18,    31,    20,    33,    34,    35,    21};

class TessaplanCommands : public vt::testing::ModuleHost {
protected:
    // The plug-in's commands in registration order (the add-on's group, or the plain
    // edition's groups named after their command).
    std::vector<AcEdCommand*> PluginCommands()
    {
        std::vector<AcEdCommand*> out;
        for (AcEdCommand* c : acedRegCmds->vtCommands())
            if (std::string(c->groupName()) == "TESSAPLAN" || std::string(c->groupName()) == c->globalName())
                out.push_back(c);
        return out;
    }
};

TEST_P(TessaplanCommands, RegistersTheThirtyTwoCommandsInOrderAndRemovesThemAtUnload)
{
    Load(GetParam().module);
    std::vector<AcEdCommand*> cmds = PluginCommands();
    ASSERT_EQ(cmds.size(), kCommandNames.size());
    for (size_t i = 0; i < cmds.size(); ++i) {
        SCOPED_TRACE(kCommandNames[i]);
        std::string name = kCommandNames[i];
        if (!GetParam().aec && name == "qrvAddManually")
            name = "QRVAddManually"; // the plain edition's spelling
        EXPECT_EQ(cmds[i]->globalName(), name);
        EXPECT_EQ(cmds[i]->localName(), name);
        EXPECT_EQ(cmds[i]->commandFlags(), ACRX_CMD_MODAL);
        if (GetParam().aec) {
            EXPECT_STREQ(cmds[i]->groupName(), "TESSAPLAN");
            EXPECT_EQ(cmds[i]->functionCode(), kNumbers[i]) << "the add-on's number, kept by its framework";
        } else {
            EXPECT_EQ(cmds[i]->groupName(), name);
            EXPECT_EQ(cmds[i]->functionCode(), -1);
            EXPECT_EQ(cmds[i]->resourceHandle(), nullptr);
        }
    }
    std::string said = Run("ARX U TESSAPLAN\n");
    EXPECT_EQ(said.find("left registrations"), std::string::npos) << said;
    EXPECT_TRUE(PluginCommands().empty());
}

TEST_P(TessaplanCommands, NamesAreFoundWithoutCaseAndAsGlobalNames)
{
    Load(GetParam().module);
    for (const char* typed : {"QRVReAssign\n", "qrvreassign\n", "_QRVREASSIGN\n"}) {
        SCOPED_TRACE(typed);
        std::string said = Run(typed);
        EXPECT_NE(said.find("\nThis method has not yet been implemented"), std::string::npos) << said;
        EXPECT_EQ(said.find("Unknown command"), std::string::npos) << said;
    }
}

TEST_P(TessaplanCommands, CommandsWithNothingToDoPrintNothing)
{
    Load(GetParam().module);
    for (const char* name : {"QRVTransfer", "QRVWorksheetDlg", "QRVUserDel", "QRVUserMod", "QRVSchedText"}) {
        SCOPED_TRACE(name);
        std::string said = Run(std::string(name) + "\n");
        // Only the host's own echo of the command line.
        EXPECT_EQ(said.find('\n', said.find(name)), said.size() - 1) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, TessaplanCommands, ::testing::ValuesIn(vt::testing::kEditions),
                         vt::testing::EditionName);

} // namespace
