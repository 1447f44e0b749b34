// CAboutQRV.cpp: the about box.
#include "plugin/CAboutQRV.h"

#include "platform/mfc/CDataExchange.h"

// Fills the about box when it opens: the data exchange ties both labels to their controls, and the
// dialog's start-up then gives them text, link and look.
CAboutQRV::CAboutQRV(CWnd* parent) : CDialog(IDD_ABOUTQRV, parent) {}

void CAboutQRV::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_VERSION, m_version);
    DDX_Control(pDX, IDC_ABOUT_LINK, m_link);
}

BOOL CAboutQRV::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_version and m_link; neither can be set
    // up before it.
    CDialog::OnInitDialog();
    CString address;
    address.LoadString(IDS_ABOUT_WEBADDRESS);
    m_link.m_link = address;
    m_link.SetLink(TRUE)
        .SetTextColor(RGB(0, 0, 255))
        .SetFontUnderline(TRUE)
        .SetLinkCursor(::LoadCursor(nullptr, IDC_HAND));
    m_version.SetText("1.56.19");
    return TRUE;
}
