// CRGuiVisitorQrvAskSave.cpp: the close check's answers.
#include "ui/CRGuiVisitorQrvAskSave.h"

#include "ui/CRGuiAskSave.h"
#include "widgets/CRGuiCont.h"

void CRGuiVisitorQrvAskSave::VisitContProp(CRGuiCont* w)
{
    if (auto* panel = dynamic_cast<CRGuiAskSave*>(w))
        Answer(panel->AskSave());
}

void CRGuiVisitorQrvAskSave::VisitContSched(CRGuiCont* w)
{
    if (auto* panel = dynamic_cast<CRGuiAskSave*>(w))
        Answer(panel->AskSave());
}

void CRGuiVisitorQrvAskSave::Answer(BOOL panelAnswer)
{
    if (panelAnswer)
        return;
    m_answer = 0;
    m_stop = TRUE;
}
