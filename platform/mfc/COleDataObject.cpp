// COleDataObject.cpp: reads of drag data and of the clipboard as copies of global blocks.
#include "platform/mfc/COleDataObject.h"

#include "platform/win32/error.h"

#include <cstring>

namespace {

// Serves reads from one of two sources: attached drag data, which is asked first, or the
// clipboard. Attach and AttachClipboard both call Release first, so the two are not attached
// together. Clipboard blocks go through CopyBlock, because the clipboard keeps its own handle and
// the caller must get one it can free.
HGLOBAL CopyBlock(HGLOBAL from)
{
    SIZE_T size = GlobalSize(from);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy || size == 0)
        return copy;
    void* to = GlobalLock(copy);
    const void* source = GlobalLock(from);
    if (to && source)
        std::memcpy(to, source, size);
    GlobalUnlock(from);
    GlobalUnlock(copy);
    return copy;
}

} // namespace

void COleDataObject::Attach(const vt::win32::DragData* data, BOOL autoRelease)
{
    Release();
    m_data = data;
    m_autoRelease = data && autoRelease;
}

const vt::win32::DragData* COleDataObject::Detach()
{
    const vt::win32::DragData* data = m_data;
    m_data = nullptr;
    m_autoRelease = false;
    m_clipboard = false;
    return data;
}

void COleDataObject::Release()
{
    if (m_autoRelease)
        delete m_data;
    m_data = nullptr;
    m_autoRelease = false;
    m_clipboard = false;
}

BOOL COleDataObject::AttachClipboard()
{
    Release();
    m_clipboard = true;
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const
{
    if (m_data)
        return m_data->IsDataAvailable(format) ? TRUE : FALSE;
    if (m_clipboard)
        return IsClipboardFormatAvailable(format);
    return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const
{
    if (m_data)
        return m_data->GetGlobalData(format);
    if (!m_clipboard)
        return nullptr;
    // The caller may have the clipboard open already; then it stays open.
    SetLastError(0);
    // The error is cleared beforehand so that an old ERROR_CLIPBOARD_NOT_OPEN is not taken for
    // this call's.
    HANDLE held = GetClipboardData(format);
    // Null with another error means an open clipboard without this format, so opening it would not
    // help.
    if (held || GetLastError() != ERROR_CLIPBOARD_NOT_OPEN)
        return held ? CopyBlock(held) : nullptr;
    if (!OpenClipboard(nullptr))
        return nullptr;
    // The copy must be made before CloseClipboard, while the held handle is still good to read.
    held = GetClipboardData(format);
    HGLOBAL copy = held ? CopyBlock(held) : nullptr;
    CloseClipboard();
    return copy;
}
