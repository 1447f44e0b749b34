// QRVNonEntDataObject.h: the custom drawing object that holds one named-data text of a drawing
// (an entry of the drawing's "QRV_DICTIONARY").
//
// Registered as "QRVNonEntDataObject" (parent AcDbObject, version 25/76, proxy flags 0, DXF
// name "ASDKMYCLASS", application "SAMP2"). Filed as the object's fields and the text: in DWG
// one string; in DXF group 100 "QRVNonEntDataObject" and group 300 with the text. A DXF value
// in another group than 300 is refused with eInvalidDxfCode (52), the item left unread.
#pragma once

#include "platform/arx/AcDbObject.h"
#include "platform/mfc/CString.h"

class QRVNonEntDataObject : public AcDbObject {
    ACRX_DECLARE_MEMBERS(QRVNonEntDataObject)
public:
    QRVNonEntDataObject();

    // Needs read access.
    Acad::ErrorStatus GetValue(CString& out) const;
    // Needs write access; a null text empties the value.
    Acad::ErrorStatus SetValue(const char* text);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    CString m_value;
};
