// QrvStandInDlgs.h: headless stand-ins for the dialogs of the user interface that the side
// roads of the coordination layer run (manual assignment), in the manner of QrvStandIns.h:
// modal dialogs of their template id and caption that tests answer with UiScript::dialogAs;
// nobody answering ends them with IDCANCEL and no choice. Each is deleted when the real one
// lands.
#pragma once

#include "coordination/QrvStandIns.h"

class CQrvManAsn;

namespace QrvStandIn {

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
