// CRGuiListMapVal.h: the worksheet side of the value mapping dialog: one CRGuiLRowMapVal per
// item of the definition's value list, in list order, with the CAD value paired with it in the
// working mapping. Two headed columns ("QRV Value", "CAD Value") meet at a split dragged in the
// heading band (kept within 0.1 and 0.9). A CAD value dropped on a row pairs it with the row's
// worksheet value (CQrvEntMapProp::ValMapSet); an empty one removes the pair.
#pragma once

#include "widgets/CRGuiLRow.h"
#include "widgets/CRGuiList.h"

#include "platform/mfc/CString.h"

class CQrvEntMapProp;
class CQrvPropDefn;

class CRGuiListMapVal : public CRGuiList {
public:
    // Rows for the definition's list items (none without a list); `work` is not owned.
    CRGuiListMapVal(const CQrvPropDefn* defn, CQrvEntMapProp* work);

    // The heading band's left edge + its width x the split, rounded; the band runs from the
    // inner left edge to the scroll bar.
    int SplitX();

    int GetRowHeight() override;
    int GetHeaderHeight() override;
    void DrawHeader(const RECT* clip) override;
    // A mouse event within half a gap of the split installs its drag.
    BOOL OnHeaderMouse(int event, UINT flags, int x, int y) override;
    // RGC_HDRAG: the new split, kept within 0.1 and 0.9.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    double m_split = 0.5;
    CQrvEntMapProp* m_work; // not owned

private:
    void BandGet(int* left, int* right);
};

class CRGuiLRowMapVal : public CRGuiLRow {
public:
    CRGuiLRowMapVal(const char* qrvValue, const char* cadValue);

    CRGuiListMapVal* ListGet() const;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // The drag protocol of the mapping rows; a dropped value other than the row's is paired.
    BOOL OnDrag(int event, int x, int y) override;

    CString m_qrvValue;
    CString m_cadValue;
};
