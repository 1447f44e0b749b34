// CQrvSchedGenTst.h: the COM server's test schedule: the layout engine over a worksheet table
// with text measured as 5 units per byte and 10 units high; it draws nothing. The server
// installs GenerateTestSchedule as the project's schedule launcher: it asks "Generate test
// schedule?" under the server's resource handle and on Yes lays the table out.
#pragma once

#include "coordination/CQrvSchedGen.h"

class CQrvSchedGenTst : public CQrvSchedGen {
public:
    void MeasureText(const char* text, int& width, int& height) override;
    void DrawText(int, int, int, int, const char*) override {}
    void DrawLine(int, int, int, int) override {}
};

void GenerateTestSchedule(CQrvSchedTbl* table);
