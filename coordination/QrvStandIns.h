// QrvStandIns.h: headless stand-ins for what the coordination layer needs of the user
// interface that is not built yet: its dialogs. Each
// sits in the QrvStandIn namespace under the name of
// the class or operation it stands for and is deleted when the real one lands.
//
// Dialogs are offered to the user-interface layer as modal dialogs of their template id and
// caption (tests answer them with UiScript::dialogAs and set the public members); a dialog
// that no script answers ends with IDCANCEL and its option -1. Every other stand-in writes one
// line to Script().log and answers from Script(), which a test fills and Reset() empties.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"
#include "platform/win32/ui.h"

class CCadEntity;
class CQrvProject;

namespace QrvStandIn {

// What the stand-ins answer, and what they were asked.
struct ScriptState {
    std::vector<std::string> log;
    HINSTANCE resourceModule = nullptr; // GetResourceModule

    // Empties everything.
    void Reset();
};
ScriptState& Script();
void Log(const std::string& line);

// A modal dialog offered to the user-interface layer.
class StandInDialog {
public:
    StandInDialog(UINT templateId, const char* caption) : m_templateId(templateId), m_caption(caption) {}
    virtual ~StandInDialog() = default;
    StandInDialog(const StandInDialog&) = delete;
    StandInDialog& operator=(const StandInDialog&) = delete;
    // IDOK unless the script ended it otherwise; IDCANCEL when nothing answered it.
    INT_PTR DoModal();
    void EndDialog(int result) { m_result = result; }

    UINT m_templateId;
    CString m_caption;
    int m_result = IDOK;

protected:
    // What a dialog nobody answered leaves in its members.
    virtual void Dismissed() {}
};

// The entity-mapping dialog of the entity's mapping id.
class CQrvDlgEntMap : public StandInDialog {
public:
    CQrvDlgEntMap(CQrvProject* project, CCadEntity* entity, void* parent = nullptr)
        : StandInDialog(511, "Entity Mapping"), m_project(project), m_entity(entity)
    {
        (void)parent;
    }
    CQrvProject* m_project;
    CCadEntity* m_entity;
};

} // namespace QrvStandIn
