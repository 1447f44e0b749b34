// CRGuiImgQrv.h: one catalogue picture in a widget tree, downloaded from the portal by name
// (product, logo and option pictures). With a link text it is a hover button: under the mouse
// it is framed, and a click shows the link in the help dialog.
//
// The view is its request's sink and keeps only the request's ticket, never the request: the
// queue owns the request and may finish or delete it at any time. The view's end cancels the
// ticket, so a reply that comes late, fails or was cancelled never reaches a destroyed view.
// Replies arrive on the user-interface thread; a picture makes the view post RGC_RELAYOUT to
// its root.
#pragma once

#include "widgets/CRGui.h"

#include "portal/CQrvWebItem.h"

#include <memory>

class CxImage;

class CRGuiImgQrv : public CRGui, public CQrvImageSink {
public:
    // Queues the picture's download unless the name is empty.
    CRGuiImgQrv(const char* imageName, const char* sysCode);
    // Cancels a pending download; deletes the picture.
    ~CRGuiImgQrv() override;

    // The download's end: the picture (owned from now on) or null (failed, empty, not a
    // picture: the view stays blank).
    void OnImageLoaded(CxImage* image) override;

    // Where a picture of iw x ih is drawn in target: a wider picture scaled to the target's
    // width (height following its aspect, rounded; the top edge kept), a narrower one at its
    // own size centred horizontally at the top, an equal width filling the target.
    static RECT ImageRect(const RECT& target, int iw, int ih);

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    const CxImage* ImageGet() const { return m_image.get(); }
    // The ticket of the pending download, 0 when none.
    long long TicketGet() const { return m_ticket; }
    // The picture's width and height, 0 without one.
    int ImageWidth() const;
    int ImageHeight() const;

    BOOL m_hover = FALSE;
    CString m_sysCode;
    CString m_link; // the address a click shows; empty: no hover, no click
    CString m_name;

private:
    long long m_ticket = 0;
    std::unique_ptr<CxImage> m_image;
};
