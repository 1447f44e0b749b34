// CAboutQRV.h: the about box (template 21): the version in label 117 and the web address in
// label 118, a blue underlined link with the hand cursor that opens the address with the shell.
// The address is string 33150 of the resource module.
#pragma once

#include "ui/CLabel.h"

#include "platform/mfc/CDialog.h"

#define IDD_ABOUTQRV 21
#define IDC_ABOUT_VERSION 117
#define IDC_ABOUT_LINK 118
#define IDS_ABOUT_WEBADDRESS 33150

class CAboutQRV : public CDialog {
public:
    explicit CAboutQRV(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    CLabel m_version;
    CLabel m_link;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
