// CQrvDlgEntMapVal.cpp: the value mapping dialog.
#include "ui/CQrvDlgEntMapVal.h"

#include "ui/CRGuiListCADProp.h"
#include "ui/CRGuiListMapVal.h"

#include "datastore/PrefKeys.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiSpltV.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Pairs worksheet values with CAD values in m_work, a copy of the caller's property mapping. The
// constructor builds both lists in a splitter before the window exists and hands the value list a
// pointer to m_work. OnOK ends the dialog without writing anything back.
const int kIdProperty = 5034;
} // namespace

CQrvDlgEntMapVal::CQrvDlgEntMapVal(const CQrvPropDefn* defn, const CQrvEntMapProp* mapping,
                                   const CStringArray& cadValues, CWnd* parent)
    : CQrvDlg(515, kPrefDlgEntMapValPos, parent)
{
    // With a null mapping m_work stays as default constructed, and the property field shows that
    // object's QrvID.
    if (mapping)
        m_work = *mapping;
    m_property = m_work.QrvID;
    m_root = new CRGuiRoot;
    auto* split = new CRGuiSpltV(0.7);
    m_valueList = new CRGuiListMapVal(defn, &m_work);
    m_cadList = new CRGuiListCADPropVal;
    for (INT_PTR i = 0; i < cadValues.GetSize(); ++i)
        m_cadList->Add(new CRGuiLRowCADPropVal(cadValues[i]));
    // An empty value closes the CAD list, even when cadValues has no entries.
    m_cadList->Add(new CRGuiLRowCADPropVal(""));
    split->Add(m_valueList);
    split->Add(m_cadList);
    m_root->Add(split);
}

void CQrvDlgEntMapVal::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Text(pDX, kIdProperty, m_property);
}

BOOL CQrvDlgEntMapVal::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_root->EnableDrop();
    m_anchors.Add(RGUI_ROOT_CONTROL_ID, 10);
    m_anchors.Add(IDOK, 5);
    InitLayout();
    UpdateData(FALSE);
    return FALSE;
}

void CQrvDlgEntMapVal::OnOK()
{
    // The focused widget may still hold an edit; if it refuses to let go, the dialog stays open.
    if (m_root && !m_root->CanLoseFocus())
        return;
    EndDialog(IDOK);
}
