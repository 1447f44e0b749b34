// CRGuiVisitorQrvAskSave.cpp: the close check's answers.
#include "ui/CRGuiVisitorQrvAskSave.h"

#include "ui/CRGuiAskSave.h"
#include "widgets/CRGuiCont.h"

namespace {
// Puts the close question to each visited panel that implements CRGuiAskSave, in the form m_how
// selects, and gathers the replies in m_answer.
BOOL Ask(CRGuiAskSave* panel, CRGuiVisitorQrvAskSave::How how)
{
    switch (how) {
    case CRGuiVisitorQrvAskSave::kLeaving: return panel->AskSaveLeaving();
    case CRGuiVisitorQrvAskSave::kUnasked: return panel->KeepUnasked();
    default: return panel->AskSave();
    }
}
} // namespace

void CRGuiVisitorQrvAskSave::VisitContProp(CRGuiCont* w)
{
    if (auto* panel = dynamic_cast<CRGuiAskSave*>(w))
        Answer(Ask(panel, m_how));
}

void CRGuiVisitorQrvAskSave::VisitContSched(CRGuiCont* w)
{
    if (auto* panel = dynamic_cast<CRGuiAskSave*>(w))
        Answer(Ask(panel, m_how));
}

void CRGuiVisitorQrvAskSave::Answer(BOOL panelAnswer)
{
    if (panelAnswer)
        return;
    // Nothing here sets the answer back to 1, so one refusal holds even when an unasked walk goes
    // on to panels that agree.
    m_answer = 0;
    if (m_how != kUnasked)
        m_stop = TRUE;
}
