// CCommandLineInfo.cpp: the standard command-line flags and the file argument.
#include "platform/mfc/CCommandLineInfo.h"

#include <strings.h>

// Sorts one argument per call into the fields: a flag picks the shell command or a COM run mode
// without a splash screen, a plain argument names the file or, after "pt", the printer.
void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL /*last*/)
{
    if (!param)
        return;
    if (!flag) {
        if (m_strFileName.IsEmpty()) {
            m_strFileName = param;
            // Just the default gives way: "a.txt" alone becomes FileOpen, while "/p a.txt" stays
            // FilePrint.
            if (m_nShellCommand == FileNew)
                m_nShellCommand = FileOpen;
        } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
            m_strPrinterName = param;
        }
        return;
    }
    auto is = [param](const char* name) { return ::strcasecmp(param, name) == 0; };
    if (is("Embedding")) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (is("Automation")) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    } else if (is("Register") || is("Regserver")) {
        m_nShellCommand = AppRegister;
    } else if (is("Unregister") || is("Unregserver")) {
        m_nShellCommand = AppUnregister;
    } else if (is("p")) {
        m_nShellCommand = FilePrint;
    } else if (is("pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (is("dde")) {
        m_nShellCommand = FileDDE;
    }
}
