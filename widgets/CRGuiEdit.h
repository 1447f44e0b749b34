// CRGuiEdit.h: the text field. It is drawn by the root like any widget; while it has the focus
// the root lays the in-place editor (CRGuiCtrlEdit) over it, and the typed text reaches the
// widget only when it is committed (focus change, Return, Tab). A subclass validates and
// stores the text (StoreText), gives the limit (GetMaxLength) and re-reads the bound value
// (LoadText).
#pragma once

#include "widgets/CRGui.h"

class CRGuiEdit : public CRGui {
public:
    CRGuiEdit();

    void GetText(CString& text) override;
    void Draw(const RECT* clip) override;
    // Commits the editor's text; a refusal shows its message and keeps the focus.
    BOOL CanLoseFocus() override;
    // Throws the typed text away (the editor shows the stored text again); FALSE without an
    // active editor.
    BOOL CancelEdit() override;
    // Copy of a focused field without an editor (read-only fields).
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    // A press offers the text as a drag first; without a drop it focuses the field.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    // Re-reads the bound value; a focused field whose value changed shows it in its editor
    // unless the editor holds typing, which is kept for the next commit.
    BOOL Refresh(int flags) override;
    void CalcSize(int cx, int cy) override;
    void Accept(CRGuiVisitor* v) override;

    virtual CString GetEditText();
    // Validates and stores the text (in the bound data and m_text); FALSE with a message in
    // `error` refuses it.
    virtual BOOL StoreText(const char* text, CString& error) = 0;
    virtual int GetMaxLength() = 0;
    // Re-reads the bound value into m_text; TRUE when it changed.
    virtual BOOL LoadText(int flags) = 0;
    virtual void BeginEdit();
    // Whether the root's active editor is this field's and holds typing not committed yet
    // (never for a read-only field).
    BOOL HoldsTyping();
    // Ends the field's editor and begins it again on the widget's text (the field has the
    // focus and a root).
    void RestartEdit();

    BOOL m_multiLine = FALSE;
    BOOL m_forceStore = FALSE;
    CString m_text;
};
