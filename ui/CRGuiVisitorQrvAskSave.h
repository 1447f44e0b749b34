// CRGuiVisitorQrvAskSave.h: asks the page editor and the schedule panel of one window whether
// it may close (or change its selection). The answer is nonzero only when every panel asked
// agreed; the walk stops at the first refusal, so no later answer can overwrite a Cancel.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

class CRGuiVisitorQrvAskSave : public CRGuiVisitorQrv {
public:
    // How the panels are asked: AskSave, AskSaveLeaving, or KeepUnasked (nothing asked; the
    // walk goes on past a panel that could not keep its edits, so that every other one does).
    enum How { kAsk, kLeaving, kUnasked };

    explicit CRGuiVisitorQrvAskSave(CRGui* source, How how = kAsk) : CRGuiVisitorQrv(source), m_how(how) {}

    void VisitContProp(CRGuiCont* w) override;
    void VisitContSched(CRGuiCont* w) override;
    // Records one panel's answer.
    void Answer(BOOL panelAnswer);

    BOOL m_answer = 1;
    How m_how;
};
