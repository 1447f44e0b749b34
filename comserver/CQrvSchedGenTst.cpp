// CQrvSchedGenTst.cpp: the COM server's test schedule (see CQrvSchedGenTst.h).
#include "comserver/CQrvSchedGenTst.h"

#include <cstring>

#include "comserver/CFactory.h"
#include "coordination/CQrvResourceGuard.h"
#include "platform/win32/ui.h"
#include "portal/CQrvWebQue.h"

// Runs the schedule layout with fixed text sizes, so no device is needed: "Width" measures 25 by
// 10 and a null text 0 by 10. The user is asked first, and only Yes starts the layout.
void CQrvSchedGenTst::MeasureText(const char* text, int& width, int& height)
{
    width = 5 * static_cast<int>(text ? std::strlen(text) : 0);
    height = 10;
}

void GenerateTestSchedule(CQrvSchedTbl* table)
{
    WebQueGet();
    CQrvResourceGuard guard(GetResourceHandle());
    if (AfxMessageBox("Generate test schedule?", MB_YESNO) != IDYES)
        return;
    CQrvSchedGenTst writer;
    writer.SetTable(table);
    writer.Generate();
}
