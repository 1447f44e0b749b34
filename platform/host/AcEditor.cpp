// AcEditor.cpp: the editor object and its reactor list.
#include "platform/host/AcEditor.h"

#include <algorithm>

VT_ARX_DEFINE_MEMBERS(AcEditor, AcRxObject, "", new AcEditor())

namespace {
bool g_vetoed = false; // the host's thread alone closes drawings
} // namespace

void AcEditorReactor::veto()
{
    g_vetoed = true;
}

bool AcEditor::vtTakeVeto()
{
    const bool vetoed = g_vetoed;
    g_vetoed = false;
    return vetoed;
}

void AcEditor::addReactor(AcEditorReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void AcEditor::removeReactor(AcEditorReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}
