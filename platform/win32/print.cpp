// print.cpp: the printers of the stand-in (registry keys), device modes, device-name blocks,
// printer DCs over the GDI layer and the default-returning print dialog.
#include "platform/win32/print.h"

#include "platform/win32/error.h"
#include "platform/win32/gdi_impl.h"
#include "platform/win32/globalmem.h"
#include "platform/win32/registry.h"
#include "platform/win32/ui.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <strings.h>

namespace {

// Emulates the Win32 printer calls on top of registry keys: each printer is a subkey of this key,
// and the "Default" value beside the subkeys names the default one. AddStandInPrinter writes these
// keys, and ReadPrinter turns one back into settings for the other calls. Those settings become a
// device mode in FillDevMode, the caller's marked fields are laid over it by MergeDevMode, and
// CreateDC works out a pixel page from the result. PrintDlg joins these steps for the default
// printer. Settings are read afresh on each call; the state held in memory is the locked set of
// open printer handles.
const char kPrintersKey[] = "Software\\Vellumtide\\Printers";
// The stand-in's driver keeps bytes of its own behind the structure, as drivers do: a caller
// must size device modes by asking, not by sizeof(DEVMODE).
const WORD kDriverExtra = 16;
// The size DocumentProperties reports and PrintDlg allocates. FillDevMode writes only the DEVMODE
// part, so the extra bytes are the business of whoever owns the buffer.
const size_t kDevModeBytes = sizeof(DEVMODE) + kDriverExtra;

// Holds just the name, so a change to the printer's key shows through a handle that is already
// open.
struct PrinterHandle {
    std::string name;
};

// Guards the set returned by Handles(); take it before each lookup, insert or erase.
std::mutex g_handlesLock;
// The set is allocated once and not deleted, so a printer call made while static objects are being
// destroyed at exit still finds it.
std::set<PrinterHandle*>& Handles()
{
    static auto* handles = new std::set<PrinterHandle*>();
    return *handles;
}

// A name becomes one registry subkey: a backslash would make it a path to a nested key, and an
// empty name would address the parent key itself.
bool ValidName(const char* name)
{
    return name && *name && !std::strchr(name, '\\') && std::strlen(name) < 256;
}

// Returns fallback when the value is absent, is not REG_SZ or holds no bytes, so a printer key
// with missing values still gives a usable printer.
std::string QueryString(HKEY key, const char* value, const char* fallback)
{
    char buffer[260];
    DWORD type = 0, size = sizeof buffer;
    if (RegQueryValueEx(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return fallback;
    // Registry text may be stored without its terminator, so one is put after the bytes read. With
    // 5 bytes read it goes to index 5; with all 260 used it replaces the last byte, at index 259,
    // rather than landing past the buffer.
    buffer[std::min<DWORD>(size, sizeof buffer - 1)] = 0;
    return buffer;
}

DWORD QueryDword(HKEY key, const char* value, DWORD fallback)
{
    DWORD data = 0, type = 0, size = sizeof data;
    if (RegQueryValueEx(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return data;
}

// The printer's current settings from its key; false when there is no such printer.
bool ReadPrinter(const char* name, vt::win32::StandInPrinter& p)
{
    if (!ValidName(name))
        return false;
    std::string path = std::string(kPrintersKey) + "\\" + name;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    p.name = name;
    p.driver = QueryString(key, "Driver", "vtprint");
    p.port = QueryString(key, "Port", "FILE:");
    // Anything but the landscape value, a damaged one included, reads as portrait, so later code
    // meets only these two.
    p.orientation = QueryDword(key, "Orientation", DMORIENT_PORTRAIT) == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE
                                                                                              : DMORIENT_PORTRAIT;
    p.paperSize = static_cast<int>(QueryDword(key, "PaperSize", DMPAPER_A4));
    p.resolution = static_cast<int>(QueryDword(key, "Resolution", 150));
    RegCloseKey(key);
    return true;
}

void FillDevMode(const vt::win32::StandInPrinter& p, DEVMODE& dm)
{
    dm = DEVMODE();
    dm.dmDriverExtra = kDriverExtra;
    // Copies at most CCHDEVICENAME - 1 characters and leaves the last byte as the reset above set
    // it, which ends a longer name. Names may have up to 255 characters, so this field can hold a
    // shortened one; the full name travels in DEVNAMES or the printer handle.
    std::strncpy(reinterpret_cast<char*>(dm.dmDeviceName), p.name.c_str(), CCHDEVICENAME - 1);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;
    dm.dmOrientation = static_cast<short>(p.orientation);
    dm.dmPaperSize = static_cast<short>(p.paperSize);
    dm.dmCopies = 1;
    dm.dmPrintQuality = static_cast<short>(p.resolution);
    dm.dmYResolution = static_cast<short>(p.resolution);
    dm.dmColor = DMCOLOR_COLOR;
}

// The fields the input marks replace the output's (values a printer cannot take are skipped).
void MergeDevMode(DEVMODE& dst, const DEVMODE& in)
{
    // Copies one member when the input both marks it in dmFields and holds an acceptable value,
    // and marks it in the output too. A refused value leaves the printer's own setting in place
    // without an error.
    auto take = [&](DWORD field, short DEVMODE::*member, bool ok) {
        if ((in.dmFields & field) && ok) {
            dst.*member = in.*member;
            dst.dmFields |= field;
        }
    };
    take(DM_ORIENTATION, &DEVMODE::dmOrientation,
         in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE);
    take(DM_PAPERSIZE, &DEVMODE::dmPaperSize, in.dmPaperSize > 0);
    take(DM_PAPERLENGTH, &DEVMODE::dmPaperLength, in.dmPaperLength > 0);
    take(DM_PAPERWIDTH, &DEVMODE::dmPaperWidth, in.dmPaperWidth > 0);
    take(DM_SCALE, &DEVMODE::dmScale, in.dmScale > 0);
    take(DM_COPIES, &DEVMODE::dmCopies, in.dmCopies > 0);
    // Windows uses negative qualities for draft to high instead of a dpi figure; these are
    // skipped, so the printer's own resolution stays.
    take(DM_PRINTQUALITY, &DEVMODE::dmPrintQuality, in.dmPrintQuality > 0);
    take(DM_YRESOLUTION, &DEVMODE::dmYResolution, in.dmYResolution > 0);
    take(DM_COLOR, &DEVMODE::dmColor, in.dmColor == DMCOLOR_MONOCHROME || in.dmColor == DMCOLOR_COLOR);
}

// Looks the pointer up by its value before anything reads through it, so a null, foreign or
// already closed handle gives null instead of a read of freed memory.
PrinterHandle* AsPrinter(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_handlesLock);
    auto* p = static_cast<PrinterHandle*>(h);
    return Handles().count(p) ? p : nullptr;
}

// The paper's size in tenths of a millimetre, portrait.
void PaperSize(const DEVMODE& dm, int& width, int& length)
{
    switch (dm.dmPaperSize) {
    case DMPAPER_LETTER:
        width = 2159, length = 2794;
        break;
    case DMPAPER_LEGAL:
        width = 2159, length = 3556;
        break;
    case DMPAPER_A3:
        width = 2970, length = 4200;
        break;
    // A paper code not listed above is measured as A4.
    default:
        width = 2100, length = 2970;
        break;
    }
    // Width and length override the named paper independently: a marked length alone gives a
    // custom length at the named paper's width.
    if ((dm.dmFields & DM_PAPERWIDTH) && dm.dmPaperWidth > 0)
        width = dm.dmPaperWidth;
    if ((dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperLength > 0)
        length = dm.dmPaperLength;
}

std::string DefaultPrinterName()
{
    HKEY key = nullptr;
    std::string name;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPrintersKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        name = QueryString(key, "Default", "");
        RegCloseKey(key);
    }
    vt::win32::StandInPrinter p;
    // The stored default counts only while its printer can still be read; otherwise the first name
    // in sorted order is used, and "" when there are no printers.
    if (!name.empty() && ReadPrinter(name.c_str(), p))
        return p.name;
    std::vector<std::string> names = vt::win32::StandInPrinterNames();
    return names.empty() ? std::string() : names.front();
}

} // namespace

// The handle is written only on success. It belongs to the caller until ClosePrinter deletes it.
BOOL OpenPrinter(LPSTR name, HANDLE* printer, LPPRINTER_DEFAULTS)
{
    vt::win32::StandInPrinter p;
    if (!printer || !ReadPrinter(name, p)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    auto* h = new PrinterHandle{p.name};
    {
        std::lock_guard<std::mutex> lock(g_handlesLock);
        Handles().insert(h);
    }
    *printer = h;
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer)
{
    std::lock_guard<std::mutex> lock(g_handlesLock);
    auto* p = static_cast<PrinterHandle*>(printer);
    // Erasing first tells whether the handle was open, so a second close or a null handle fails
    // here and does not reach the delete.
    if (!Handles().erase(p)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete p;
    return TRUE;
}

// Returns a byte count for a size query, IDOK on success and -1 on failure. An open handle decides
// the printer, and deviceName is used only without one. The printer is looked up before the mode
// is considered, so even a size query fails for an unknown printer.
LONG DocumentProperties(HWND, HANDLE printer, LPSTR deviceName, DEVMODE* out, DEVMODE* in, DWORD mode)
{
    std::string name;
    if (printer) {
        PrinterHandle* h = AsPrinter(printer);
        if (!h) {
            SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        }
        name = h->name;
    } else if (deviceName) {
        name = deviceName;
    }
    vt::win32::StandInPrinter p;
    if (!ReadPrinter(name.c_str(), p)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    if (mode == 0 || !out)
        return static_cast<LONG>(kDevModeBytes);
    if (mode & DM_IN_PROMPT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    // MergeDevMode reads members across the whole structure, so an input that declares itself
    // shorter is refused before it is touched.
    if ((mode & DM_IN_BUFFER) && in && in->dmSize < sizeof(DEVMODE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (mode & DM_OUT_BUFFER) {
        // Built in a local copy, so that all of the input is read before the output is written.
        DEVMODE current;
        FillDevMode(p, current);
        if ((mode & DM_IN_BUFFER) && in)
            MergeDevMode(current, *in);
        std::memcpy(static_cast<void*>(out), &current, sizeof current); // out may be in
        // Writes past sizeof(DEVMODE), so the caller's buffer must have the full size reported by
        // the size query.
        std::memset(reinterpret_cast<BYTE*>(out) + sizeof current, 0, kDriverExtra);
    }
    return IDOK;
}

BOOL GetDefaultPrinter(LPSTR buffer, DWORD* size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = DefaultPrinterName();
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Counts the terminator: a printer "Lab" needs 4. A missing or smaller buffer gets this figure
    // back in *size, so the caller can allocate and call again.
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = needed;
    return TRUE;
}

BOOL EnumPrinters(DWORD, LPSTR, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed, DWORD* returned)
{
    if (level != 4 || !needed || !returned) {
        SetLastError(level != 4 ? 124L /* ERROR_INVALID_LEVEL */ : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> names = vt::win32::StandInPrinterNames();
    std::string fallback = DefaultPrinterName();
    // One block holds the records first and the names behind them. For printers "A" and "Lab" that
    // is two records plus 2 + 4 = 6 bytes of text.
    DWORD total = static_cast<DWORD>(names.size() * sizeof(PRINTER_INFO_4));
    for (const std::string& n : names)
        total += static_cast<DWORD>(n.size() + 1);
    *needed = total;
    if (!buffer || size < total) {
        *returned = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* infos = reinterpret_cast<PRINTER_INFO_4*>(buffer);
    char* text = reinterpret_cast<char*>(buffer + names.size() * sizeof(PRINTER_INFO_4));
    for (size_t i = 0; i < names.size(); ++i) {
        std::memcpy(text, names[i].c_str(), names[i].size() + 1);
        // Points into the caller's own buffer, so the names live as long as that buffer and a
        // plain byte copy of it would still point at the original.
        infos[i].pPrinterName = text;
        infos[i].pServerName = nullptr;
        infos[i].Attributes = PRINTER_ATTRIBUTE_LOCAL | (names[i] == fallback ? PRINTER_ATTRIBUTE_DEFAULT : 0);
        text += names[i].size() + 1;
    }
    *returned = static_cast<DWORD>(names.size());
    return TRUE;
}

HDC CreateDC(LPCSTR, LPCSTR device, LPCSTR, const DEVMODE* devMode)
{
    vt::win32::StandInPrinter p;
    if (!ReadPrinter(device, p)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    DEVMODE dm;
    FillDevMode(p, dm);
    // Unlike in DocumentProperties, a device mode that is too short is passed over and the
    // printer's own settings are used.
    if (devMode && devMode->dmSize >= sizeof(DEVMODE))
        MergeDevMode(dm, *devMode);
    int width = 0, length = 0;
    PaperSize(dm, width, length);
    // The page is held in memory: keep its resolution within what a page can afford.
    int dpi = std::clamp<int>(dm.dmPrintQuality > 0 ? dm.dmPrintQuality : p.resolution, 36, 300);
    // Tenths of a millimetre to pixels, 254 to the inch; adding 127 rounds to nearest. A4 at 150
    // dpi: (2100 * 150 + 127) / 254 = 1240 and (2970 * 150 + 127) / 254 = 1754, where plain
    // division would give 1753.
    int cx = (width * dpi + 127) / 254, cy = (length * dpi + 127) / 254;
    // PaperSize measures in portrait, so landscape is made here by exchanging the sides: 1240 x
    // 1754 becomes 1754 x 1240.
    if (dm.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(cx, cy);
    return vt::win32::detail::CreatePageDC(cx, cy, dpi);
}

BOOL PrintDlg(PRINTDLG* pd)
{
    // Cleared first, so that FALSE with error 0 reads as a cancelled dialog and not as a failure
    // left from an earlier call.
    vt::win32::SetCommDlgError(0);
    if (!pd)
        return FALSE;
    if (!(pd->Flags & PD_RETURNDEFAULT))
        return FALSE; // no print dialog headless: taken as cancelled
    // Both handles must be null on entry, as this call fills them with new blocks that the caller
    // then has to free.
    if (pd->hDevMode || pd->hDevNames) {
        vt::win32::SetCommDlgError(PDERR_RETDEFFAILURE);
        return FALSE;
    }
    vt::win32::StandInPrinter p;
    std::string name = DefaultPrinterName();
    if (name.empty() || !ReadPrinter(name.c_str(), p)) {
        vt::win32::SetCommDlgError(PDERR_NODEFAULTPRN);
        return FALSE;
    }
    HGLOBAL mode = GlobalAlloc(GMEM_MOVEABLE, kDevModeBytes);
    // The 3 is one terminator for each of the three strings.
    size_t textBytes = p.driver.size() + p.name.size() + p.port.size() + 3;
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVNAMES) + textBytes);
    auto* dm = mode ? static_cast<DEVMODE*>(GlobalLock(mode)) : nullptr;
    auto* dn = names ? static_cast<BYTE*>(GlobalLock(names)) : nullptr;
    if (!dm || !dn) {
        if (dm)
            GlobalUnlock(mode);
        if (dn)
            GlobalUnlock(names);
        GlobalFree(mode);
        GlobalFree(names);
        vt::win32::SetCommDlgError(CDERR_INITIALIZATION); // no memory
        return FALSE;
    }
    FillDevMode(p, *dm);
    DEVNAMES header;
    size_t offset = sizeof(DEVNAMES);
    // Appends a string with its terminator and returns where it starts, counted from the beginning
    // of the block. With an 8-byte header, "vtprint" lies at 8, a device "Lab" at 16 and the port
    // at 20.
    auto put = [&](const std::string& s) {
        std::memcpy(dn + offset, s.c_str(), s.size() + 1);
        WORD at = static_cast<WORD>(offset);
        offset += s.size() + 1;
        return at;
    };
    header.wDriverOffset = put(p.driver);
    header.wDeviceOffset = put(p.name);
    header.wOutputOffset = put(p.port);
    header.wDefault = DN_DEFAULTPRN;
    // The header goes in last because its offsets are known only after the strings are placed.
    std::memcpy(dn, &header, sizeof header);
    // Must come before the unlock: dm points into the locked block.
    if (pd->Flags & PD_RETURNDC)
        pd->hDC = CreateDC(p.driver.c_str(), p.name.c_str(), p.port.c_str(), dm);
    GlobalUnlock(mode);
    GlobalUnlock(names);
    pd->hDevMode = mode;
    pd->hDevNames = names;
    return TRUE;
}

namespace vt::win32 {

// Creates the printer or overwrites the values of one with the same name. Writing stops at the
// first failure, and values already written stay.
bool AddStandInPrinter(const StandInPrinter& printer, bool makeDefault)
{
    if (!ValidName(printer.name.c_str()))
        return false;
    std::string path = std::string(kPrintersKey) + "\\" + printer.name;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return false;
    // Captures key by reference, so the later call for "Default" writes to the parent key opened
    // by then.
    auto setText = [&](const char* name, const std::string& v) {
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                             static_cast<DWORD>(v.size() + 1)) == ERROR_SUCCESS;
    };
    auto setDword = [&](const char* name, int v) {
        DWORD d = static_cast<DWORD>(v);
        return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d) == ERROR_SUCCESS;
    };
    bool ok = setText("Driver", printer.driver) && setText("Port", printer.port) &&
              setDword("Orientation", printer.orientation) && setDword("PaperSize", printer.paperSize) &&
              setDword("Resolution", printer.resolution);
    RegCloseKey(key);
    // The default is changed only once all the printer's values are stored; without makeDefault
    // the existing choice stays.
    if (ok && makeDefault) {
        ok = RegCreateKeyEx(HKEY_CURRENT_USER, kPrintersKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (ok) {
            ok = setText("Default", printer.name);
            RegCloseKey(key);
        }
    }
    return ok;
}

std::vector<std::string> StandInPrinterNames()
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPrintersKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        char name[260];
        // Set again on each pass, because the call replaces the buffer's size with the length of
        // the name it found.
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    RegCloseKey(key);
    // Sorted without regard to case, so the result does not hang on the registry's listing order;
    // DefaultPrinterName relies on this when it falls back to the first name.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

} // namespace vt::win32
