// CRGuiColPropWks.h: a read-only worksheet grid cell: the text of its row's stored page value
// (never the working copy of a row under edit), on one line.
#pragma once

#include "widgets/CRGui.h"

class CQrvPropDefn;
class CQrvPropVal;

class CRGuiColPropWks : public CRGui {
public:
    explicit CRGuiColPropWks(CQrvPropDefn* defn);

    void GetBkColor(CRGui* who, COLORREF* colour) override;
    BOOL IsCloneable() override { return TRUE; }
    // A cell on the same definition with the template's font, justification, colour and text.
    CRGui* Clone() override;
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // A left press on a cell that is not the focus makes it the focus.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL Refresh(int) override { return ValueLoad(); }

    // The text = the value's text (empty without one); TRUE when it changed.
    virtual BOOL ValueLoad();
    // The stored value of the row's record.
    virtual CQrvPropVal* PropValGet();

    CQrvPropDefn* m_defn; // not owned
    CString m_text;
};
