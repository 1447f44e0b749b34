// QrvStandIns.cpp: the headless stand-ins of the neighbouring subsystems (see the header).
#include "coordination/QrvStandIns.h"

#include "platform/win32/message.h"
#include "platform/win32/ui_backend.h"

#include <typeinfo>

namespace QrvStandIn {

ScriptState& Script()
{
    static ScriptState state;
    return state;
}

void ScriptState::Reset()
{
    log.clear();
    resourceModule = nullptr;
}

void Log(const std::string& line)
{
    Script().log.push_back(line);
}

INT_PTR StandInDialog::DoModal()
{
    vt::win32::ModalDialogRequest request;
    request.templateId = m_templateId;
    request.caption = m_caption.str();
    request.dialog = this;
    request.type = &typeid(*this);
    m_result = IDOK;
    if (vt::win32::CurrentUiBackend().modalDialog(request) == vt::win32::ModalDialogAnswer::Scripted)
        return m_result;
    // Nobody can answer a window that is not there: the dialog is dismissed.
    Dismissed();
    m_result = IDCANCEL;
    return m_result;
}

} // namespace QrvStandIn
