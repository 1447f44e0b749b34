// CQrvUiSeam_test.cpp: a program that never installs the user interface: every dialog of the
// project and of the catalogue client is cancelled and no window is made, and the program says
// so once, in the trace and on standard error (a process of its own: the saying is once per
// process).
#include "coordination/CQrvUiSeam.h"

#include "datastore/CQrvProjInfo.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/ui.h"
#include "portal/CQrvPortalSeams.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kSaid[] = "No user interface is installed in this program: its dialogs are cancelled.";

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(NoUserInterface, EveryDialogIsCancelledAndTheProgramSaysSoOnce)
{
    CQrvUiSeam* previous = QrvUiSeamSet(nullptr);
    QrvDlgUserRunnerSet(nullptr);
    QrvDlgProjectRunnerSet(nullptr);
    vt::testing::TempDir dir;
    CRTraceLog::Get()->SetPath(dir.windows("trace.txt").c_str());

    ::testing::internal::CaptureStderr();
    int choice = -7, projectId = -7;
    EXPECT_EQ(IDCANCEL, QrvUi()->RunPrefs());
    EXPECT_EQ(IDCANCEL, QrvUi()->RunProjSel(nullptr, choice, projectId));
    EXPECT_EQ(-7, choice);
    EXPECT_EQ(nullptr, QrvUi()->CreatePanel(nullptr, 0));
    EXPECT_EQ(IDCANCEL, QrvRunDlgUser());
    CQrvProjInfo copy;
    EXPECT_EQ(IDCANCEL, QrvRunDlgProject(copy));
    EXPECT_EQ(IDCANCEL, QrvUi()->RunUser());
    const std::string err = ::testing::internal::GetCapturedStderr();
    CRTraceLog::Get()->SetPath("");

    EXPECT_EQ(1, Count(err, kSaid)) << err;
    const std::string trace = vt::testing::ReadFileBytes(dir.file("trace.txt"));
    EXPECT_EQ(1, Count(trace, kSaid)) << trace;
    QrvUiSeamSet(previous);
}

} // namespace
