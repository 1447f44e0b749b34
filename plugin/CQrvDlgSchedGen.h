// CQrvDlgSchedGen.h: the schedule launcher the open project runs for a worksheet: the schedule
// file dialog over the worksheet's table; after OK the generated drawing is made current (it is
// opened when no open document has that path). Installed as the project's schedule launcher
// by the application object.
#pragma once

class CQrvSchedTbl;

class CQrvDlgSchedGen {
public:
    explicit CQrvDlgSchedGen(CQrvSchedTbl* table) : m_table(table) {}
    virtual ~CQrvDlgSchedGen() = default;
    CQrvDlgSchedGen(const CQrvDlgSchedGen&) = delete;
    CQrvDlgSchedGen& operator=(const CQrvDlgSchedGen&) = delete;
    // Answers 0 in every case.
    virtual int Run();

    CQrvSchedTbl* m_table; // not owned

    // The launcher as the project's hook takes it.
    static void Launch(CQrvSchedTbl* table);
};
