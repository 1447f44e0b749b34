// resources.h: a program's resource module, read from its resource script (.rc text) when it
// is loaded, and the string calls over it.
//
// A module is loaded once and stays until FreeResourceModule; its handle is an HINSTANCE.
// The current resource module (AfxGetResourceHandle/AfxSetResourceHandle) is what
// LoadString with a null module, CString::LoadString and AfxMessageBox(id) read; a resource
// guard switches it and puts it back.
//
// Error contract: LoadResourceModule returns null and sets the last error
// (ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND for a file that is not there,
// ERROR_INVALID_DATA for a script that cannot be read). LoadString returns 0 and writes an
// empty string (when it has room) for an unknown id (ERROR_RESOURCE_NAME_NOT_FOUND) or an
// unknown module (ERROR_INVALID_HANDLE).
#pragma once

#include "platform/win32/resource_script.h"
#include "platform/win32/types.h"

#include <initializer_list>
#include <string>

// Loads the resource script at `path` (Windows form or POSIX).
HINSTANCE LoadResourceModule(LPCSTR path);
BOOL FreeResourceModule(HINSTANCE module);

// Copies string `id` of `module` (null: the current module) into buffer, cut to
// bufferMax - 1 bytes and always ended with a zero; returns the number of bytes copied
// without the zero, 0 when there is no such string or bufferMax < 1.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax);
#define LoadStringA LoadString

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

namespace vt::win32 {

// Loads a module from script text held in memory; `name` is what error messages call it.
// #include'd headers are looked for in `folder` (POSIX; "" for none). On failure returns
// null and, when `error` is given, the reason with its line.
HINSTANCE LoadResourceModuleFromText(const std::string& text, const std::string& name,
                                     const std::string& folder = "", std::string* error = nullptr);
// The same for a file; `error` as above.
HINSTANCE LoadResourceModuleFile(const std::string& path, std::string* error);

// String `id` of `module` (null: the current module) in full; false when there is none.
bool FindResourceString(HINSTANCE module, UINT id, std::string& out);

// The value of a symbol #define'd in the module's script (IDS_TITLE -> 101); false when the
// script does not define it.
bool FindResourceSymbol(HINSTANCE module, const std::string& name, long& value);

// Dialog template `id` of `module` (null: the current module). False when the module lacks it
// (ERROR_RESOURCE_NAME_NOT_FOUND) or is not loaded (ERROR_INVALID_HANDLE); `out` is then
// untouched.
bool FindDialogTemplate(HINSTANCE module, UINT id, DialogTemplate& out);

// Menu template `id` of `module` (null: the current module); false as for FindDialogTemplate.
bool FindMenuTemplate(HINSTANCE module, UINT id, MenuTemplate& out);

// The image file of BITMAP `id`, as a POSIX path (a relative name is taken from the script's
// folder, a Windows name through the path mapping). False as for FindDialogTemplate.
bool FindResourceBitmap(HINSTANCE module, UINT id, std::string& path);
// The image file of ICON `id`, found as for FindResourceBitmap.
bool FindResourceIcon(HINSTANCE module, UINT id, std::string& path);
// The image file of CURSOR `id`, found as for FindResourceBitmap.
bool FindResourceCursor(HINSTANCE module, UINT id, std::string& path);

// Turns a rectangle in dialog units into pixels: horizontal units are a quarter of baseX,
// vertical ones an eighth of baseY, where baseX is the template font's average character
// width and baseY its character height; rounded to the nearest pixel.
void DialogUnitsToPixels(int baseX, int baseY, RECT& rect);

// Puts inserts[0] where pattern says "%1", inserts[1] for "%2", up to "%9". A marker without
// an insert stays as it is; a null insert counts as empty; inserted text is not searched
// for markers again.
std::string FormatInserts(const std::string& pattern, const char* const* inserts, size_t count);
inline std::string FormatInserts(const std::string& pattern, std::initializer_list<const char*> inserts)
{
    return FormatInserts(pattern, inserts.begin(), inserts.size());
}

} // namespace vt::win32
