// CRGui.h: the base of every widget. Widgets are plain objects in a tree (not windows): each
// keeps its rectangle in the client coordinates of the root window that hosts the tree, draws
// through the root's services, and passes events it does not handle to its parent.
//
// Layout protocol: the parent calls CalcSize(cx, cy) with the space it offers (the widget
// stores the size it takes), then SetPos(x, y); Relayout repeats both with the current values.
#pragma once

#include "widgets/RGuiDefs.h"

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class COleDataSource;
class CRFont;
class CRGuiCnfg;
class CRGuiCont;
class CRGuiPath;
class CRGuiRoot;
class CRGuiVisitor;
class CRStrmIn;

// The column-format record a grid fills from its cell templates when it exports columns.
struct CRGuiColFormat {
    int justify = 0;
};

class CRGui {
public:
    CRGui();
    virtual ~CRGui();
    CRGui(const CRGui&) = delete;
    CRGui& operator=(const CRGui&) = delete;

    // Lets an ancestor choose the background drawn behind `who`; the colour is left unchanged
    // at the top. Callers preset the colour and ask the widget itself.
    virtual void GetBkColor(CRGui* who, COLORREF* colour);
    virtual BOOL IsCloneable();
    virtual CRGui* Clone();
    // Saves or restores layout state under a "/"-joined path of type names; nothing here.
    virtual void ExchangeCnfg(const char* path, CRGuiCnfg* store, BOOL save);
    // Records index, parent and the parent's root, then SetLevel(parent level + 1).
    virtual void SetParent(CRGuiCont* parent, int index);
    // The text for copying and dragging; empty here.
    virtual void GetText(CString& text);
    virtual void Draw(const RECT* clip);
    virtual BOOL IsTabStop();
    // Asked before the focus leaves: commit or validate; FALSE keeps the focus.
    virtual BOOL CanLoseFocus();
    // Reverts an uncommitted change; TRUE when something was reverted.
    virtual BOOL CancelEdit();
    // Makes this widget the focus (not forced); FALSE when it already is, else the root's answer.
    virtual BOOL SetFocus(int x, int y);
    // TRUE when the rectangle (null: the own one) lies wholly inside this widget and every
    // ancestor, edges included.
    virtual BOOL IsRectVisible(const RECT* rect = nullptr);
    // Asks the parent to bring the rectangle (null: the own one) into view.
    virtual void EnsureVisible(const RECT* rect = nullptr);
    virtual BOOL IsContainer();
    virtual void SetPos(int x, int y);
    virtual UINT GetDrawState();
    virtual void SetLevel(int level);
    // A widget command: RGC_CANCEL reverts (CancelEdit); everything else and an unreverted
    // cancel go to the parent. FALSE at the top.
    virtual BOOL OnCommand(int code, INT_PTR arg, INT_PTR data);
    virtual BOOL OnDrag(int event, int x, int y);
    virtual void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus);
    virtual BOOL OnChar(UINT ch);
    virtual BOOL OnKeyDown(UINT vk);
    virtual CRGui* ForwardToTop(int a, int b);
    virtual BOOL OnMouse(int event, UINT flags, int x, int y);
    virtual BOOL Refresh(int flags);
    virtual void GetFormat(CRGuiColFormat* format);
    virtual BOOL GetReadOnly();
    virtual void SetReadOnly(BOOL readOnly);
    // Asks the root to repaint the own rectangle (grown by the focused frame when the parent
    // draws its children unframed); nothing without a root.
    virtual void Invalidate();
    virtual void Relayout();
    // Reads properties until the object ends; unknown nested objects are skipped whole.
    virtual void Load(CRStrmIn* in);
    // "Color", "Font", "Justify", "ReadOnly"; FALSE for any other name.
    virtual BOOL LoadProperty(CRStrmIn* in);
    virtual void CalcSize(int cx, int cy) = 0;
    virtual void Accept(CRGuiVisitor* v);

    void GetRect(RECT* out) const;
    void MapRect(RECT* out, const RECT* rel) const;
    void ToLocal(POINT* out, int x, int y) const;
    void GetScreenRect(RECT* out) const;
    void GetAlignedOrigin(POINT* out, int cx, int cy, const RECT* rect = nullptr) const;
    // The own font's index in the root's font table, looked up once; -1 without an own font.
    int GetFontIndex();
    BOOL IsWithin(const CRGui* other) const;
    // Text in the widget's font and colour over the background GetBkColor gives (white unless
    // an ancestor changes it).
    void DrawText(const RECT* rect, int justify, const char* text, BOOL wordBreak);
    // Drags GetText as CF_TEXT (copy) from the widget's screen rectangle; TRUE when dropped.
    BOOL StartTextDrag();
    // The one data source of the process for text and grid drags, emptied before each drag.
    static COleDataSource* GetDragSource();

    // An entry of the root's metric or colour table (the initial values without a root).
    int Metric(int index) const;
    COLORREF Colour(int index) const;

    CRGuiCont* GetParentCont() const { return m_parent; }
    CRGuiRoot* GetRoot() const { return m_root; }

    int m_index = -1;     // position in the parent; -1 while detached
    int m_fontIndex = -1; // cached font table index; -1: not looked up yet
    int m_level = 0;      // depth: 0 for a root's container part
    BOOL m_tabStop = FALSE;
    BOOL m_readOnly = FALSE;
    int m_justify = 0;    // 0 left, 1 centre, 2 right
    int m_cx = 0, m_cy = 0;
    int m_x = 0, m_y = 0;
    COLORREF m_color = 0; // text colour
    CString m_typeName;   // "Btn", "ContVSB", "Root" ...; empty here
    CRFont* m_font = nullptr; // own font (owned); null: the root's default
    CRGuiCont* m_parent = nullptr;
    CRGuiRoot* m_root = nullptr;
};
