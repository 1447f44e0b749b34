// CQrvDlgEntMapVal.h: "Entity Property Value Mapping" (template 515): pairs the values of a
// worksheet property's list with the values its CAD property may take. The worksheet values
// (CRGuiListMapVal) stand beside the CAD values (CRGuiListCADPropVal); a CAD value dragged onto
// a worksheet value pairs them in a working copy of the property mapping, which the caller
// takes after OK. Any other way out leaves the mapping as it was.
#pragma once

#include "ui/CQrvDlg.h"

#include "datastore/CQrvEntMap.h"

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvPropDefn;
class CRGuiListCADPropVal;
class CRGuiListMapVal;

class CQrvDlgEntMapVal : public CQrvDlg {
public:
    // The definition is not owned; the mapping is copied into the working copy.
    CQrvDlgEntMapVal(const CQrvPropDefn* defn, const CQrvEntMapProp* mapping, const CStringArray& cadValues,
                     CWnd* parent);
    BOOL OnInitDialog() override;
    // Ends with IDOK once the focus widget has committed its edit.
    void OnOK() override;

    CString m_property;     // 5034: the mapping's QrvID
    CQrvEntMapProp m_work;  // the working copy
    CRGuiListMapVal* m_valueList = nullptr;  // owned by the root
    CRGuiListCADPropVal* m_cadList = nullptr; // owned by the root

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
