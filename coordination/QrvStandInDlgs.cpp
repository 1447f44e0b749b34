// QrvStandInDlgs.cpp: the schedule launcher's stand-in (the dialogs need no code of their own).
#include "coordination/QrvStandInDlgs.h"

#include "coordination/CQrvSchedTbl.h"

namespace QrvStandIn {

int CQrvDlgSchedGen::Run()
{
    Log(std::string("CQrvDlgSchedGen::Run ") + (m_table ? m_table->GetTitle().str() : std::string()));
    return 0;
}

} // namespace QrvStandIn
