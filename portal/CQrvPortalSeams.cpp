// CQrvPortalSeams.cpp: the installed dialog runners (user-interface thread only).
#include "portal/CQrvPortalSeams.h"

#include "foundation/CRTraceLog.h"
#include "platform/win32/ui.h"

namespace {

CQrvDlgUserRunner* g_userRunner = nullptr;
CQrvDlgProjectRunner* g_projectRunner = nullptr;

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
    CRTraceLog::Get()->Printf("QrvRunDlgUser: no user information dialog\n");
    return IDCANCEL;
}

INT_PTR QrvRunDlgProject(CQrvProjInfo& copy)
{
    if (g_projectRunner)
        return g_projectRunner->RunProjectDialog(copy);
    CRTraceLog::Get()->Printf("QrvRunDlgProject: no project dialog\n");
    return IDCANCEL;
}
