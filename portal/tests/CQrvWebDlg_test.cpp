// CQrvWebDlg_test.cpp: the progress dialog from its template, run modally against the
// loopback portal: completion (also before the first paint), an error that turns Cancel into
// Close, Cancel during a slow reply, no queue, and the saved window placement.
#include "portal/CQrvWebDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"
#include "portal/tests/PortalDialogFixture.h"
#include "testing/Guard.h"

namespace {

using vt::testing::PumpUntil;

// The dialog with what it showed when it completed.
class ShowingWebDlg : public CQrvWebDlg {
public:
    using CQrvWebDlg::CQrvWebDlg;
    std::string shownAddress, shownStatus;
    int completions = 0;

protected:
    void OnComplete() override
    {
        ++completions;
        CString text;
        GetDlgItemText(IDC_WEBDLG_ADDRESS, text);
        shownAddress = text.str();
        GetDlgItemText(IDC_WEBDLG_STATUS, text);
        shownStatus = text.str();
        CQrvWebDlg::OnComplete();
    }
};

// A dialog that finds no queue.
class QueuelessWebDlg : public CQrvWebDlg {
public:
    using CQrvWebDlg::CQrvWebDlg;

protected:
    CQrvWebQue* GetQueue() override { return nullptr; }
};

// A node request that notes whether its completion still had a dialog to report to.
struct Seen {
    std::atomic<int> completions{0};
    std::atomic<bool> withDialog{false};
};
class WatchedNodeItem : public CQrvWebItemNodeProp {
public:
    WatchedNodeItem(Seen* seen, const char* node) : CQrvWebItemNodeProp(node, "ARCH"), m_seen(seen) {}
    int OnDnldCmplt(const char* reply, CStdioFile* file) override
    {
        m_seen->withDialog = m_dlg != nullptr;
        const int r = CQrvWebItemNodeProp::OnDnldCmplt(reply, file);
        ++m_seen->completions;
        return r;
    }

private:
    Seen* m_seen;
};

// A request that reports once more after its completion, while the worker still holds it: it
// waits until the dialog that queued it is being destroyed, then reports again.
struct LateReport {
    std::atomic<bool> dialogLeaving{false};
    std::atomic<bool> reportedLate{false};
};
class LateReportingItem : public CQrvWebItemActvSys {
public:
    explicit LateReportingItem(LateReport* late) : m_late(late) {}
    int OnDnldCmplt(const char* reply, CStdioFile* file) override
    {
        const int r = CQrvWebItemActvSys::OnDnldCmplt(reply, file);
        for (const auto until = vt::testing::GuardDeadline();
             !m_late->dialogLeaving.load() && std::chrono::steady_clock::now() < until;)
            Sleep(5);
        Sleep(50); // the dialog's destruction is under way by now
        ReportStatus(CQrvWebDlg::STATUS_PROGRESS, "late");
        m_late->reportedLate = true;
        return r;
    }

private:
    LateReport* m_late;
};
class LeavingWebDlg : public CQrvWebDlg {
public:
    LeavingWebDlg(LateReport* late, CQrvWebItem* item) : CQrvWebDlg(IDD_QRV_WEBDLG, item, nullptr), m_late(late) {}
    ~LeavingWebDlg() override { m_late->dialogLeaving = true; }

private:
    LateReport* m_late;
};

class WebDlg : public vt::testing::PortalDialogFixture {};

TEST_F(WebDlg, CompletionEndsWithOkAndShowsTheAddressWithThePasswordMasked)
{
    Discover();
    ui.dialog(IDD_QRV_WEBDLG, "Retrieving information from web site", [](const auto&) {});
    ShowingWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemNodeProp("N-DOORS", "ARCH"), nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.completions, 1);
    CQrvMem* node = dlg.TakeResultNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->id, "N-DOORS");
    node->DeleteDocument();
    EXPECT_NE(dlg.shownAddress.find("/portal/ARCH/fetch.do?format=xml&elt=sysnode&depth=1&idref=N%2DDOORS"),
              std::string::npos)
        << dlg.shownAddress;
    EXPECT_NE(dlg.shownAddress.find("password=***"), std::string::npos) << dlg.shownAddress;
    EXPECT_EQ(dlg.shownAddress.find("portal-secret"), std::string::npos) << dlg.shownAddress;
    EXPECT_EQ(dlg.shownStatus, "Complete");
    EXPECT_EQ(dlg.GetRequest(), 0);
}

TEST_F(WebDlg, CompletionBeforeTheFirstPaintStillEndsWithOk)
{
    ShowingWebDlg* seen = nullptr;
    ui.dialog(IDD_QRV_WEBDLG, "", [&](const vt::win32::ModalDialogRequest& r) {
        seen = static_cast<ShowingWebDlg*>(r.dialog);
        // The reply is in before the dialog's loop dispatches anything.
        EXPECT_TRUE(WaitFor([&] { return seen->GetStatusCode() == CQrvWebDlg::STATUS_COMPLETE; }));
    });
    ShowingWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemActvSys, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen, &dlg);
    delete dlg.TakeResultDoc();
}

TEST_F(WebDlg, AnErrorTurnsCancelIntoCloseAndCloseCancelsNothing)
{
    Discover();
    std::string button, status;
    long long pendingAtClose = -1;
    ui.dialogAs<CQrvWebDlg>(IDD_QRV_WEBDLG, "", [&](CQrvWebDlg& d) {
        EXPECT_TRUE(PumpUntil([&] { return ItemText(d, IDCANCEL) == "Close"; }));
        button = ItemText(d, IDCANCEL);
        status = ItemText(d, IDC_WEBDLG_STATUS);
        pendingAtClose = d.GetRequest();
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemNodeProp("N-NOWHERE", "ARCH"), nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(button, "Close");
    EXPECT_NE(status.find("N-NOWHERE"), std::string::npos) << status;
    EXPECT_EQ(dlg.GetStatusCode(), CQrvWebDlg::STATUS_ERROR);
    EXPECT_EQ(pendingAtClose, 0) << "the failed request was already forgotten";
    EXPECT_EQ(dlg.TakeResultNode(), nullptr);
}

TEST_F(WebDlg, CancelDuringASlowReplyEndsWithCancelAndTheLateResultIsFreed)
{
    Discover();
    const std::string fetch = "/portal/ARCH/fetch.do";
    const int arrived = server->Arrived(fetch);
    ASSERT_TRUE(server->Control("/_control/rule?path=" + fetch + "&action=hold"));
    Seen seen;
    ui.dialogAs<ShowingWebDlg>(IDD_QRV_WEBDLG, "", [&](ShowingWebDlg& d) {
        // The request is at the portal (the log-on went first), its reply held, when the user
        // cancels.
        EXPECT_TRUE(PumpUntil([&] { return d.GetStatusCode() == CQrvWebDlg::STATUS_PROGRESS; }));
        EXPECT_TRUE(PumpUntil([&] { return server->Arrived(fetch) > arrived; }));
        EXPECT_NE(d.GetRequest(), 0);
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    {
        ShowingWebDlg dlg(IDD_QRV_WEBDLG, new WatchedNodeItem(&seen, "N-DOORS"), nullptr);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.completions, 0);
    }
    ASSERT_TRUE(server->Release(fetch));
    // The reply still comes; the request no longer reports anywhere.
    ASSERT_EQ(Requests("GET /portal/ARCH/fetch.do", 1).size(), 1u);
    EXPECT_TRUE(WaitFor([&] { return seen.completions.load() > 0 || WebQueGet()->m_queue.GetSize() == 0; }));
    EXPECT_FALSE(seen.withDialog.load());
}

TEST_F(WebDlg, ARequestReportingAfterItsCompletionWaitsForNoDialogThatIsGone)
{
    // The dialog ends on the completion while the worker still holds the request; the request's
    // last report must not reach the destroyed dialog (the sanitizer build sees any use of it).
    LateReport late;
    ui.dialog(IDD_QRV_WEBDLG, "", [](const auto&) {});
    auto* dlg = new LeavingWebDlg(&late, new LateReportingItem(&late));
    EXPECT_EQ(dlg->DoModal(), IDOK);
    delete dlg->TakeResultDoc();
    delete dlg;
    EXPECT_TRUE(late.reportedLate.load()) << "the destruction waited for the worker to let go";
}

TEST_F(WebDlg, WithoutAQueueTheDialogSaysSoAndWaitsToBeClosed)
{
    std::string status, button;
    ui.dialogAs<QueuelessWebDlg>(IDD_QRV_WEBDLG, "", [&](QueuelessWebDlg& d) {
        EXPECT_TRUE(PumpUntil([&] { return ItemText(d, IDCANCEL) == "Close"; }));
        status = ItemText(d, IDC_WEBDLG_STATUS);
        button = ItemText(d, IDCANCEL);
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    QueuelessWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemActvSys, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(status, "ERROR: WebQue unavailable");
    EXPECT_EQ(button, "Close");
    EXPECT_TRUE(server->Log().empty());
}

TEST_F(WebDlg, ReopensWhereItWasLastMovedOrSized)
{
    WINDOWPLACEMENT stored{};
    stored.length = sizeof stored;
    stored.showCmd = SW_SHOWNORMAL;
    stored.rcNormalPosition = RECT{120, 90, 620, 290};
    CString text;
    FormatWindowPlacement(stored, text);
    PrefsGet()->Write(kPrefDlgWebPos, text);

    RECT opened{}, resized{}, client{}, address{};
    ui.dialogAs<QueuelessWebDlg>(IDD_QRV_WEBDLG, "", [&](QueuelessWebDlg& d) {
        d.GetWindowRect(&opened);
        d.GetClientRect(&client);
        d.GetDlgItem(IDC_WEBDLG_ADDRESS)->GetWindowRect(&address);
        d.ScreenToClient(&address);
        d.MoveWindow(200, 150, 640, 260);
        d.GetWindowRect(&resized);
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    QueuelessWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemActvSys, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(opened.left, 120);
    EXPECT_EQ(opened.top, 90);
    EXPECT_EQ(opened.right, 620);
    EXPECT_EQ(opened.bottom, 290);
    // The address field stretched with the restored width: its right margin is the
    // template's (7 dialog units), not the rest of a wider window.
    EXPECT_GT(address.right, client.right - 20) << address.right << " of " << client.right;

    WINDOWPLACEMENT saved{};
    ASSERT_TRUE(PrefsGet()->ReadWindowPlacement(kPrefDlgWebPos, saved));
    EXPECT_EQ(saved.rcNormalPosition.left, resized.left);
    EXPECT_EQ(saved.rcNormalPosition.top, resized.top);
    EXPECT_EQ(saved.rcNormalPosition.right, resized.right);
    EXPECT_EQ(saved.rcNormalPosition.bottom, resized.bottom);
}

} // namespace
