// CRGuiListMap.h: the worksheet side of the entity mapping dialog: one CRGuiLRowMap per
// property definition of the worksheet, under five headed columns ("QRV Property", "QRV Value",
// "R/O", "CAD Property", "VMap") whose inner edges are dragged in the heading band. A row edits
// one property mapping: its fixed value and read-only mark through the Map editors
// (CRGuiMapHost), its CAD property by a dropped id in the "QrvEntMapCadPropID" format, and its
// value pairs through the value mapping dialog (command 100). Every change is stored in the
// mapping being edited (CQrvEntMapEdit::PropSet), which marks it changed.
#pragma once

#include "ui/CRGuiMapHost.h"
#include "widgets/CRGuiLRow.h"
#include "widgets/CRGuiList.h"

#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"

class CQrvEntMapEdit;
class CQrvMemPropDefn;

// The command of a row's value-map button.
enum { QRV_CMD_VALUEMAP = 100 };

class CRGuiListMap : public CRGuiList {
public:
    explicit CRGuiListMap(CQrvEntMapEdit* edit);

    // The x (root client coordinates) of column edge i: below 1 the inner left edge, above 4
    // the inner right edge, else the inner left edge + the inner width x fraction i, rounded.
    int ColEdge(int i);
    // The same from the inner left edge (where the rows begin).
    int ColOffset(int i);
    // The list's width less both margins, the scroll bar and 2.
    int InnerWidth();

    void CalcSize(int cx, int cy) override;
    int GetRowHeight() override;
    int GetHeaderHeight() override;
    int GetMarginX() override { return 4; }
    void DrawHeader(const RECT* clip) override;
    // A mouse event within half a gap of edges 1 to 4 installs the edge's drag.
    BOOL OnHeaderMouse(int event, UINT flags, int x, int y) override;
    // RGC_HDRAG: the dragged edge's new place (kept between its neighbours).
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    CQrvEntMapEdit* m_edit; // not owned
    int m_dragEdge = -1;
    double m_cols[5] = {0.0, 0.28, 0.56, 0.64, 0.92};
};

class CRGuiLRowMap : public CRGuiLRow, public CRGuiMapHost {
public:
    // `mapping`: the stored mapping of the definition (copied), or null for a new one named
    // after the definition. Children: 0 the R/O mark, 1 the value-map button, 2 the fixed-value
    // editor of the definition's list code (none for codes other than 0, 1, 2, 3 and 5).
    CRGuiLRowMap(const CQrvMemPropDefn* defn, const CQrvEntMapProp* mapping, CQrvEntMapEdit* edit);

    // The list the row lies in, or null.
    CRGuiListMap* ListGet() const;
    // Whether the value-map button is offered: a CAD source, list code 2 or 5, and a value
    // list the entity reports for the CAD property.
    BOOL ValueMapOffered();
    // Stores the working mapping in the mapping being edited, then refreshes and repaints.
    void Store();

    // CRGuiMapHost.
    CQrvPropDefn* PropDefnGet() override { return &m_defn; }
    BOOL HasFixedValue() override;
    CString GetFixedValue() override;
    void SetFixedValue(const char* text) override;
    BOOL RdOnlyGet() override { return m_prop.RdOnly; }
    void RdOnlySet(BOOL rdOnly) override;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    void GetBkColor(CRGui* who, COLORREF* colour) override;
    // Enter and over accepted when the data offers the format; a drop of another id sets it.
    BOOL OnDrag(int event, int x, int y) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    CQrvEntMapProp m_prop; // the working copy
    CQrvPropDefn m_defn;   // made from the catalogue definition
    CQrvEntMapEdit* m_edit; // not owned
    BOOL m_buttonShown = FALSE;

private:
    // Places the children in their columns (the button only when offered).
    void PlaceChildren();
    void ValueMapEdit();
};

// A mouse event at x within half a gap of a heading's edge installs the horizontal drag of that
// edge (RGC_HDRAG to the list on release); TRUE then.
BOOL QrvHeaderEdgeDrag(CRGui* list, const RECT& header, int edge, int x);
// Reads the text a drag carries in the "QrvEntMapCadPropID" format into `out`; FALSE when the
// drag being dispatched to `w`'s root has no data in that format.
BOOL QrvEntMapDragText(CRGui* w, CString* out);
// The drag protocol of the rows that take CAD ids and values: enter and over are accepted
// (copy and move) when the data offers the format and not handled otherwise; leave and gone
// are handled without effect; a drop offering the format is accepted and its text given in
// `dropped` (TRUE answered); other events are not handled. `*isDrop` tells a drop.
BOOL QrvEntMapDragEvent(CRGui* w, int event, CString* dropped, BOOL* isDrop);
