// COleDataSource.h: COleDataSource, the data a program offers to a drag: global memory blocks
// by clipboard format, and the drag that carries them.
//
// The source owns every block handed to CacheGlobalData (a block cached again under the same
// format replaces and frees the earlier one); Empty and the destructor free them. Readers of
// the drag (COleDataObject) get copies, so a drop never takes a block away from its source.
// DoDragDrop runs the drag loop of the window layer (platform/win32/dragdrop.h) and returns
// when the pointer is released or the drag is cancelled; the data stays cached afterwards.
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dragdrop.h"

class COleDropSource;

class COleDataSource : public CCmdTarget {
public:
    COleDataSource() = default;
    ~COleDataSource() override = default;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes ownership of `data` under `format`; a null block is ignored.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL data);
    // Frees every cached block.
    void Empty();

    // Drags the cached data allowing `effects`. The drag starts when the pointer leaves
    // `startRect` (screen coordinates); without one, when it leaves the pixel where the
    // cursor stands now. A release before that drops nothing. Returns the effect of the drop,
    // or DROPEFFECT_NONE when nothing was dropped. The drop source is accepted for the call's
    // shape: the window layer's drag loop plays the standard source (left button, Escape).
    DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT startRect = nullptr, COleDropSource* dropSource = nullptr);

    // The cached data as the window layer's drag sees it.
    const vt::win32::DragData& GetDragData() const { return m_data; }

private:
    vt::win32::DragData m_data;
};
