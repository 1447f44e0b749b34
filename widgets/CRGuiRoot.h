// CRGuiRoot.h: the one real window behind a widget tree. It is a CWnd and, at the same time,
// the tree's top container (level 0, type name "Root"). It turns window messages into widget
// events, keeps the focus widget and path, owns the in-place editor, the drop-down list window
// and the installed mouse handler, offers the drawing services (colour, metric and font
// tables, image list, pens) and paints the whole tree through one flicker-free memory DC.
//
// Window class "RegisterWindowClass" registers "RGuiRoot" once per process (a second
// registration, ERROR_CLASS_ALREADY_EXISTS, counts as success); dialog templates place it as a
// custom control that a dialog attaches a root to (AttachToControl).
//
// Implemented in CRGuiRoot.cpp (window, messages, routing), CRGuiRootDraw.cpp (drawing
// services), CRGuiRootFocus.cpp (focus and editor) and CRGuiRootDrop.cpp (drop-down list).
#pragma once

#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiPath.h"

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class CCmdUI;
class CRGuiChkBox;
class CRGuiCombo;
class CRGuiCtrl;
class CRGuiDropTarget;
class CRGuiEdit;
class CRGuiGrid;
class CRGuiTabSet;
class CRGuiMenuItem;
class CRGuiMsHndlr;
class CRGuiRootDrop;
class CxImage;

// Colour table indexes.
enum {
    RGC_CLR_FIELD = 0, RGC_CLR_FIELDFOCUS = 1, RGC_CLR_FACE = 2, RGC_CLR_SHADOW = 3, RGC_CLR_DARK = 4,
    RGC_CLR_SELECT = 5, RGC_CLR_LINE = 6, RGC_CLR_LIGHT = 7, RGC_CLR_FRAMELIGHT = 8, RGC_CLR_TEXT = 9,
    RGC_CLR_TEXTRO = 10, RGC_CLR_FRAMEFOCUS = 11, RGC_CLR_FRAME = 12, RGC_CLR_COUNT = 13
};
// Metric table indexes.
enum {
    RGM_LINEHEIGHT = 2, RGM_TEXTHEIGHT = 3, RGM_FRAMEHEIGHT = 4, RGM_FRAMEWIDTH = 5, RGM_MARGINV = 6,
    RGM_MARGINH = 7, RGM_INDENT = 8, RGM_GAP = 9, RGM_CHECKHEIGHT = 10, RGM_CHECKWIDTH = 11,
    RGM_MINTHUMB = 12, RGM_SCROLLWIDTH = 13, RGM_SCROLLGAP = 14, RGM_METRIC_COUNT = 15
};

class CRGuiRoot : public CWnd, public CRGuiCont {
public:
    CRGuiRoot();
    // Destroys the window first (so WM_DESTROY still sees the whole tree), then the focus
    // path, the editor, the drop-down list, the fonts, the mouse handler, and the tree.
    ~CRGuiRoot() override;

    // Registers the "RGuiRoot" window class once; TRUE when it exists.
    static BOOL RegisterWindowClass();
    // The in-place editor every root makes on its first BeginEdit: CRGuiCtrlEdit unless
    // another factory is set (null: no editor).
    using EditorFactory = CRGuiCtrl* (*)(CRGuiRoot* root);
    static void SetEditorFactory(EditorFactory factory);
    static EditorFactory GetEditorFactory();

    // Creates the root as a child window of `parent`.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    // Attaches to the "RGuiRoot" control `id` of a dialog, then InitWindow and RecalcLayout.
    BOOL AttachToControl(CWnd* dialog, UINT id = RGUI_ROOT_CONTROL_ID);

    using CRGui::Invalidate;
    using CRGui::SetFocus;
    using CWnd::OnCommand;

    // Window part.
    void InitWindow();
    // Makes the root accept drops (its drop target registered while the window exists).
    void EnableDrop();
    virtual void BeginEdit(CRGui* widget, BOOL dropButton);
    virtual void OnEditKillFocus(CRGuiCtrl* control, CWnd* newFocus);
    virtual void RecalcLayout();

    // Routing.
    BOOL DispatchCommand(int code, INT_PTR arg);
    // Posts the command to this window; safe from any thread.
    void PostCommand(int code, INT_PTR arg);
    void PostToParent(int id, INT_PTR data);
    // Installs a mouse handler (deleting one installed before, and its capture); null removes.
    void SetMouseHandler(CRGuiMsHndlr* handler);
    CRGuiMsHndlr* GetMouseHandler() const { return m_handler; }
    void SetCapture(BOOL on);
    // Starts timer 5003; a negative value means the repeat delay.
    void SetTimer(int ms);
    void KillTimer();
    int GetLogPixelsX();
    // Forgets the focus, pending focus, mouse handler, editor binding and drop list that lie
    // in `w`: called before a subtree is deleted.
    void ForgetSubtree(const CRGui* w);
    // Invalidates a rectangle of the window without erasing, once the window is ready.
    void InvalidateArea(const RECT* r);

    // Drawing services (CRGuiRootDraw.cpp).
    CDC* GetPaintDC();
    void ReleasePaintDC();
    void PushClip(const RECT* r, int saved[2]);
    void PopClip(const int saved[2]);
    void InitFonts();
    CFont* GetDefaultFont();
    int AddFont(const CRFont* font);
    void SelectFont(int index);
    int GetAveCharWidth(CRGui* fontOf);
    void GetTextExtent(SIZE* out, const char* text, CRGui* fontOf = nullptr);
    int GetTextHeight(CRGui* fontOf = nullptr);
    int CalcTextHeight(const char* text, int width, CRGui* fontOf);
    int MeasureMaxWidth(const std::vector<CString>& texts, CRGui* fontOf);
    void AdjustFrameRect(RECT* r, UINT state);
    void FillRect(const RECT* r, COLORREF c);
    void FillFieldRect(const RECT* r);
    void FillAround(const RECT* outer, const RECT* inner);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawLineColor(int x1, int y1, int x2, int y2, COLORREF c);
    void DrawFrame(const RECT* r, COLORREF c);
    void DrawRoundFrame(const RECT* r, COLORREF c);
    void DrawBlueFrame(const RECT* r);
    void Draw3DFrame(CDC* dc, const RECT* r, int style);
    void DrawFocusFrame(RECT* r, UINT state);
    void DrawWidgetFrame(RECT* r, UINT state);
    void DrawBtnFrame(RECT* r, UINT state, BOOL pressed);
    void DrawSplitterBarH(RECT* r);
    void DrawSplitterBarV(RECT* r);
    void DrawListBack(RECT* r, UINT state);
    void DrawImageCentered(CDC* dc, const RECT* r, int cx, int cy, int image);
    static int GetButtonImage(int kind, BOOL active);
    void DrawImageButton(const RECT* r, int kind, BOOL pressed, UINT state);
    void DrawCheckMark(const RECT* r, BOOL set);
    void DrawBitmap(CBitmap* bitmap, const RECT* src, const RECT* dst);
    // A decoded picture stretched into the rectangle; nothing without one.
    void DrawImage(const CxImage* image, const RECT* r);
    void DrawFieldBack(const RECT* r, BOOL thumb, UINT state);
    void DrawTreeLines(int kind, const RECT* r, COLORREF c);
    void DrawTrackLineH(int y);
    void DrawTrackLineV(int x);
    void DrawText(const RECT* r, int justify, int fontIndex, COLORREF text, COLORREF back, const char* s,
                  BOOL wordBreak);
    void DrawTextTransparent(const RECT* r, int justify, int fontIndex, COLORREF text, const char* s,
                             BOOL wordBreak);
    void SetCursorShape(int shape);
    void GetCheckRect(CRGui* w, RECT* out);
    UINT TrackMenu(CRGuiMenuItem* items, int x, int y);

    // Painters of the basic controls, so that all fields look alike (CRGuiRootPaint.cpp).
    void DrawChkBox(CRGuiChkBox* box);
    void DrawCombo(CRGuiCombo* combo);
    void DrawEdit(CRGuiEdit* edit);
    void DrawEditDrop(CRGuiEdit* edit, BOOL button, BOOL pressed, BOOL busy, const char* text);
    void DrawTab(CRGuiTabSet* tabs, int index);
    void DrawHeaderCell(const RECT* r, const char* text, int fontIndex, BOOL highlight);
    void DrawRowHeaderCell(CRGuiGrid* grid, int row, const RECT* r, const char* text);

    // Focus and editor (CRGuiRootFocus.cpp).
    BOOL SetFocusWidget(CRGui* widget, BOOL force);
    void SetFocusLater(CRGui* widget);
    void ApplyFocus(CRGui* widget);
    enum { FOCUS_NEXT = 2, FOCUS_PREV = 3 };
    BOOL MoveFocus(int dir);
    BOOL ClearFocusWithin(const CRGui* widget);
    CRGui* GetFocusAncestor(int depth);
    CRGui* GetFocusWidget() const { return m_focus; }
    void TakeWindowFocus();
    void EndEdit();
    void PositionEditor(BOOL force);
    void HideEditor();
    void ShowFocus(BOOL scroll);
    int GetDropButtonRect(CRGui* w, RECT* out);

    // Drop-down list (CRGuiRootDrop.cpp).
    void BeginDropList();
    void AddDropItem(const char* text, BOOL selectable = TRUE, int indent = 0, const char* text2 = nullptr);
    void ShowDropList(CRGui* owner, int current, int maxRows, BOOL activate);
    void CloseDropList();
    CRGui* GetDropOwner() const;
    BOOL ForwardKeyToDrop(UINT vk);
    CRGuiRootDrop* GetDropList() const { return m_dropList; }

    // The container part.
    BOOL CanLoseFocus() override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL OnKeyDown(UINT vk) override;
    // Character 3 (Ctrl+C) that no widget took copies, as key code 3 does.
    BOOL OnChar(UINT ch) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    // The process-wide flag that a paint of some root is running.
    static BOOL IsPainting();

    int m_dcUse = 0;
    int m_curFont = -1;
    int m_trackH = -1;
    int m_clipDepth = 0;
    int m_trackV = -1;
    int m_repeatDelay = 500;
    int m_metrics[RGM_METRIC_COUNT];
    int m_cursorShape = 0;
    HCURSOR m_cursors[3];
    BOOL m_ready = FALSE;
    BOOL m_focusFirst = TRUE;
    BOOL m_captureHeld = FALSE;
    BOOL m_clickClearsFocus = TRUE;
    CDC* m_paintDC = nullptr;
    COLORREF m_colors[RGC_CLR_COUNT];
    RECT m_editInsets{};
    CImageList m_images;
    CPen m_pens[3];
    CPen m_linePen;                // DrawLineColor's pen, made again only for another colour
    COLORREF m_linePenColor = 0;
    CBitmap m_paintSurface;        // the off-screen surface of the last paint, kept for the next
    CRGui* m_focus = nullptr;
    CRGui* m_pendingFocus = nullptr;
    CRGuiCtrl* m_activeCtrl = nullptr;
    CRGuiCtrl* m_editor = nullptr;
    CRGuiMsHndlr* m_handler = nullptr;
    CRGuiPath* m_path = nullptr;
    CRGuiRootDrop* m_dropList = nullptr;
    CRGuiDropTarget* m_dropTarget = nullptr;
    CTypedPtrArray<CPtrArray, CRGuiFont*> m_fonts;

protected:
    // Message handlers.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint p);
    afx_msg void OnLButtonDown(UINT flags, CPoint p);
    afx_msg void OnLButtonUp(UINT flags, CPoint p);
    afx_msg void OnMouseMove(UINT flags, CPoint p);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint p);
    afx_msg void OnRButtonDown(UINT flags, CPoint p);
    afx_msg void OnRButtonUp(UINT flags, CPoint p);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnRGuiCommand(WPARAM wParam, LPARAM lParam);
    afx_msg void OnEditCopy();
    afx_msg void OnUpdateEditCopy(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

    // Routes a mouse event through the handler, then the tree.
    void RouteMouse(int event, UINT flags, int x, int y);
    // Applies a handler's answer; TRUE when the event was used.
    BOOL ApplyHandlerResult(int result);
    // The navigation keys a focus widget is given (Tab, Return, Escape, pages, ends, arrows,
    // Insert, Delete, F1 to F24).
    static BOOL IsNavigationKey(UINT vk);
    // Redraws the tracking lines the root still records (after a paint covered them).
    void RestoreTrackLines(const RECT* painted);

    BOOL m_destroying = FALSE;
    friend class CRGuiRootDrop;
};
