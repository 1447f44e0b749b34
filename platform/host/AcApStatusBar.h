// AcApStatusBar.h: a document's drawing status bar and its panes.
//
// Panes are not owned by the bar: the application that adds a pane deletes it after removing
// it. Add answers the pane's index (-1 when the pane is null or in the bar already). Text width
// is measured with the window layer's default GUI font, in pixels. The host removes every pane
// of a document's bar before the document is destroyed (after documentToBeDestroyed), so an
// application removes and deletes its panes in that notification.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CRect.h"
#include "platform/win32/types.h"

class AcApStatusBar;

class AcStatusBarItem {
public:
    virtual ~AcStatusBarItem() = default;
    virtual void OnLButtonDown(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnRButtonDown(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }

    BOOL SetToolTipText(const char* text);
    const std::string& GetToolTipText() const { return m_tooltip; }
    BOOL SetVisible(BOOL visible) { m_visible = visible != FALSE; return TRUE; }
    BOOL IsVisible() const { return m_visible ? TRUE : FALSE; }
    BOOL Enable(BOOL enable) { m_enabled = enable != FALSE; return TRUE; }
    BOOL IsEnabled() const { return m_enabled ? TRUE : FALSE; }

private:
    std::string m_tooltip;
    bool m_visible = true;
    bool m_enabled = true;
};

class AcPane : public AcStatusBarItem {
public:
    enum PaneStyle { kPopOut = 0x01, kNoBorders = 0x02, kPopUp = 0x04, kCommand = 0x08, kStretch = 0x10 };
    BOOL SetText(const char* text);
    const std::string& GetText() const { return m_text; }
    BOOL SetStyle(int style) { m_style = style; return TRUE; }
    int GetStyle() const { return m_style; }
    BOOL SetMinWidth(int width) { m_minWidth = width; return TRUE; }
    int GetMinWidth() const { return m_minWidth; }
    BOOL SetMaxWidth(int width) { m_maxWidth = width; return TRUE; }
    int GetMaxWidth() const { return m_maxWidth; }

private:
    std::string m_text;
    int m_style = kPopOut;
    int m_minWidth = 0;
    int m_maxWidth = 0;
};

class AcApStatusBar {
public:
    int Add(AcPane* pane, BOOL bUpdate = TRUE);
    BOOL Remove(AcPane* pane, BOOL bUpdate = TRUE);
    BOOL RemoveAll(BOOL bUpdate = TRUE);
    AcPane* GetPane(int nIndex) const;
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    BOOL Update();
    // The width in pixels of the text in the status bar's font.
    int GetTextWidth(const char* text) const;
    int vtUpdates() const { return m_updates; }

private:
    std::vector<AcPane*> m_panes;
    int m_updates = 0;
};
