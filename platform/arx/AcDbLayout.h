// AcDbLayout.h: a layout ("Model", "Layout1"): its name, tab order and block record. Kept so
// that a saved drawing holds the layout objects every DXF reader expects. A layout read from a
// file keeps its page setup (paper, plot device, margins, scale, viewport ...) as read; a new
// one writes default plot settings.
#pragma once

#include "platform/arx/AcDbObject.h"

class AcDbLayout : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbLayout)
public:
    const std::string& vtLayoutName() const { return m_name; }
    void vtSetLayout(const std::string& name, int tabOrder, AcDbObjectId block)
    {
        m_name = name;
        m_tab = tabOrder;
        m_block = block;
    }
    AcDbObjectId getBlockTableRecordId() const { return m_block; }
    void vtSetBlock(AcDbObjectId block) { m_block = block; }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

private:
    std::string m_name;
    int m_tab = 0;
    AcDbObjectId m_block;
};
