// AcDbLayout.cpp: layout objects in DXF (plot settings left at their defaults).
#include "platform/arx/AcDbLayout.h"

#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbFiler.h"

// The base class named here is AcDbObject, whose field methods file the common header. The last
// argument is the expression that makes an empty layout.
VT_ARX_DEFINE_MEMBERS(AcDbLayout, AcDbObject, "LAYOUT", new AcDbLayout())

Acad::ErrorStatus AcDbLayout::dxfOutFields(AcDbDxfFiler* filer) const
{
    // The common header goes out ahead of the first 100 marker, the order in which dxfInFields
    // takes it back.
    AcDbObject::dxfOutFields(filer);
    filer->writeString(100, "AcDbPlotSettings");
    filer->writeString(1, "");
    filer->writeString(2, "none_device");
    filer->writeString(4, "");
    filer->writeString(6, "");
    // Only a name equal to "Model", case included, selects 1712.
    filer->writeInt16(70, m_name == "Model" ? 1712 : 688);
    filer->writeInt16(72, 0);
    filer->writeInt16(73, 0);
    filer->writeInt16(74, 5);
    filer->writeInt16(75, 16);
    filer->writeInt16(76, 0);
    filer->writeInt16(77, 2);
    filer->writeInt16(78, 300);
    filer->writeString(100, "AcDbLayout");
    filer->writeString(1, m_name.c_str());
    filer->writeInt16(70, 1);
    filer->writeInt16(71, static_cast<int16_t>(m_tab));
    filer->writePoint2d(10, AcGePoint2d(0, 0));
    filer->writePoint2d(11, AcGePoint2d(420, 297));
    filer->writePoint3d(12, AcGePoint3d(0, 0, 0));
    // The minimum under 14 lies above the maximum under 15 on each axis, so these extents describe
    // an empty box.
    filer->writePoint3d(14, AcGePoint3d(1e20, 1e20, 1e20));
    filer->writePoint3d(15, AcGePoint3d(-1e20, -1e20, -1e20));
    filer->writeDouble(146, 0.0);
    filer->writePoint3d(13, AcGePoint3d(0, 0, 0));
    filer->writePoint3d(16, AcGePoint3d(1, 0, 0));
    filer->writePoint3d(17, AcGePoint3d(0, 1, 0));
    filer->writeInt16(76, 1);
    filer->writeObjectId(330, m_block);
    return filer->filerStatus();
}

// The subclass has to be tested first because codes repeat: 1 under AcDbLayout is the name held in
// m_name, while 1 under AcDbPlotSettings gets kStandIn. The three kModel codes are those
// dxfInFields stores, so a newly stored field belongs in both.
vt::arx::KeptRule AcDbLayout::vtKeptRule(const std::string& subclass, int code) const
{
    if (subclass == "AcDbPlotSettings") return vt::arx::KeptRule::kStandIn;
    if (subclass != "AcDbLayout") return vt::arx::KeptRule::kKeep;
    return code == 1 || code == 71 || code == 330 ? vt::arx::KeptRule::kModel : vt::arx::KeptRule::kStandIn;
}

Acad::ErrorStatus AcDbLayout::dxfInFields(AcDbDxfFiler* filer)
{
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) return es;
    resbuf rb;
    bool inLayout = false;
    while (filer->readItem(&rb) == Acad::eOk) {
        // Each 100 marker sets the flag anew, so a 1 or 330 met before AcDbLayout, or after a
        // later marker, leaves the members alone.
        if (rb.restype == 100) inLayout = rb.resval.rstring && std::string(rb.resval.rstring) == "AcDbLayout";
        else if (inLayout && rb.restype == 1) m_name = rb.resval.rstring ? rb.resval.rstring : "";
        else if (inLayout && rb.restype == 71) m_tab = rb.resval.rint;
        else if (inLayout && rb.restype == 330) acdbGetObjectId(m_block, rb.resval.rlname);
    }
    // Running out of items is how the loop normally ends, so that status is not passed on.
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::dwgOutFields(AcDbDwgFiler* filer) const { return vt::arx::FileOutViaDxf(this, filer); }
Acad::ErrorStatus AcDbLayout::dwgInFields(AcDbDwgFiler* filer) { return vt::arx::FileInViaDxf(this, filer); }
