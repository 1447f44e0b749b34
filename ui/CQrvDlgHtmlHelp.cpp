// CQrvDlgHtmlHelp.cpp: the help dialog: the page file, the address rule and the view.
#include "ui/CQrvDlgHtmlHelp.h"

#include "coordination/CQrvProject.h"
#include "datastore/PrefKeys.h"
#include "portal/CQrvWebActvSys.h"
#include "widgets/CRHtmlCtrl.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/win32/files.h"

#include <cctype>
#include "platform/win32/ui.h"

namespace {
// Shows one page, taken either from a temporary file that SetHtml writes or from m_address.
// SetHtml has to run before the dialog opens, because OnInitDialog chooses the source and sends
// the view there. While m_pageFile is not empty, it names a file this object has to delete.
const UINT kIdView = 5011;
} // namespace

CQrvDlgHtmlHelp::CQrvDlgHtmlHelp(CWnd* parent)
    : CQrvDlg(508, kPrefDlgHelpPos, parent), m_view(new CRHtmlCtrl)
{
}

CQrvDlgHtmlHelp::~CQrvDlgHtmlHelp()
{
    DeletePageFile();
    delete m_view;
}

void CQrvDlgHtmlHelp::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_close);
}

void CQrvDlgHtmlHelp::DeletePageFile()
{
    // The path is cleared afterwards, so a repeated call finds nothing to delete.
    if (!m_pageFile.IsEmpty())
        ::DeleteFile(m_pageFile);
    m_pageFile.Empty();
}

void CQrvDlgHtmlHelp::SetHtml(const char* fragment, CQrvProject* project)
{
    DeletePageFile();
    char folder[MAX_PATH + 1] = {};
    char path[MAX_PATH + 1] = {};
    // GetTempPath returns 0 on failure and the needed size when the buffer is too short. On these
    // exits m_pageFile stays empty, and OnInitDialog falls back to m_address.
    const DWORD n = ::GetTempPath(sizeof folder, folder);
    if (n == 0 || n > MAX_PATH || ::GetTempFileName(folder, "QrvLumo", 0, path) == 0)
        return;
    // GetTempFileName has already created the file, so its path is kept before Open is tried;
    // otherwise a failed Open would leave the file behind.
    m_pageFile = path;
    CStdioFile file;
    if (!file.Open(m_pageFile, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return; // the dialog shows the empty file
    file.WriteString("<html>\n");
    CQrvWebActvSys* system = project ? project->GetActvSysRec() : nullptr;
    if (system && !system->appURI.IsEmpty()) {
        CString base;
        base.Format("  <base href=\"%sdummy.html\"/>\n", system->appURI.GetString());
        file.WriteString(base);
    }
    file.WriteString("<head>\n</head>\n<body>\n");
    file.WriteString(fragment ? fragment : "");
    file.WriteString("\n</body>\n</html>\n");
    file.Close();
}

CString CQrvDlgHtmlHelp::NavigationAddress(const CString& address)
{
    if (address.IsEmpty())
        return "about:blank";
    const char* s = address.GetString();
    int i = 0;
    if (std::isalpha(static_cast<unsigned char>(s[0]))) {
        // "portal/help" stops at i = 6 on the slash and gets the prefix; "mailto:a" stops at i = 6
        // on the colon and is returned unchanged.
        while (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.')
            ++i;
        if (i >= 2 && s[i] == ':')
            return address;
    }
    CString out;
    out.Format("http://%s", s);
    return out;
}

BOOL CQrvDlgHtmlHelp::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(kIdView, 10);
    m_anchors.Add(IDOK, 5);
    InitLayout();
    m_view->CreateFromStatic(kIdView, this);
    if (!m_pageFile.IsEmpty())
        m_navigated.Format("file://%s", m_pageFile.GetString());
    else
        m_navigated = NavigationAddress(m_address);
    m_view->Navigate2(m_navigated);
    m_view->SetFocus();
    return FALSE;
}
