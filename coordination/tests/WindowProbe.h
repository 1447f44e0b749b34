// WindowProbe.h: what the coordination tests see of the project's windows, which are real
// data-manager windows (template 516, headless): a panel put into a window's widget tree that
// records the application visitors reaching it and answers the close check as a page editor
// with unsaved edits would, the window's title, and the user closing it by its close box.
#pragma once

#include <string>
#include <vector>

#include "ui/CQrvDlgAdv.h"
#include "ui/CRGuiAskSave.h"
#include "ui/CRGuiVisitorQrv.h"
#include "ui/CRGuiVisitorQrvAskSave.h"
#include "ui/CRGuiVisitorQrvMenuReload.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "ui/CRGuiVisitorQrvPageDlt.h"
#include "ui/CRGuiVisitorQrvPageUnDlt.h"
#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/message.h"
#include "platform/win32/window.h"

namespace vt::testing {

// The kind of an application visitor: "PageAdd", "PageChg", "PageDlt", "PageUnDlt",
// "MenuReload", "AskSave" or "?".
inline std::string VisitorKind(CRGuiVisitor* v)
{
    if (dynamic_cast<CRGuiVisitorQrvPageAdd*>(v))
        return "PageAdd";
    if (dynamic_cast<CRGuiVisitorQrvPageChg*>(v))
        return "PageChg";
    if (dynamic_cast<CRGuiVisitorQrvPageDlt*>(v))
        return "PageDlt";
    if (dynamic_cast<CRGuiVisitorQrvPageUnDlt*>(v))
        return "PageUnDlt";
    if (dynamic_cast<CRGuiVisitorQrvMenuReload*>(v))
        return "MenuReload";
    if (dynamic_cast<CRGuiVisitorQrvAskSave*>(v))
        return "AskSave";
    return "?";
}

// A page-editor-like panel: it is visited as one and answers the close check from `answer`.
class ProbePanel : public CRGuiCont, public CRGuiAskSave {
public:
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    void Accept(CRGuiVisitor* v) override
    {
        const std::string kind = VisitorKind(v);
        if (kind != "AskSave")
            visits.push_back(kind);
        QrvAccept(v, this, &CRGuiVisitorQrv::VisitContProp);
    }
    BOOL AskSave() override
    {
        ++asked;
        return answer;
    }
    std::vector<std::string> visits; // the notices, in order (close checks only counted)
    BOOL answer = TRUE;
    int asked = 0;
};

// The window's probe, put into its tree on first use.
inline ProbePanel* Probe(CQrvDlgAdv* wnd)
{
    CRGuiRoot* root = wnd->m_root;
    for (int i = 0; i < root->GetCount(); ++i) {
        if (auto* probe = dynamic_cast<ProbePanel*>(root->GetMem(i)->child))
            return probe;
    }
    auto* probe = new ProbePanel;
    root->Add(probe);
    return probe;
}

inline std::string Title(CWnd* wnd)
{
    CString text;
    wnd->GetWindowText(text);
    return text.str();
}

// The data-manager windows (CQrvDlgAdv) that exist now.
inline int LiveDataManagerWindows()
{
    int count = 0;
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (dynamic_cast<CQrvDlgAdv*>(CWnd::FromHandlePermanent(h)))
            ++count;
    }
    return count;
}

// The user closes the window by its close box.
inline void UserClose(CWnd* wnd)
{
    ::SendMessage(wnd->m_hWnd, WM_CLOSE, 0, 0);
}

} // namespace vt::testing
