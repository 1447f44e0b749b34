// QrvDBID.cpp: database id texts (see QrvDBID.h).
#include "datastore/QrvDBID.h"

// Splits ids at the first "-" only, so "P1-22-3" gives project "P1" and sub-id "22-3", which
// DBIDProjReplace joins to another project.
void DBIDProjGet(const char* id, CString& out)
{
    CString t(id);
    int dash = t.Find('-');
    out = dash < 0 ? t : t.Left(dash);
}

CString DBIDSubGet(const char* id)
{
    CString t(id);
    int dash = t.Find('-');
    return dash < 0 ? CString() : t.Mid(dash + 1);
}

void DBIDProjReplace(const char* id, const char* projId, CString& out)
{
    CString sub = DBIDSubGet(id);
    // The "-" is written even without a sub-id: "P1" moved to "P2" becomes "P2-".
    out.Format("%s%c%s", projId ? projId : "", '-', sub.GetString());
}
