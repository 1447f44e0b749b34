// CQrvInterfaceXSaveAs.cpp: a drawing saved under a new name whose information is to be in
// both files. Within the project, the previous file receives a new drawing id with copies of
// the drawing's pages, and the open drawing keeps its id and its pending changes, which are
// written now. Into another project, the open drawing (the new file) takes the copies under a
// new id in the chosen project, its pending changes follow the copies, and the previous file
// keeps the old id with what was saved before.
#include "coordination/CQrvInterfaceX.h"

#include "coordination/CCadFactory.h"
#include "coordination/CQrvDwgCopyPlan.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvTrx.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "foundation/CRTraceLog.h"

BOOL CQrvInterfaceX::SaveAsCopy(const char* path, BOOL otherProject)
{
    CQrvProject* project = m_project;
    if (!project)
        return TRUE;
    const CString saved(path ? path : "");
    CQrvTrxMgr* trx = project->GetTrxMgr();

    if (otherProject) {
        CQrvProject* target = ProjMgrGet()->SelectProjectForCopy(project);
        if (!target)
            return TRUE; // no project chosen: the drawing stays as it was
        CQrvDwgCopyPlan plan;
        plan.m_targetProject = target;
        plan.Build(project->GetProjDBID(), target->GetProjDBID(), m_dwgDBID);
        plan.Apply(saved);
        if (plan.m_newDwgDBID.IsEmpty()) {
            CRTraceLog::Get()->Printf("CQrvInterfaceX::SaveAsCopy - no copy into project \"%s\"\n",
                                      target->GetProjDBID().GetString());
            return TRUE;
        }
        trx->OnDwgSaveAs(&plan);
        project->OnDwgOff(this);
        project->CloseAllAndUnload();
        project->RemoveInterface(this);
        project->CloseAllAndUnload();
        SetDwgDBID(plan.m_newDwgDBID);
        m_dwgPath = saved;
        m_project = target;
        target->OnDwgOff(this);
        target->CloseAllAndUnload();
        target->AddInterface(this);
        return TRUE;
    }

    CQrvDwgCopyPlan plan;
    plan.Build(project->GetProjDBID(), project->GetProjDBID(), m_dwgDBID);
    plan.Apply(m_dwgPath);
    if (!plan.m_newDwgDBID.IsEmpty()) {
        if (CCadFactory* old = OpenCadFactory(m_dwgPath)) {
            old->DataSet(kQrvDwgDBIDKey, plan.m_newDwgDBID);
            delete old; // stores the previous file
        }
    }
    BOOL written = trx->OnDwgSave(m_dwgDBID);
    m_dwgPath = saved;
    CQrvDwgInfo dwg;
    dwg.DwgDBID = m_dwgDBID;
    dwg.Pathname = m_dwgPath;
    if (!ProjDBaseGet()->DwgPut(&dwg))
        written = FALSE;
    project->CloseAllAndUnload();
    return written;
}
