// CPrintDialog.cpp: the print dialog's class over the print stand-in (see CPrintDialog.h).
#include "platform/mfc/CPrintDialog.h"

#include "platform/win32/gdi.h"
#include "platform/win32/globalmem.h"

#include <cstring>

// Fills and reads the exchange block of the print dialog, which m_pd refers to and m_pdActual
// stores. GetDefaults frees the held handles and has PrintDlg supply new ones; the name getters
// and GetDevMode then read those blocks, and CreatePrinterDC builds a DC from what they answer.
// The block's handles are owned here, so FreeHeld also runs on destruction.
CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags) : m_pd(m_pdActual)
{
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
}

CPrintDialog::~CPrintDialog()
{
    FreeHeld();
}

void CPrintDialog::FreeHeld()
{
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
    GlobalFree(m_pd.hDevMode);
    GlobalFree(m_pd.hDevNames);
    // Cleared so that a later GetDefaults or the destructor does not free the same handles twice.
    m_pd.hDC = nullptr;
    m_pd.hDevMode = nullptr;
    m_pd.hDevNames = nullptr;
}

BOOL CPrintDialog::GetDefaults()
{
    FreeHeld();
    // The flag is set for this one call only and removed afterwards, whether or not the call
    // succeeded.
    m_pd.Flags |= PD_RETURNDEFAULT;
    BOOL ok = ::PrintDlg(&m_pd);
    m_pd.Flags &= ~static_cast<DWORD>(PD_RETURNDEFAULT);
    return ok;
}

LPDEVMODE CPrintDialog::GetDevMode() const
{
    // A block smaller than a DEVMODE is treated as none, so callers can read the whole structure.
    if (!m_pd.hDevMode || GlobalSize(m_pd.hDevMode) < sizeof(DEVMODE))
        return nullptr;
    // Blocks never move: the address stays good while the block lives.
    auto* dm = static_cast<LPDEVMODE>(GlobalLock(m_pd.hDevMode));
    if (dm)
        GlobalUnlock(m_pd.hDevMode);
    return dm;
}

CString CPrintDialog::NameAt(int which) const
{
    SIZE_T size = m_pd.hDevNames ? GlobalSize(m_pd.hDevNames) : 0;
    if (size < sizeof(DEVNAMES))
        return CString();
    const auto* bytes = static_cast<const char*>(GlobalLock(m_pd.hDevNames));
    if (!bytes)
        return CString();
    DEVNAMES dn;
    std::memcpy(&dn, bytes, sizeof dn);
    WORD offset = which == 0 ? dn.wDriverOffset : which == 1 ? dn.wDeviceOffset : dn.wOutputOffset;
    CString name;
    // Offsets count bytes from the start of the block. With a size of 40 and an offset of 34, a
    // name without a terminator is cut to 6 bytes; an offset of 40 or more gives an empty name.
    if (offset < size) {
        // Never read past the block, whoever filled it.
        const void* end = std::memchr(bytes + offset, 0, size - offset);
        size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - (bytes + offset)) : size - offset;
        name = CString(bytes + offset, static_cast<int>(length));
    }
    GlobalUnlock(m_pd.hDevNames);
    return name;
}

CString CPrintDialog::GetDriverName() const { return NameAt(0); }
CString CPrintDialog::GetDeviceName() const { return NameAt(1); }
CString CPrintDialog::GetPortName() const { return NameAt(2); }

HDC CPrintDialog::CreatePrinterDC()
{
    if (m_pd.hDC) {
        ::DeleteDC(m_pd.hDC);
        m_pd.hDC = nullptr;
    }
    CString device = GetDeviceName();
    // Without a device name the old DC is already gone and m_pd.hDC stays null.
    if (device.IsEmpty())
        return nullptr;
    m_pd.hDC = ::CreateDC(GetDriverName(), device, GetPortName(), GetDevMode());
    return m_pd.hDC;
}
