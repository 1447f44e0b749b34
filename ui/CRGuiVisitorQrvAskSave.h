// CRGuiVisitorQrvAskSave.h: asks the page editor and the schedule panel of one window whether
// it may close (or change its selection). The answer is nonzero only when every panel asked
// agreed; the walk stops at the first refusal, so no later answer can overwrite a Cancel.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

class CRGuiVisitorQrvAskSave : public CRGuiVisitorQrv {
public:
    explicit CRGuiVisitorQrvAskSave(CRGui* source) : CRGuiVisitorQrv(source) {}

    void VisitContProp(CRGuiCont* w) override;
    void VisitContSched(CRGuiCont* w) override;
    // Records one panel's answer.
    void Answer(BOOL panelAnswer);

    BOOL m_answer = 1;
};
