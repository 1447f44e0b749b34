// COleDataObject.h: COleDataObject, the reading side of dragged data or of the clipboard.
//
// A data object is attached to the data of a drag (a drop target gets one attached for the
// length of each notification) or to the clipboard of the process. It reads blocks by
// clipboard format; every block it gives is a copy that the caller frees with GlobalFree.
// Unattached, it has no data: IsDataAvailable answers FALSE and GetGlobalData null.
#pragma once

#include "platform/win32/clipboard.h"
#include "platform/win32/dragdrop.h"

class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Attaches drag data, releasing what was attached. With `autoRelease` the data object
    // owns `data` and deletes it at Release; without, the data must outlive the attachment.
    void Attach(const vt::win32::DragData* data, BOOL autoRelease = TRUE);
    // Forgets the attached drag data without deleting it and answers it (null when none).
    const vt::win32::DragData* Detach();
    // Forgets what is attached (deleting drag data it owns).
    void Release();
    // Attaches the clipboard: reads go to what the clipboard holds at the time of the read.
    BOOL AttachClipboard();

    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // A copy of the block under `format` (the caller frees it), or null when there is none or
    // the clipboard cannot be opened.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;

private:
    const vt::win32::DragData* m_data = nullptr;
    bool m_autoRelease = false;
    bool m_clipboard = false;
};
