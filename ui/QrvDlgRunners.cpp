// QrvDlgRunners.cpp: the catalogue client's runners over the real dialogs.
#include "ui/QrvDlgRunners.h"

#include "coordination/CQrvResourceGuard.h"
#include "portal/CQrvPortalSeams.h"
#include "ui/CQrvDlgProject.h"
#include "ui/CQrvDlgUser.h"

namespace {

class UserRunner : public CQrvDlgUserRunner {
public:
    INT_PTR RunUserDialog() override
    {
        CQrvResourceGuard guard(GetResourceModule()); // the template's module
        CQrvDlgUser dlg(nullptr);
        return dlg.DoModal();
    }
};

class ProjectRunner : public CQrvDlgProjectRunner {
public:
    INT_PTR RunProjectDialog(CQrvProjInfo& copy) override
    {
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgProject dlg(&copy, nullptr);
        return dlg.DoModal();
    }
};

} // namespace

void QrvDlgRunnersInstall()
{
    static UserRunner user;
    static ProjectRunner project;
    QrvDlgUserRunnerSet(&user);
    QrvDlgProjectRunnerSet(&project);
}
