// CRGuiListCADProp.h: the CAD side of the entity mapping dialogs. CRGuiListCADProp lists the
// entity's CAD properties (CRGuiLRowCADProp: its name, else its id, else "(none)"), and
// CRGuiListCADPropVal the values a CAD property may take (CRGuiLRowCADPropVal: the value, or
// "<none>"). Both rows are white text on grey (black with the focus), and a left press starts
// a copy drag of the row's id or value (empty for the last row) in the "QrvEntMapCadPropID"
// format, once the pointer leaves the row.
#pragma once

#include "widgets/CRGuiLRow.h"
#include "widgets/CRGuiList.h"

#include "platform/mfc/CString.h"

class CQrvEntCADProp;

class CRGuiListCADProp : public CRGuiList {
public:
    CRGuiListCADProp();
    // The root's text height + 2.
    int GetRowHeight() override;
    // `m_heading` over the width left of the scroll bar (less 3), an empty heading over the
    // rest.
    void DrawHeader(const RECT* clip) override;

    CString m_heading = "CAD Property";
};

class CRGuiLRowCADProp : public CRGuiLRow {
public:
    // `prop`: the CAD property (not owned; the mapping being edited keeps it), or null for
    // "(none)".
    explicit CRGuiLRowCADProp(CQrvEntCADProp* prop);

    // The CAD property id, or "(none)".
    virtual CString TextGet();
    // What the row shows.
    virtual CString DisplayGet();
    // What a drag carries.
    virtual CString DragTextGet();

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // After the row's own press handling, a left press drags DragTextGet.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;

    CQrvEntCADProp* m_prop;
};

class CRGuiListCADPropVal : public CRGuiListCADProp {
public:
    CRGuiListCADPropVal() { m_heading = "CAD Value"; }
};

class CRGuiLRowCADPropVal : public CRGuiLRowCADProp {
public:
    // `value`: a CAD value; empty for the row that stands for none.
    explicit CRGuiLRowCADPropVal(const char* value);

    CString TextGet() override { return m_value; }
    CString DisplayGet() override;
    CString DragTextGet() override { return m_value; }

    CString m_value;
};
