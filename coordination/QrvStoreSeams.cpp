// QrvStoreSeams.cpp: the project hooks of the records, and their installation with the
// catalogue client's reader.
#include "coordination/QrvStoreSeams.h"

#include "coordination/CQrvInterface.h"
#include "coordination/CQrvProjMgr.h"
#include "datastore/CQrvStoreSeams.h"
#include "portal/CQrvPortalSeams.h"

namespace {

class ProjHooks : public CQrvProjSeam {
public:
    void ProjMgrMake() override { ProjMgrGet(); }
    CString EntityDwgDBID(CCadEntity* entity) override { return ::EntityDwgDBID(entity); }
};

} // namespace

void QrvStoreSeamsInstall()
{
    static ProjHooks hooks;
    QrvMemSeamInstall();
    QrvProjSeamSet(&hooks);
}
