// CRGuiEditMap.h: the text field of a mapping row's fixed value (list codes 0 and 1 of a
// definition that is not boolean). A typed text is checked against the row's definition and
// written through the row; a refused text shows the check's message once and keeps the focus.
// CRGuiEditProp binds the same field to a page value by replacing the three operations.
#pragma once

#include "widgets/CRGuiEdit.h"

class CQrvPropDefn;

class CRGuiEditMap : public CRGuiEdit {
public:
    CRGuiEditMap();

    // The same text again is taken unchanged; another is checked, then becomes the text and is
    // written; FALSE with the check's message refuses it.
    BOOL StoreText(const char* text, CString& error) override;
    // LenMax when above 0, else 100.
    int GetMaxLength() override;
    BOOL LoadText(int flags) override;
    // As offered, narrowed to LenMax characters.
    void CalcSize(int cx, int cy) override;

    // The row's definition, fixed value and its write; a grid cell answers its own.
    virtual CQrvPropDefn* PropDefnGet();
    virtual CString BoundTextGet();
    virtual void BoundTextSet(const char* text);
};
