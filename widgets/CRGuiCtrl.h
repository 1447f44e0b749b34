// CRGuiCtrl.h: the interface of a native control that the root lays over the focused widget
// (the in-place editor). The root binds it to a widget, shows it over the widget's rectangle
// and hides it when the focus moves on.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CRGui;
class CRGuiRoot;

class CRGuiCtrl {
public:
    virtual ~CRGuiCtrl() = default;
    // Binds the control to a widget (null: none).
    virtual void Bind(CRGui* widget) = 0;
    virtual CRGui* GetWidget() = 0;
    // Clears the modified flag and forgets the widget.
    virtual void Detach() = 0;
    virtual BOOL GetSelText(CString& text) = 0;
    // Puts the widget's text in, selects all of it, clears the modified flag.
    virtual void LoadText() = 0;
    virtual void GetText(CString& text) = 0;
    // Whether the text was changed (typed, pasted, ReplaceSel) since it was loaded or
    // committed.
    virtual BOOL IsModified() = 0;
    // Gives the text to the widget when modified or forced; FALSE with an error when refused.
    virtual BOOL Commit(CString& error, BOOL force) = 0;
    virtual void BeforePaint() = 0;
    virtual void AfterPaint() = 0;
    virtual void ReplaceSel(const char* text, BOOL all) = 0;
    virtual void* GetReserved() { return m_reserved; }
    virtual void Focus() = 0;
    // Hides the window and sets the hidden flag.
    virtual void Hide() = 0;
    // Places and shows the window over the rectangle (nothing while hidden unless forced).
    virtual void Show(const RECT& rect, BOOL force) = 0;
    // The window of the control, for focus comparisons; null when none exists.
    virtual HWND GetHwnd() = 0;

    void* m_reserved = nullptr;
    BOOL m_hidden = TRUE;
    CRGuiRoot* m_root = nullptr;
};
