// CQrvPortalSeams.cpp: the installed dialog runners (user-interface thread only).
#include "portal/CQrvPortalSeams.h"

#include "foundation/CRTraceLog.h"
#include "platform/win32/ui.h"

#include <atomic>
#include <cstdio>

namespace {

// Plain pointers without a lock, unlike the atomic flag below; the caller keeps a runner alive
// until it is replaced or cleared with null.
CQrvDlgUserRunner* g_userRunner = nullptr;
CQrvDlgProjectRunner* g_projectRunner = nullptr;
std::atomic<bool> g_noUiSaid{false};

} // namespace

void QrvDlgUserRunnerSet(CQrvDlgUserRunner* runner)
{
    g_userRunner = runner;
}

void QrvDlgProjectRunnerSet(CQrvDlgProjectRunner* runner)
{
    g_projectRunner = runner;
}

INT_PTR QrvRunDlgUser()
{
    if (g_userRunner)
        return g_userRunner->RunUserDialog();
    // Traced on every such call, while the notice that follows appears once per process.
    CRTraceLog::Get()->Printf("QrvRunDlgUser: no user information dialog\n");
    QrvDlgRunnersMissing();
    return IDCANCEL;
}

INT_PTR QrvRunDlgProject(CQrvProjInfo& copy)
{
    if (g_projectRunner)
        return g_projectRunner->RunProjectDialog(copy);
    CRTraceLog::Get()->Printf("QrvRunDlgProject: no project dialog\n");
    QrvDlgRunnersMissing();
    return IDCANCEL;
}

void QrvDlgRunnersMissing()
{
    // exchange sets the flag and returns its old value in one step, so even with simultaneous
    // callers just one gets past this test and prints.
    if (g_noUiSaid.exchange(true))
        return;
    static const char text[] = "No user interface is installed in this program: its dialogs are cancelled.";
    CRTraceLog::Get()->Printf("%s\n", text);
    std::fprintf(stderr, "%s\n", text);
}
