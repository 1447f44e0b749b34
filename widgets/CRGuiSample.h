// CRGuiSample.h: the sample widget tree of vt-widget-sample, in a window of its own: text
// fields, a combo with its drop-down list open, a check box, buttons, a tab set, a grid over
// 100,000 records and an HTML pane on a file page with a picture.
#pragma once

#include "widgets/CRGuiRoot.h"

#include <memory>
#include <string>

class CRGuiSample {
public:
    CRGuiSample();
    ~CRGuiSample();
    CRGuiSample(const CRGuiSample&) = delete;
    CRGuiSample& operator=(const CRGuiSample&) = delete;

    // Creates the window (visible when `show`), builds the tree, focuses the field and opens
    // the drop-down list under it; with quitOnClose, closing the window posts WM_QUIT. FALSE
    // when the window cannot be made.
    BOOL Create(BOOL show, BOOL quitOnClose = FALSE);
    // Saves the window's and the drop-down list's pictures (the list's beside the first, with
    // "-drop" before the extension). FALSE when a picture cannot be written.
    BOOL SavePictures(const std::string& path);
    void Destroy();
    // Waits (real time, pumping messages) until the HTML pane's page is shown; TRUE at once
    // when it already is.
    BOOL WaitForPage(int ms);

    HWND GetHwnd() const;
    CRGuiRoot* GetRoot() const { return m_root; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    CRGuiRoot* m_root = nullptr;
};
