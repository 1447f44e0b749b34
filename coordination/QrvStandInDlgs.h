// QrvStandInDlgs.h: headless stand-ins for the dialogs of the user interface that the side
// roads of the coordination layer run (a drawing missing at import, an external reference from
// another project, manual assignment), in the
// manner of QrvStandIns.h: modal dialogs of their template id and caption that tests answer
// with UiScript::dialogAs; nobody answering ends them with IDCANCEL and no choice. Each is
// deleted when the real one lands.
#pragma once

#include "coordination/QrvStandIns.h"

class CQrvManAsn;

namespace QrvStandIn {

// "Importing Project Drawing": the caller presets the option (0) and the missing file's path;
// after IDOK the option is 0 (browse for the file) or 1 (remove it from the project).
class CQrvDlgImpDwg : public StandInDialog {
public:
    explicit CQrvDlgImpDwg(void* parent = nullptr) : StandInDialog(535, "Importing Project Drawing") { (void)parent; }
    int m_option = 0;
    CString m_file;
};

// "XREF Drawing from Another Project": after IDOK the transfer choice (1: carry the pages
// over) and the combine flag (pages of the same name are combined).
class CQrvDlgXRef : public StandInDialog {
public:
    explicit CQrvDlgXRef(const char* project, void* parent = nullptr)
        : StandInDialog(537, "XREF Drawing from Another Project"), m_project(project ? project : "")
    {
        (void)parent;
    }
    CString m_project;
    int m_choice = -1;
    BOOL m_combine = FALSE;

protected:
    void Dismissed() override { m_choice = -1; }
};

// "Manual Entity Assignment" over a manual-assignment run: a test picks pages and the copy
// direction through the run and ends the dialog with IDOK ("assign") or IDCANCEL.
class CQrvDlgManAsn : public StandInDialog {
public:
    explicit CQrvDlgManAsn(CQrvManAsn* run, void* parent = nullptr)
        : StandInDialog(534, "Manual Entity Assignment"), m_run(run)
    {
        (void)parent;
    }
    CQrvManAsn* m_run;
};

} // namespace QrvStandIn
