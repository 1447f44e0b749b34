// CRGuiSample.h: the sample widget tree of vt-widget-sample: prompts over fields, buttons, a
// scrolling container of 40 rows, a focused field and an open drop-down list, in a window of
// its own. Its fields and buttons are plain stand-ins drawn through the root's services until
// the toolkit's controls exist.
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

    HWND GetHwnd() const;
    CRGuiRoot* GetRoot() const { return m_root; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    CRGuiRoot* m_root = nullptr;
};
