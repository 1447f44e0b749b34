// CRGuiColEditProp.h: a worksheet grid cell editing a text value (editor kind 3). It shows its
// row's page value, the working copy's in the row under edit; a typed text is checked against
// the definition and written into that copy only, then RGC_VALUECHANGED goes to the row (1
// when the definition filters other lists). Read-only outside the row under edit.
#pragma once

#include "widgets/CRGuiEdit.h"

class CQrvPropDefn;

class CRGuiColEditProp : public CRGuiEdit {
public:
    explicit CRGuiColEditProp(CQrvPropDefn* defn);

    // Colour 28 in the row holding the focus, else colour 26.
    void GetBkColor(CRGui* who, COLORREF* colour) override;
    BOOL IsCloneable() override { return TRUE; }
    // A cell on the same definition with the template's font, justification, colour and
    // multi-line option.
    CRGui* Clone() override;
    // Exactly as offered.
    void CalcSize(int cx, int cy) override;
    // LenMax when above 0, else 100.
    int GetMaxLength() override;
    BOOL LoadText(int flags) override;
    BOOL StoreText(const char* text, CString& error) override;

    CQrvPropDefn* m_defn; // not owned
};
