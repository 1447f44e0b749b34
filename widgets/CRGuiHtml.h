// CRGuiHtml.h: a widget that keeps an HTML view (control id 5002) over its rectangle, 1 pixel
// inside a white outline. The view is made on the first paint and moved at every paint, so a
// re-layout of the tree moves it; a URL set before that loads when the view is made.
#pragma once

#include "widgets/CRGui.h"

class CRHtmlCtrl;

#define RGUI_HTML_CONTROL_ID 5002

class CRGuiHtml : public CRGui {
public:
    CRGuiHtml() = default;
    // Deletes the view (destroying its window).
    ~CRGuiHtml() override;

    void Draw(const RECT* clip) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    // Stores the URL; with a view and a non-empty URL, navigates at once.
    void SetUrl(const char* url);
    void CreateView();
    void PositionView();

    CString m_url;
    CRHtmlCtrl* m_view = nullptr;
};
