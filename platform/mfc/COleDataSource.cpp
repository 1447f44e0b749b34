// COleDataSource.cpp: cached drag data and the drag over the window layer's drag loop.
#include "platform/mfc/COleDataSource.h"

#include "platform/win32/window.h"

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL data)
{
    m_data.CacheGlobalData(format, data);
}

void COleDataSource::Empty()
{
    m_data.Empty();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT startRect, COleDropSource*)
{
    RECT around;
    if (!startRect) {
        POINT cursor;
        GetCursorPos(&cursor);
        around = RECT{cursor.x, cursor.y, cursor.x + 1, cursor.y + 1};
        startRect = &around;
    }
    return vt::win32::DoDragDrop(m_data, effects, startRect);
}
