// CCommandLineInfo.h: what a program's command line asks for, as CWinApp::ParseCommandLine
// reads it: each argument goes to ParseParam, flags (starting with '/' or '-') without that
// character. The standard flags, compared without case: "Embedding" and "Automation" (started
// by COM), "Register"/"Regserver" and "Unregister"/"Unregserver", "p", "pt", "dde"; the first
// plain argument is the file to open.
#pragma once

#include "platform/mfc/CString.h"

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
};
