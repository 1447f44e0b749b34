// CQrvDCvtBaseProj.cpp: the tables of the project database, in declaration order.
#include "datastore/CQrvDCvtBaseProj.h"

#include <cstdlib>

#include "datastore/CQrvDBase.h"

// Builds the unopened project database, with a table set that depends on the number read from the
// version text.
CQrvDBase* CQrvDCvtBaseProj::DBaseMake(const char* version)
{
    int n = std::atoi(version ? version : "");
    CQrvDBase* db = new CQrvDBase;
    db->VersionWantedSet(version);
    db->TblAdd("ProjAlloc", TRUE, 5, FALSE, 0, FALSE);
    db->TblAdd("Project", FALSE, 10, FALSE, 0, FALSE);
    db->TblAdd("Drawing", FALSE, 20, FALSE, 80, TRUE);
    db->TblAdd("MenuTree", FALSE, 30, FALSE, 90, TRUE);
    db->TblAdd("Sheet", FALSE, 20, FALSE, 90, TRUE);
    db->TblAdd("Page", FALSE, 30, FALSE, 0, FALSE);
    db->TblAdd("EntityAsn", FALSE, 50, TRUE, 30, TRUE);
    // Version "0001" reads as 1 and stops at seven tables; "0002" reads as 2 and adds SitePref.
    if (n >= 2)
        db->TblAdd("SitePref", FALSE, 50, FALSE, 0, FALSE);
    return db;
}
