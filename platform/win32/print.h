// print.h: printers, their device modes and device-name blocks, and printer DCs.
//
// There is no print system behind this stand-in: its printers and their current settings are
// keys of its own in the registry stand-in, one per printer under
// HKEY_CURRENT_USER\Software\Vellumtide\Printers (the key's name is the printer's), with
// the values Driver and Port (REG_SZ; default "vtprint" and "FILE:"), Orientation (REG_DWORD,
// DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE), PaperSize (REG_DWORD, DMPAPER_*) and Resolution
// (REG_DWORD, dots per inch; default 150). The Printers key's REG_SZ value Default names the
// default printer (else the first printer by name). AddStandInPrinter writes such keys.
// A printer DC is a memory DC of the GDI layer holding one page at the printer's resolution:
// drawing on it works and reads back, GetDeviceCaps answers the printer's page and dots per
// inch and DT_RASPRINTER; printing pages themselves (StartDoc and spooling) is left out.
//
// Error contract: OpenPrinter fails with ERROR_INVALID_PRINTER_NAME for a printer that does
// not exist; ClosePrinter and DocumentProperties fail with ERROR_INVALID_HANDLE for a handle
// OpenPrinter did not give. DocumentProperties answers the size of the device mode when its
// mode is 0 (or the output is null), IDOK when it filled the output, and -1 on failure.
// GetDefaultPrinter and EnumPrinters fail with ERROR_INSUFFICIENT_BUFFER and report the size
// needed when the buffer is too small, ERROR_FILE_NOT_FOUND when there is no printer. CreateDC
// answers null for a printer that does not exist.
#pragma once

#include "platform/win32/commdlg.h"
#include "platform/win32/gdi.h"
#include "platform/win32/globalmem.h"
#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#include <string>
#include <vector>

#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#define ERROR_INVALID_PRINTER_NAME 1801L
#ifndef IDOK
#define IDOK 1
#endif

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// dmFields: which members of a DEVMODE hold a value.
#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DM_PAPERLENGTH 0x00000004u
#define DM_PAPERWIDTH 0x00000008u
#define DM_SCALE 0x00000010u
#define DM_COPIES 0x00000100u
#define DM_PRINTQUALITY 0x00000400u
#define DM_COLOR 0x00000800u
#define DM_YRESOLUTION 0x00002000u

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// DocumentProperties modes.
#define DM_OUT_BUFFER 2
#define DM_IN_PROMPT 4
#define DM_IN_BUFFER 8

#define DM_SPECVERSION 0x0401

struct DEVMODE {
    BYTE dmDeviceName[CCHDEVICENAME] = {};
    WORD dmSpecVersion = DM_SPECVERSION;
    WORD dmDriverVersion = 0;
    WORD dmSize = sizeof(DEVMODE);
    WORD dmDriverExtra = 0; // bytes of the driver's own that follow the structure
    DWORD dmFields = 0;
    short dmOrientation = 0;
    short dmPaperSize = 0;
    short dmPaperLength = 0; // tenths of a millimetre
    short dmPaperWidth = 0;
    short dmScale = 0;
    short dmCopies = 0;
    short dmDefaultSource = 0;
    short dmPrintQuality = 0; // dots per inch
    short dmColor = 0;
    short dmDuplex = 0;
    short dmYResolution = 0;
    short dmTTOption = 0;
    short dmCollate = 0;
    BYTE dmFormName[CCHFORMNAME] = {};
};
typedef DEVMODE DEVMODEA;
typedef DEVMODE* LPDEVMODE;
typedef DEVMODE* PDEVMODE;

// A device-name block: the offsets (in bytes from the block's start) of three texts that
// follow it: the driver, the device (the printer's name) and the port.
struct DEVNAMES {
    WORD wDriverOffset = 0;
    WORD wDeviceOffset = 0;
    WORD wOutputOffset = 0;
    WORD wDefault = 0; // DN_DEFAULTPRN: the default printer
};
typedef DEVNAMES* LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

struct PRINTER_DEFAULTS {
    LPSTR pDatatype = nullptr;
    DEVMODE* pDevMode = nullptr;
    DWORD DesiredAccess = 0;
};
typedef PRINTER_DEFAULTS* LPPRINTER_DEFAULTS;

struct PRINTER_INFO_4 {
    LPSTR pPrinterName = nullptr;
    LPSTR pServerName = nullptr;
    DWORD Attributes = 0;
};
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040

BOOL OpenPrinter(LPSTR name, HANDLE* printer, LPPRINTER_DEFAULTS defaults);
#define OpenPrinterA OpenPrinter
BOOL ClosePrinter(HANDLE printer);
// mode 0 or a null output: the size of the printer's device mode (the structure and the
// driver's own bytes that follow it, dmDriverExtra). DM_OUT_BUFFER: the output
// receives the printer's current settings, and with DM_IN_BUFFER the fields that the input
// marks in its dmFields (orientation, paper, copies, quality, colour) replace them first; the
// output may be the input. The printer's own settings never change. DM_IN_PROMPT is not
// offered (no person is asked): it answers -1.
LONG DocumentProperties(HWND owner, HANDLE printer, LPSTR deviceName, DEVMODE* out, DEVMODE* in, DWORD mode);
#define DocumentPropertiesA DocumentProperties
// *size: in the buffer's characters, out the characters needed (terminator included).
BOOL GetDefaultPrinter(LPSTR buffer, DWORD* size);
#define GetDefaultPrinterA GetDefaultPrinter
// Level 4 only: PRINTER_INFO_4 records followed by their texts, sorted by name.
BOOL EnumPrinters(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed, DWORD* returned);
#define EnumPrintersA EnumPrinters

// A printer DC for `device` (a printer's name; driver and port are not looked at), with the
// settings that `devMode` marks in its dmFields over the printer's own; null for a printer that
// does not exist.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE* devMode);
#define CreateDCA CreateDC

// The print dialog's exchange block. Its device mode and device-name block are global memory
// handles that the caller frees; hDC is the caller's to delete.
struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 1;
};
typedef PRINTDLG PRINTDLGA;
typedef PRINTDLG* LPPRINTDLG;
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000
#define PDERR_RETDEFFAILURE 0x1009
#define PDERR_NODEFAULTPRN 0x1008

// With PD_RETURNDEFAULT (and no device mode or names passed in): the default printer's device
// mode and device-name block, and with PD_RETURNDC its DC; no person is asked. The dialog
// itself is not offered headless: without PD_RETURNDEFAULT it answers FALSE as a cancel would
// (CommDlgExtendedError 0).
BOOL PrintDlg(PRINTDLG* pd);
#define PrintDlgA PrintDlg

namespace vt::win32 {

struct StandInPrinter {
    std::string name;
    std::string driver = "vtprint";
    std::string port = "FILE:";
    int orientation = DMORIENT_PORTRAIT;
    int paperSize = DMPAPER_A4;
    int resolution = 150;
};

// Writes (or replaces) a printer of the stand-in; `makeDefault` names it the default printer.
bool AddStandInPrinter(const StandInPrinter& printer, bool makeDefault = false);
// The printers of the stand-in, sorted by name (names compared without case).
std::vector<std::string> StandInPrinterNames();

} // namespace vt::win32
