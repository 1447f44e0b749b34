// CImageList.h: CImageList, an owning wrapper of an image list (images cut from a bitmap with
// a mask colour, drawn into a CDC). Header only.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/mfc/CObject.h"
#include "platform/win32/imagelist.h"

class CImageList : public CObject {
public:
    CImageList() = default;
    ~CImageList() override { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow)
    {
        DeleteImageList();
        m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
        return m_hImageList ? TRUE : FALSE;
    }
    // Images of cx pixels wide cut from BITMAP resource `bitmapId` of the current resource
    // module, `mask` marking transparent pixels; FALSE (and no list) when the bitmap is missing.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask)
    {
        DeleteImageList();
        CBitmap bitmap;
        BITMAP info{};
        if (cx <= 0 || !bitmap.LoadBitmap(bitmapId) || !bitmap.GetBitmap(&info))
            return FALSE;
        const int count = info.bmWidth / cx;
        if (!Create(cx, info.bmHeight, ILC_COLOR32 | ILC_MASK, count, grow))
            return FALSE;
        if (Add(&bitmap, mask) < 0) {
            DeleteImageList();
            return FALSE;
        }
        return TRUE;
    }
    BOOL DeleteImageList()
    {
        if (!m_hImageList)
            return FALSE;
        ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
        return TRUE;
    }
    int Add(CBitmap* bitmap, COLORREF mask)
    {
        return bitmap ? ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(bitmap->m_hObject), mask) : -1;
    }
    int Add(CBitmap* bitmap, CBitmap* mask)
    {
        return bitmap ? ImageList_Add(m_hImageList, static_cast<HBITMAP>(bitmap->m_hObject),
                                      mask ? static_cast<HBITMAP>(mask->m_hObject) : nullptr)
                      : -1;
    }
    BOOL Draw(CDC* dc, int image, POINT p, UINT style)
    {
        return dc ? ImageList_Draw(m_hImageList, image, dc->m_hDC, p.x, p.y, style) : FALSE;
    }
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS* params)
    {
        if (!params)
            return FALSE;
        params->himl = m_hImageList;
        return ImageList_DrawIndirect(params);
    }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
};
