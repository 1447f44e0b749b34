// CRLogSetVal.h: the log of a project validation. The operations that fill it ask CanContinue
// before each unit of work; it keeps the validation dialog's window alive by pumping its
// messages, and answers 0 (logging "Validation aborted by user") once the run was stopped.
//
// PublishKept shows the log in the desktop's viewer from a file that stays until the process
// ends (the viewer opens it after the call returned): the files lie in one temporary folder of
// the process, removed with everything in it when the process ends.
#pragma once

#include "foundation/CRLogSet.h"

class CQrvDlgProjVal;

class CRLogSetVal : public CRLogSet {
public:
    explicit CRLogSetVal(CQrvDlgProjVal* dlg) : m_dlg(dlg) {}
    int CanContinue() override;
    // The file written and opened ("" when it could not be written: nothing is opened).
    CString PublishKept();

    CQrvDlgProjVal* m_dlg; // not owned; null: always goes on
};
