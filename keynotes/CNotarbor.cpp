// CNotarbor.cpp: Notarbor's keynote window and the filling of its tree.
#include "keynotes/CNotarbor.h"

#include <strings.h>
#include <sys/stat.h>

#include "keynotes/CKeynoteDb.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/aced.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileFind.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"
#include "plugin/CRegVal.h"

NotarborMappingTestFn g_pfnNotarborMappingTest = nullptr;
NotarborDragDataFn g_pfnNotarborDragData = nullptr;

namespace {

// The size and modification time of a file named by its Windows path; false when it cannot be
// found.
bool StatFile(const CString& path, long long& size, timespec& time)
{
    std::string posix;
    struct stat st {};
    if (!vt::win32::MapWindowsPath(static_cast<const char*>(path), posix) || ::stat(posix.c_str(), &st) != 0)
        return false;
    size = static_cast<long long>(st.st_size);
    time = st.st_mtim;
    return true;
}

// The tree's click notice goes to the plug-in's drag data when it is bound.
void TellDragData(const char* description, const char* key, int kind)
{
    if (g_pfnNotarborDragData) g_pfnNotarborDragData(description, key, kind);
}

const UINT kBitmaps[] = {16, 18, 19, 20, 21};

} // namespace

BEGIN_MESSAGE_MAP(CNotarbor, CQRVDockingWindow)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CNotarbor::CNotarbor() : m_tree(CMyTreeCtrl::Variant::Notarbor)
{
    m_tree.SetDragDataFunction(&TellDragData);
}

CNotarbor::~CNotarbor()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

void CNotarbor::DoDataExchange(CDataExchange* pDX)
{
    CQRVDockingWindow::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KEYNOTE_TREE, m_tree);
}

int CNotarbor::OnCreate(LPCREATESTRUCT cs)
{
    return CQRVDockingWindow::OnCreate(cs) == -1 ? -1 : 0;
}

void CNotarbor::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    UpdateDialogControls(pTarget, FALSE);
}

void CNotarbor::OnSize(UINT type, int cx, int cy)
{
    CQRVDockingWindow::OnSize(type, cx, cy);
    m_resizer.Resize();
}

void CNotarbor::OnInitBar()
{
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
    // The tree deletes the list it holds when it is destroyed.
    auto images = std::make_unique<CImageList>();
    if (images->Create(16, 16, ILC_MASK, 5, 5)) {
        for (UINT id : kBitmaps) {
            // The module's own bitmaps, found through the resource search.
            const HINSTANCE previous = AfxGetResourceHandle();
            AfxSetResourceHandle(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP));
            CBitmap bitmap;
            if (bitmap.LoadBitmap(id)) images->Add(&bitmap, RGB(255, 255, 255));
            AfxSetResourceHandle(previous);
        }
        m_tree.SetImageList(images.release(), TVSIL_NORMAL);
    }
    LoadTree();
    m_resizer.Attach(this);
    m_resizer.SetAnchors(IDC_KEYNOTE_TREE, 0, CChildResizer::kKeepNear | CChildResizer::kFollowFar);
}

HTREEITEM CNotarbor::InsertKeynote(const char* first, const char* key, const char* title, CMyTreeCtrl* tree, int level)
{
    if (!tree) return nullptr;
    int image = level, selected = level == 2 ? 3 : level;
    if (strcasecmp(first, "NOTMAPPED") == 0) image = selected = 4;
    return tree->InsertKeynoteAtLevel(level == 0 ? first : key, title, level, image, selected);
}

BOOL CNotarbor::LoadTree()
{
    try {
        m_tree.DeleteAllItems();
        // Items of an earlier load are gone: their levels must not be parents again.
        m_tree.ForgetLastItems();
        CPreferences prefs;
        m_dbPath = prefs.DBFile;
        // Taken before the file is read: a change while it is read is seen at the next show.
        m_dbStamped = StatFile(m_dbPath, m_dbSize, m_dbTime);
        CFileFind find;
        if (!find.FindFile(m_dbPath)) {
            CString text;
            text.Format("NOTARBOR is unable to locate the file: '%s'", m_dbPath.GetString());
            AfxMessageBox(text);
            // The plug-in's database command lets the user choose another file. It runs when
            // the host is idle again: no command may be started from here.
            if (acDocManager && acDocManager->curDocument())
                acDocManager->sendStringToExecute(acDocManager->curDocument(), "_QRVDB ", false);
            return FALSE;
        }
        CKeynoteDb db(m_dbPath);
        if (!db.Open(false)) return FALSE;
        db.Load();
        acutPrintf("Reading Database %s\n", m_dbPath.GetString());
        if (!db.leftOut.IsEmpty())
            acutPrintf("%s\n", db.leftOut.GetString());
        for (const auto& division : db.divisions)
            for (const KeynoteRecord& r : division) {
                const int level = r.Level();
                CString first = r.division;
                if (level == 2 && g_pfnNotarborMappingTest && (g_pfnNotarborMappingTest(r.key) & 0xFFFF) == 0)
                    first = "NOTMAPPED";
                InsertKeynote(first, r.key, r.title, &m_tree, level);
            }
        return TRUE;
    } catch (const _com_error& e) {
        ReportComError(e, "NotarborClass", 279);
    } catch (COleDispatchException* e) {
        ReportDispatchError(e);
        e->Delete();
    } catch (COleException* e) {
        ReportOleError(e);
        e->Delete();
    }
    return FALSE;
}

bool CNotarbor::DatabaseChanged(const CString& path) const
{
    // A byte-wise comparison: a path differing only in letter case loads the tree again.
    if (path != m_dbPath)
        return true;
    long long size = 0;
    timespec time{};
    const bool found = StatFile(m_dbPath, size, time);
    // A file missing at the last load counts as changed once it is there: while it stays
    // missing, showing the tree again does not say so again.
    if (!m_dbStamped)
        return found;
    if (!found)
        return true;
    return size != m_dbSize || time.tv_sec != m_dbTime.tv_sec || time.tv_nsec != m_dbTime.tv_nsec;
}
