// CPrintDialog.h: the print dialog's class: its exchange block (m_pd) with the device mode and
// device-name block as global memory handles, the printer's names, and its printer DC.
//
// The dialog owns what m_pd holds: the device mode, the device-name block and the printer DC
// are freed when the dialog goes or when GetDefaults or CreatePrinterDC replace them. The
// dialog itself is not offered headless: GetDefaults takes the default printer's settings
// without asking anyone.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win32/print.h"

class CPrintDialog : public CObject {
public:
    explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                             PD_NOSELECTION);
    ~CPrintDialog() override;
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    PRINTDLG& m_pd;

    // The default printer's device mode and names (replacing what m_pd held); with PD_RETURNDC
    // in m_pd.Flags also its DC. FALSE when there is no printer.
    BOOL GetDefaults();
    // The device mode in m_pd (its block stays valid while m_pd holds it); null when none.
    LPDEVMODE GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
    // A DC for the printer and settings m_pd names, kept in m_pd.hDC (the one held before is
    // deleted); null when it cannot be made.
    HDC CreatePrinterDC();
    // The DC in m_pd.hDC, which the caller then owns.
    HDC GetPrinterDC() const { return m_pd.hDC; }

private:
    CString NameAt(int which) const;
    void FreeHeld();
    PRINTDLG m_pdActual;
};
