// QRVNonEntDataObject.cpp: the named-data object, its registration and its filing.
#include "cad/QRVNonEntDataObject.h"

#include "cad/CheckStatus.h"
#include "platform/arx/AcDbFiler.h"

// Keeps one text as a database object and carries it through DWG and DXF filing. The setter and
// both readers replace the same string, which the getter and both writers hand out. Each reader
// takes the data in the order its writer puts it, the base class's part first and then the text,
// so a change to one side needs the same change to the other.
ACRX_DXF_DEFINE_MEMBERS(QRVNonEntDataObject, AcDbObject, 25, 76, 0, ASDKMYCLASS, SAMP2)

QRVNonEntDataObject::QRVNonEntDataObject() = default;

Acad::ErrorStatus QRVNonEntDataObject::GetValue(CString& out) const
{
    assertReadEnabled();
    out = m_value;
    return Acad::eOk;
}

Acad::ErrorStatus QRVNonEntDataObject::SetValue(const char* text)
{
    assertWriteEnabled();
    m_value = text ? text : "";
    return Acad::eOk;
}

Acad::ErrorStatus QRVNonEntDataObject::dwgInFields(AcDbDwgFiler* filer)
{
    assertWriteEnabled();
    CheckStatus("QRVNonEntDataObject.cpp", __LINE__, AcDbObject::dwgInFields(filer));
    ACHAR* text = nullptr;
    // The filer hands back a heap string that has to be released here. The member takes its own
    // copy first; a failed read keeps the old value.
    Acad::ErrorStatus es = filer->readString(&text);
    if (es == Acad::eOk) m_value = text ? text : "";
    acutDelString(text);
    return es;
}

Acad::ErrorStatus QRVNonEntDataObject::dwgOutFields(AcDbDwgFiler* filer) const
{
    assertReadEnabled();
    AcDbObject::dwgOutFields(filer);
    return filer->writeString(m_value);
}

Acad::ErrorStatus QRVNonEntDataObject::dxfInFields(AcDbDxfFiler* filer)
{
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    if (!filer->atSubclassData("QRVNonEntDataObject")) return filer->filerStatus();
    resbuf item;
    es = filer->readItem(&item);
    if (es != Acad::eOk) return Acad::eInvalidDxfCode; // nothing was read: nothing to push back
    // An item of another group, say 1, goes back to the filer and the old text stays.
    if (item.restype != 300) {
        filer->pushBackItem();
        return Acad::eInvalidDxfCode;
    }
    m_value = item.resval.rstring ? item.resval.rstring : "";
    return Acad::eOk;
}

Acad::ErrorStatus QRVNonEntDataObject::dxfOutFields(AcDbDxfFiler* filer) const
{
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) return filer->filerStatus();
    filer->writeString(100, "QRVNonEntDataObject");
    filer->writeString(300, m_value);
    return CheckStatus("QRVNonEntDataObject.cpp", __LINE__, filer->filerStatus());
}
