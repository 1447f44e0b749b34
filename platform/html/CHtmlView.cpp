// CHtmlView.cpp: the view window: navigation (before-navigate, loading by address kind, the
// worker for http pages and their resources, error pages), the litehtml document, painting
// with a scroll bar of its own, the wheel and keys, link clicks, and text selected by a drag
// and copied with Ctrl+C.
#include "platform/html/CHtmlView.h"

#include "platform/html/HtmlPainter.h"
#include "platform/html/HtmlUrl.h"
#include "platform/inet/CInternetSession.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/display.h"
#include "platform/win32/error.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

using namespace vt::html;

namespace {

// Takes an address to a painted page inside a child window. A navigation gets a new generation
// number. A file is read when a posted message comes round; an http page is fetched by RunJob on a
// worker thread, which posts the same message, and OnLoaded drops a message whose number is no
// longer the latest. ShowPage then builds the document, and FinishOrFetch alternates fetch rounds
// and rebuilds until nothing is pending or the rounds run out. Worker and window thread share the
// Job; document, painter, scroll offset and selection are used by the window thread alone.
const UINT WM_HTML_LOADED = WM_APP + 0x3A0;
const int kBarWidth = 12;
const int kLineStep = 20;

// What a load brings back to the window: the page text, or the resources of a page.
struct Job {
    // Travels back as the WPARAM of WM_HTML_LOADED, so that the window can tell a late result from
    // the current one.
    int generation = 0;
    BOOL resources = FALSE; // a round of resources rather than the page
    std::string url;
    std::vector<std::string> urls; // resources to fetch
    // Results.
    BOOL ok = FALSE;
    // RunJob writes the results without taking the mutex. The window reads them after
    // WM_HTML_LOADED has arrived, and that is posted after the last write.
    std::string text;
    std::string error;
    std::map<std::string, std::string> fetched;
    std::mutex mutex;
    // Points at a local variable of RunJob, so it is set, cleared and used for Close only under
    // the mutex.
    CInternetSession* session = nullptr; // while fetching; closed to cancel
    BOOL cancelled = FALSE;
};

class Browser : public CHtmlBrowser {
public:
    void Release() override { delete this; }
};

// Reads one address into `out` and returns TRUE only for a complete reply of at most `cap` bytes.
// `error` must come in empty, because a text already there counts as a failure. On failure `out`
// may hold part of the reply.
BOOL Fetch(Job& job, CInternetSession& session, const std::string& url, size_t cap, std::string& out,
           std::string& error)
{
    session.SetMaxReplySize(cap);
    CInternetException ex;
    CStdioFile* file = session.OpenURL(url.c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD, nullptr, 0, &ex);
    if (!file) {
        error = "the page cannot be fetched (error " + std::to_string(::GetLastError()) + ")";
        return FALSE;
    }
    out.clear();
    char buffer[65536];
    UINT n;
    while ((n = file->Read(buffer, sizeof buffer)) > 0) {
        out.append(buffer, n);
        if (out.size() > cap) {
            error = "the reply is too large";
            break;
        }
    }
    // Close stands first in the condition so that it runs on each path before the delete, also
    // after an oversized reply. When it fails with no other error noted, the reply counts as cut
    // short.
    const BOOL ok = file->Close() && out.size() <= cap && error.empty();
    delete file;
    if (!ok && error.empty())
        error = "the reply was cut short";
    (void)job;
    return ok;
}

// Body of the worker thread. It holds its own share of the job, so the job outlives a cancel by
// the window, and it touches the window only by PostMessage, which may be called from another
// thread.
void RunJob(std::shared_ptr<Job> job, HWND window)
{
    CInternetSession session;
    {
        // A job can be dropped before its thread gets going; then nothing is fetched or posted.
        // Otherwise the session is made known under the same lock, so CancelJob either stops the
        // thread here or finds a session to close.
        std::lock_guard<std::mutex> lock(job->mutex);
        if (job->cancelled)
            return;
        job->session = &session;
    }
    if (!job->resources) {
        std::string text, error;
        job->ok = Fetch(*job, session, job->url, kMaxPageBytes, text, error);
        job->text = std::move(text);
        job->error = std::move(error);
    } else {
        for (const std::string& url : job->urls) {
            std::string data, error;
            // The job does not know which addresses are style sheets and which are pictures, so
            // the picture limit serves for both. GetResource applies the caller's own limit when
            // the bytes are used.
            const size_t cap = kMaxImageBytes;
            if (Fetch(*job, session, url, cap, data, error))
                job->fetched[url] = std::move(data);
            else
                job->fetched[url + "#failed"] = error;
        }
        // A round counts as done even when single addresses failed; those are reported under keys
        // ending in #failed.
        job->ok = TRUE;
    }
    // The session pointer is cleared before the local session goes away. Testing `cancelled` and
    // posting under one lock means that no message is sent once CancelJob has set the flag.
    std::lock_guard<std::mutex> lock(job->mutex);
    job->session = nullptr;
    if (!job->cancelled)
        ::PostMessage(window, WM_HTML_LOADED, static_cast<WPARAM>(job->generation), 0);
}

} // namespace

struct CHtmlView::Impl {
    CHtmlView* view;
    litehtml::context context;
    HtmlPainter painter;
    litehtml::document::ptr doc;
    std::vector<std::string> log;
    std::string location;       // the page shown
    std::string loading;        // the page being loaded
    std::string pageText;       // its text (kept for rebuilds with fetched resources)
    std::map<std::string, std::string> fetched;
    int generation = 0; // the latest navigation's number
    // Fetch rounds made for the current page; ShowPage resets it and FinishOrFetch limits it.
    int rounds = 0;
    // The navigations whose document completed, in order (only the current one can complete,
    // so a number below `generation` missing here never will).
    std::vector<int> completed;
    int scroll = 0;
    // Distance from the top of the scroll thumb to the point where it was grabbed. 0 is a valid
    // grab, so -1 stands for no drag.
    int dragGrab = -1;
    HtmlSelection selection;
    BOOL runsKnown = FALSE; // the selection holds the runs of the current layout
    BOOL selecting = FALSE; // the left button went down on the page and is still down
    BOOL dragged = FALSE;   // ... and the pointer has moved since
    TextMark anchor;
    std::shared_ptr<Job> job;
    std::vector<std::thread> threads;
    HDC measure = nullptr;

    // The painter gets pointers to the log, the fetched resources and the selection kept here, so
    // both sides see changes at once and this object has to stay where it is.
    explicit Impl(CHtmlView* v) : view(v)
    {
        context.load_master_stylesheet(kMasterCss);
        measure = ::CreateCompatibleDC(nullptr);
        painter.m_measureDC = measure;
        painter.m_log = &log;
        painter.m_fetched = &fetched;
        painter.m_selection = &selection;
    }
    // Cancelling comes first so that the joins do not wait for whole downloads. The document is
    // released while the painter is still alive, since litehtml hands its fonts back through it.
    ~Impl()
    {
        CancelJob();
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
        doc.reset();
        if (measure)
            ::DeleteDC(measure);
    }

    // Drops the pending load, if there is one. Closing the session makes a blocked fetch end
    // early, and the flag keeps the worker from posting.
    void CancelJob()
    {
        if (!job)
            return;
        std::lock_guard<std::mutex> lock(job->mutex);
        job->cancelled = TRUE;
        if (job->session)
            job->session->Close();
        job.reset();
    }

    void StartJob(std::shared_ptr<Job> j)
    {
        job = j;
        // Finished threads are joined as new ones start, so they do not pile up.
        for (auto it = threads.begin(); it != threads.end();) {
            // Only the oldest thread is joined, and only while more than 4 are kept: with 5 in the
            // list one is joined, 4 stay, and the new one makes 5 again. The join waits if that
            // thread is still running.
            if (it->joinable() && it == threads.begin() && threads.size() > 4) {
                it->join();
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
        threads.emplace_back(RunJob, j, view->m_hWnd);
    }

    // Gives 0 by 0 while there is no window; the callers turn that into a page width of 0, no
    // scroll bar and a layout 1 pixel wide.
    void ClientSize(int& cx, int& cy) const
    {
        RECT r{};
        if (view->m_hWnd)
            ::GetClientRect(view->m_hWnd, &r);
        cx = r.right;
        cy = r.bottom;
    }

    // The strip for the scroll bar is taken off even when the page fits, so the layout width does
    // not depend on the page height: a client width of 412 gives 400.
    int PageWidth() const
    {
        int cx, cy;
        ClientSize(cx, cy);
        return cx - kBarWidth > 0 ? cx - kBarWidth : 0;
    }

    // Makes the document anew from pageText, for a new page and again after each round of
    // resources. The painter's base address and page kind are set first, because litehtml asks for
    // sheets, pictures and fonts while the document is being created.
    void Build()
    {
        int cx, cy;
        ClientSize(cx, cy);
        painter.m_width = PageWidth();
        painter.m_height = cy;
        painter.m_baseUrl = loading;
        painter.m_webPage = ClassifyUrl(loading) == UrlKind::Http;
        painter.ResetBuild();
        // The recorded runs carry font handles of the old document, which go away with it, so they
        // are dropped before it is replaced.
        ForgetRuns();
        doc = litehtml::document::createFromUTF8(pageText.c_str(), &painter, &context);
        if (doc)
            doc->render(painter.m_width > 0 ? painter.m_width : 1);
        ClampScroll();
    }

    // A new layout: its text runs are collected again when needed; the selection goes.
    void ForgetRuns()
    {
        selection.Clear();
        runsKnown = FALSE;
        selecting = FALSE;
    }

    // Collects the text runs of the whole page (a draw that records instead of drawing).
    void KnowRuns()
    {
        if (runsKnown || !doc)
            return;
        selection.Clear();
        painter.m_recording = TRUE;
        painter.m_scroll = 0;
        // The clip covers the whole page, so that text outside the window is recorded too. With
        // the scroll at 0, the runs are kept in page coordinates.
        litehtml::position all(0, 0, painter.m_width > 0 ? painter.m_width : 1, doc->height() > 0 ? doc->height() : 1);
        doc->draw(0, 0, 0, &all);
        painter.m_recording = FALSE;
        runsKnown = TRUE;
    }

    // Finds the text position under a client point. The scroll offset is added because the runs
    // are kept in page coordinates.
    TextMark Hit(int x, int y)
    {
        KnowRuns();
        return selection.Hit(x, y + scroll, [this](const TextRun& run, size_t bytes) {
            return painter.MeasureRun(run, bytes);
        });
    }

    void CopySelection()
    {
        const std::string text = selection.SelectedText();
        // With nothing selected the clipboard keeps its contents.
        if (text.empty() || !::OpenClipboard(view->m_hWnd))
            return;
        ::EmptyClipboard();
        // SetClipboardData asks for movable memory, and CF_TEXT for a closing zero, hence the
        // extra byte.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        if (block) {
            char* bytes = static_cast<char*>(::GlobalLock(block));
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            ::GlobalUnlock(block);
            // Once SetClipboardData succeeds the system owns the block, so it is freed here only
            // on failure.
            if (!::SetClipboardData(CF_TEXT, block))
                ::GlobalFree(block);
        }
        ::CloseClipboard();
    }

    // Lays the same document out for a new window size, without parsing again. The text moves, so
    // the runs and the selection are dropped, and the offset is clamped to the new height.
    void Relayout()
    {
        if (!doc)
            return;
        int cx, cy;
        ClientSize(cx, cy);
        painter.m_width = PageWidth();
        painter.m_height = cy;
        ForgetRuns();
        doc->render(painter.m_width > 0 ? painter.m_width : 1);
        ClampScroll();
    }

    // A page 1000 high in a window 300 high can scroll by 700; a page that fits gives 0.
    int MaxScroll() const
    {
        int cx, cy;
        ClientSize(cx, cy);
        const int h = doc ? doc->height() : 0;
        return h - cy > 0 ? h - cy : 0;
    }

    void ClampScroll()
    {
        if (scroll > MaxScroll())
            scroll = MaxScroll();
        if (scroll < 0)
            scroll = 0;
    }

    void ScrollTo(int y)
    {
        const int old = scroll;
        scroll = y;
        ClampScroll();
        if (scroll != old && view->m_hWnd)
            ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    }

    // Starts a page from its text, for loaded, blank and error pages alike. Clearing m_failed
    // gives addresses that failed on the page before another try.
    void ShowPage(const std::string& text)
    {
        pageText = text;
        scroll = 0;
        rounds = 0;
        fetched.clear();
        painter.m_failed.clear();
        Build();
        location = loading;
        log.push_back("complete " + MaskUrl(location));
        view->OnNavigateComplete2(location.c_str());
        FinishOrFetch();
    }

    // The error page goes through ShowPage, so a failed navigation also reports
    // OnNavigateComplete2 and OnDocumentComplete and counts as completed. Address and reason are
    // escaped, as they become part of the HTML.
    void ShowError(const std::string& url, const std::string& reason)
    {
        log.push_back("error " + MaskUrl(url) + ": " + reason);
        std::string page = "<html><body><h3>This page cannot be shown</h3><p>" + EscapeHtml(MaskUrl(url)) +
                           "</p><p>" + EscapeHtml(reason) + "</p></body></html>";
        ShowPage(page);
    }

    // Fetches the resources the document still lacks (bounded rounds), or completes.
    void FinishOrFetch()
    {
        // An imported sheet is discovered only when the sheet naming it has arrived, so each
        // nesting level can take a round of its own; the extra round is for pictures named by the
        // deepest sheet. When the rounds are used up, the page completes with what it has.
        if (!painter.m_pending.empty() && rounds < kMaxImportDepth + 1) {
            ++rounds;
            auto j = std::make_shared<Job>();
            j->generation = generation;
            j->resources = TRUE;
            j->url = location;
            j->urls = painter.m_pending;
            StartJob(j);
            return;
        }
        // Numbers are added in rising order and without repeats, which the binary search in
        // WaitForDocument needs.
        if (completed.empty() || completed.back() != generation)
            completed.push_back(generation);
        log.push_back("document " + MaskUrl(location));
        if (view->m_hWnd)
            ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
        view->OnDocumentComplete(location.c_str());
    }

    void LoadFile()
    {
        std::string path, text, error;
        if (!FilePathOf(loading, path)) {
            ShowError(loading, "the path cannot be mapped");
            return;
        }
        if (!ReadFileCapped(path, kMaxPageBytes, text, error)) {
            ShowError(loading, error);
            return;
        }
        ShowPage(text);
    }

    // Runs on the window thread for each posted message and decides by `job` what has arrived: no
    // job means a file page, otherwise the page text or a round of resources.
    void OnLoaded(int gen)
    {
        if (gen != generation)
            return; // an older navigation
        if (!job) {
            // A file page: read now.
            LoadFile();
            return;
        }
        std::shared_ptr<Job> j = job;
        job.reset();
        if (!j->resources) {
            if (j->ok)
                ShowPage(j->text);
            else
                ShowError(j->url, j->error);
            return;
        }
        for (auto& [url, data] : j->fetched) {
            // Sorts failures from data by the end of the key: in "a.png#failed" the mark is at 5,
            // and 5 + 7 is the length 12, so "a.png" goes into m_failed.
            const size_t mark = url.rfind("#failed");
            if (mark != std::string::npos && mark + 7 == url.size())
                painter.m_failed.insert(url.substr(0, mark));
            else
                fetched[url] = data;
        }
        // An address that brought no data is marked as failed, so the rebuild below does not ask
        // for it again.
        for (const std::string& url : j->urls)
            if (!fetched.count(url))
                painter.m_failed.insert(url);
        Build();
        FinishOrFetch();
    }

    // The scroll bar: track and thumb in client coordinates; FALSE when the page fits.
    BOOL BarRects(RECT* track, RECT* thumb) const
    {
        int cx, cy;
        ClientSize(cx, cy);
        const int h = doc ? doc->height() : 0;
        if (h <= cy || cy <= 0)
            return FALSE;
        ::SetRect(track, cx - kBarWidth, 0, cx, cy);
        // The thumb takes the share of the track that the window takes of the page. With cy 400
        // and a page of 1600 it is 100 long; at scroll 600 of 1200 its top is 600 * 300 / 1200 =
        // 150. The long long keeps the products from overflowing.
        int len = static_cast<int>(static_cast<long long>(cy) * cy / h);
        if (len < 16)
            len = 16;
        const int max = MaxScroll();
        const int top = max > 0 ? static_cast<int>(static_cast<long long>(scroll) * (cy - len) / max) : 0;
        ::SetRect(thumb, cx - kBarWidth + 2, top, cx - 2, top + len);
        return TRUE;
    }
};

IMPLEMENT_DYNAMIC(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(WM_HTML_LOADED, &CHtmlView::OnLoaded)
END_MESSAGE_MAP()

CHtmlView::CHtmlView() : m(std::make_unique<Impl>(this)) {}

CHtmlView::~CHtmlView()
{
    // A window destroyed from here must not delete the object again (PostNcDestroy).
    m_deleting = TRUE;
    if (m_hWnd)
        DestroyWindow();
    if (m_pBrowserApp) {
        m_pBrowserApp->Release();
        m_pBrowserApp = nullptr;
    }
}

BOOL CHtmlView::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    // The window class is registered once, at the first call. A class that already exists under
    // this name counts as success.
    static const BOOL registered = [] {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "VtHtmlView";
        return ::RegisterClass(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered)
        return FALSE;
    return CWnd::Create("VtHtmlView", windowName, style, rect, parent, id);
}

int CHtmlView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_pBrowserApp = new Browser;
    return 0;
}

// Stops the load while the window still exists; the threads themselves are joined later, when Impl
// is destroyed.
void CHtmlView::OnDestroy()
{
    m->CancelJob();
    CWnd::OnDestroy();
}

// When the window goes first, the object is deleted here, so such a view has to come from new and
// must not be used afterwards.
void CHtmlView::PostNcDestroy()
{
    if (!m_deleting)
        delete this;
}

const std::vector<std::string>& CHtmlView::GetNavigationLog() const
{
    return m->log;
}

CString CHtmlView::GetLocationURL() const
{
    return m->location.c_str();
}

int CHtmlView::GetScrollOffset() const
{
    return m->scroll;
}

int CHtmlView::GetDocumentHeight() const
{
    return m->doc ? m->doc->height() : 0;
}

void CHtmlView::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCTSTR) {}
void CHtmlView::OnDocumentComplete(LPCTSTR) {}

void CHtmlView::Navigate2(LPCTSTR url, DWORD flags, LPCTSTR target, LPCTSTR headers, LPVOID, DWORD)
{
    const std::string u = url ? url : "";
    m->log.push_back("navigate " + MaskUrl(u));
    BOOL cancel = FALSE;
    CByteArray post;
    // The cancel flag is looked at before anything changes, so a cancelled navigation leaves the
    // page, a running load and the number as they were.
    OnBeforeNavigate2(u.c_str(), flags, target, post, headers, &cancel);
    if (cancel) {
        m->log.push_back("cancelled " + MaskUrl(u));
        return;
    }
    // A newer navigation drops an older pending one.
    m->CancelJob();
    ++m->generation;
    m->loading = u;
    switch (ClassifyUrl(u)) {
    case UrlKind::File:
        // Posting instead of reading here lets Navigate2 return before the file is opened. The
        // number lets a newer navigation overtake it.
        if (m_hWnd)
            ::PostMessage(m_hWnd, WM_HTML_LOADED, static_cast<WPARAM>(m->generation), 0);
        break;
    case UrlKind::Http: {
        auto j = std::make_shared<Job>();
        j->generation = m->generation;
        j->url = u;
        if (m_hWnd)
            m->StartJob(j);
        break;
    }
    case UrlKind::About:
        // Blank and error pages need no loading, so they are built and their notices sent before
        // Navigate2 returns.
        m->ShowPage("<html><body></body></html>");
        break;
    default:
        m->ShowError(u, u.empty() ? "no address" : "this kind of address is not supported");
        break;
    }
}

LRESULT CHtmlView::OnLoaded(WPARAM wParam, LPARAM)
{
    m->OnLoaded(static_cast<int>(wParam));
    return 0;
}

int CHtmlView::GetNavigation() const
{
    return m->generation;
}

BOOL CHtmlView::WaitForDocument(int navigation, DWORD ms)
{
    const auto done = [&] {
        return std::binary_search(m->completed.begin(), m->completed.end(), navigation);
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The state is looked at before each pump: a document that completed before the call
    // counts, and a navigation already replaced is not waited for.
    while (!done() && navigation == m->generation && navigation > 0 && std::chrono::steady_clock::now() < end) {
        if (vt::win32::test::PumpMessages() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Reports the background as erased, because OnPaint fills the whole client area itself; erasing as
// well would flicker.
BOOL CHtmlView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CHtmlView::OnPaint()
{
    CPaintDC dc(this);
    int cx, cy;
    m->ClientSize(cx, cy);
    RECT all = {0, 0, cx, cy};
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc.m_hDC, &all, white);
    ::DeleteObject(white);
    if (m->doc) {
        m->KnowRuns(); // the selection is found by the runs' places
        litehtml::position clip(0, 0, m->PageWidth(), cy);
        m->painter.m_drawDC = dc.m_hDC;
        // Set after KnowRuns, which leaves m_scroll at 0. draw_text adds it to turn client
        // positions into the page positions of the runs.
        m->painter.m_scroll = m->scroll;
        ::SaveDC(dc.m_hDC);
        ::IntersectClipRect(dc.m_hDC, 0, 0, m->PageWidth(), cy);
        m->doc->draw(reinterpret_cast<litehtml::uint_ptr>(dc.m_hDC), 0, -m->scroll, &clip);
        ::RestoreDC(dc.m_hDC, -1);
        m->painter.m_drawDC = nullptr;
    }
    RECT track, thumb;
    if (m->BarRects(&track, &thumb)) {
        HBRUSH face = ::CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
        HBRUSH knob = ::CreateSolidBrush(RGB(0xA0, 0xA0, 0xA0));
        ::FillRect(dc.m_hDC, &track, face);
        ::FillRect(dc.m_hDC, &thumb, knob);
        ::DeleteObject(face);
        ::DeleteObject(knob);
    }
}

void CHtmlView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m->Relayout();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

BOOL CHtmlView::OnMouseWheel(UINT, short delta, CPoint)
{
    // One wheel notch is 3 lines of 20 pixels: a delta of -240 is two notches down and adds 120 to
    // the offset.
    m->ScrollTo(m->scroll - delta / WHEEL_DELTA * 3 * kLineStep);
    return TRUE;
}

void CHtmlView::OnKeyDown(UINT vk, UINT, UINT)
{
    int cx, cy;
    m->ClientSize(cx, cy);
    switch (vk) {
    case VK_DOWN: m->ScrollTo(m->scroll + kLineStep); break;
    case VK_UP: m->ScrollTo(m->scroll - kLineStep); break;
    // A page step keeps one line of the old view in sight: a window 400 high moves by 380.
    case VK_NEXT: case VK_SPACE: m->ScrollTo(m->scroll + cy - kLineStep); break;
    case VK_PRIOR: m->ScrollTo(m->scroll - cy + kLineStep); break;
    case VK_HOME: m->ScrollTo(0); break;
    case VK_END: m->ScrollTo(m->MaxScroll()); break;
    case 'C':
    case VK_INSERT:
        if (::GetKeyState(VK_CONTROL) < 0)
            m->CopySelection();
        else
            Default();
        break;
    default: Default(); break;
    }
}

UINT CHtmlView::OnGetDlgCode()
{
    // In a dialog the arrow keys would otherwise move the focus between controls and not reach
    // OnKeyDown.
    return DLGC_WANTARROWS;
}

void CHtmlView::OnLButtonDown(UINT, CPoint p)
{
    ::SetFocus(m_hWnd);
    RECT track, thumb;
    if (m->BarRects(&track, &thumb) && p.x >= track.left) {
        const POINT pt = {p.x, p.y};
        if (::PtInRect(&thumb, pt)) {
            m->dragGrab = p.y - thumb.top;
            ::SetCapture(m_hWnd);
        } else {
            int cx, cy;
            m->ClientSize(cx, cy);
            // A press on the track beside the thumb moves by one window height towards the
            // pointer.
            m->ScrollTo(m->scroll + (p.y < thumb.top ? -cy : cy));
        }
        return;
    }
    if (m->doc) {
        // A press starts a selection (and forgets the one shown).
        if (!m->selection.Empty())
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        m->anchor = m->Hit(p.x, p.y);
        m->selection.Select(m->anchor, m->anchor);
        m->selecting = TRUE;
        m->dragged = FALSE;
        ::SetCapture(m_hWnd);
        litehtml::position::vector redraw;
        m->doc->on_lbutton_down(p.x, p.y + m->scroll, p.x, p.y, redraw);
    }
}

void CHtmlView::OnMouseMove(UINT, CPoint p)
{
    if (m->dragGrab >= 0) {
        RECT track, thumb;
        if (m->BarRects(&track, &thumb)) {
            const int len = thumb.bottom - thumb.top;
            // The reverse of BarRects: with a thumb of 100 in a track of 400, a thumb top at 150
            // gives 150 * 1200 / 300 = 600. ScrollTo clamps positions beyond the ends.
            const int room = (track.bottom - track.top) - len;
            if (room > 0)
                m->ScrollTo(static_cast<int>(static_cast<long long>(p.y - m->dragGrab) * m->MaxScroll() / room));
        }
        return;
    }
    if (m->selecting && m->doc) {
        // Dragging past the top or bottom scrolls the page a line.
        int cx, cy;
        m->ClientSize(cx, cy);
        if (p.y < 0)
            m->ScrollTo(m->scroll - kLineStep);
        else if (p.y >= cy)
            m->ScrollTo(m->scroll + kLineStep);
        // Looked up after the scroll above, so the selection reaches the text now under the
        // pointer.
        const TextMark focus = m->Hit(p.x, p.y);
        m->dragged = TRUE;
        m->selection.Select(m->anchor, focus);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    if (m->doc) {
        litehtml::position::vector redraw;
        if (m->doc->on_mouse_over(p.x, p.y + m->scroll, p.x, p.y, redraw))
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

void CHtmlView::OnLButtonUp(UINT, CPoint p)
{
    if (m->dragGrab >= 0) {
        m->dragGrab = -1;
        ::ReleaseCapture();
        return;
    }
    if (m->selecting) {
        m->selecting = FALSE;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
    if (!m->doc)
        return;
    // on_lbutton_up reports a clicked link through on_anchor_click, which only stores it. The
    // navigation follows once litehtml has returned, because Navigate2 can replace the document at
    // once.
    m->painter.m_clicked.clear();
    litehtml::position::vector redraw;
    m->doc->on_lbutton_up(p.x, p.y + m->scroll, p.x, p.y, redraw);
    const std::string target = m->painter.m_clicked;
    m->painter.m_clicked.clear();
    // A drag that selected text is no click on a link.
    if (target.empty() || target == m->location || (m->dragged && !m->selection.Empty()))
        return;
    if (!MayLoad(m->location, target)) {
        // A web page never navigates to a local file.
        m->log.push_back("refused " + MaskUrl(target));
        return;
    }
    Navigate2(target.c_str());
}

