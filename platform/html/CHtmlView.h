// CHtmlView.h: the web browser control as a child window: Navigate2 loads a page and shows
// it, scrolled by the bar at its right, the wheel and the keys; a link click goes through
// OnBeforeNavigate2 (whose cancel flag stops it) and then navigates.
//
// Pages: file addresses (file:///..., file:// with a Windows path, a plain path) are read at
// the next message pump as HTML whatever their extension; http and https pages, with their
// style sheets and pictures, are fetched on a worker thread whose results are posted back. A
// newer Navigate2 drops an older pending one. A page that cannot be loaded shows a short
// error page. No scripts, forms or plug-ins run.
//
// Safety: an http(s) page never reaches a file (its file links and resources are refused and
// logged); @import nests at most 4 deep and no sheet is imported twice; a page is read up to
// 4 MB, a style sheet up to 1 MB, a picture up to 8 MB; the values of password= and
// value(password)= show as *** in the log and on error pages.
//
// Notices, in order: OnBeforeNavigate2, then (when loaded) OnNavigateComplete2 and
// OnDocumentComplete. The destructor ends the worker threads.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CWnd.h"

#include <memory>
#include <string>
#include <vector>

#ifndef VT_CBYTEARRAY_DEFINED
#define VT_CBYTEARRAY_DEFINED
class CByteArray : public CArray<BYTE, BYTE> {};
#endif

// The browser object behind the view (its automation interface in the system's terms): the
// view keeps it from creation until it is released.
class CHtmlBrowser {
public:
    virtual ~CHtmlBrowser() = default;
    virtual void Release() = 0;
};

class CHtmlView : public CWnd {
    DECLARE_DYNAMIC(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    // Creates the view window (class "VtHtmlView"; `className` is ignored).
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    // Starts a navigation and returns at once.
    void Navigate2(LPCTSTR url, DWORD flags = 0, LPCTSTR targetFrameName = nullptr, LPCTSTR headers = nullptr,
                   LPVOID postData = nullptr, DWORD postDataLen = 0);
    // The address of the page shown (empty before the first).
    CString GetLocationURL() const;

    virtual void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrameName, CByteArray& postedData,
                                   LPCTSTR headers, BOOL* cancel);
    virtual void OnNavigateComplete2(LPCTSTR url);
    virtual void OnDocumentComplete(LPCTSTR url);

    // For tests: every navigation step ("navigate <url>", "cancelled ...", "refused ...",
    // "complete ...", "document ...", "error ...: <reason>"), addresses masked.
    const std::vector<std::string>& GetNavigationLog() const;
    // The number of the latest navigation started (1, 2, ... in order; 0 before the first).
    // A navigation cancelled by OnBeforeNavigate2 takes no number.
    int GetNavigation() const;
    // Pumps messages until the document of navigation `navigation` has completed (TRUE, at
    // once when it already has), or `ms` pass in real time, or a newer navigation has
    // replaced it before it completed (FALSE: a replaced navigation never completes).
    BOOL WaitForDocument(int navigation, DWORD ms);
    // The vertical scroll offset in pixels and the page's full height.
    int GetScrollOffset() const;
    int GetDocumentHeight() const;

    CHtmlBrowser* m_pBrowserApp = nullptr;

protected:
    BOOL m_deleting = FALSE; // the destructor runs
    // A view deletes itself when its window is gone (as document views do).
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint p);
    afx_msg void OnLButtonUp(UINT flags, CPoint p);
    afx_msg void OnMouseMove(UINT flags, CPoint p);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnLoaded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    friend struct Impl;
};
