// SysPrint.cpp: printer orientation of a print dialog (see SysPrint.h).
#include "foundation/SysPrint.h"

#include "platform/win32/globalmem.h"

#include <vector>

// Reads and changes the page orientation in the DEVMODE that a print dialog holds. Both functions
// use dmOrientation only when dmFields marks it as valid. A change goes through the driver: its
// current settings are fetched, the orientation is altered in that copy, and the driver writes the
// resulting mode into the dialog's block.
BOOL GetPrinterOrientation(CPrintDialog& dialog, BOOL& landscape)
{
    LPDEVMODE dm = dialog.GetDevMode();
    if (!dm || !(dm->dmFields & DM_ORIENTATION))
        return FALSE;
    landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
    return TRUE;
}

BOOL SetPrinterOrientation(CPrintDialog& dialog, BOOL landscape)
{
    short wanted = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    LPDEVMODE dm = dialog.GetDevMode();
    if (!dm || !(dm->dmFields & DM_ORIENTATION))
        return FALSE;
    if (dm->dmOrientation == wanted)
        return TRUE;

    CString device = dialog.GetDeviceName();
    HANDLE printer = nullptr;
    if (!OpenPrinter(device.GetBuffer(), &printer, nullptr))
        return FALSE;
    BOOL ok = FALSE;
    // With mode 0 the call only answers the bytes needed, which include the driver's private data
    // and so differ between printers.
    LONG size = DocumentProperties(nullptr, printer, device.GetBuffer(), nullptr, nullptr, 0);
    // The driver writes a whole device mode of that size into the dialog's block: it must
    // have room for it.
    if (size > 0 && GlobalSize(dialog.m_pd.hDevMode) >= static_cast<SIZE_T>(size)) {
        std::vector<BYTE> buffer(static_cast<size_t>(size));
        auto* current = reinterpret_cast<LPDEVMODE>(buffer.data());
        ok = DocumentProperties(nullptr, printer, device.GetBuffer(), current, nullptr, DM_OUT_BUFFER) == IDOK;
        if (ok) {
            current->dmOrientation = wanted;
            ok = DocumentProperties(nullptr, printer, device.GetBuffer(), dm, current, DM_IN_BUFFER | DM_OUT_BUFFER) ==
                 IDOK;
            // A DC keeps the settings it was created with, so an existing one must be made anew.
            if (ok && dialog.m_pd.hDC)
                dialog.CreatePrinterDC();
        }
    }
    ClosePrinter(printer);
    return ok;
}
