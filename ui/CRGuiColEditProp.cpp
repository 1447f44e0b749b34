// CRGuiColEditProp.cpp: the worksheet grid's checked text cell.
#include "ui/CRGuiColEditProp.h"

#include "ui/CRGuiGridCellCtx.h"
#include "ui/QrvGridCells.h"
#include "ui/QrvValueEditors.h"
#include "widgets/CRGuiFont.h"

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"

#include <cstring>

// A text cell that passes values between its row and m_text: LoadText copies the row's value in,
// and StoreText checks a typed text, writes it to the editable value and then reports the change.
// The value is looked up by the definition's DefID at each call.
CRGuiColEditProp::CRGuiColEditProp(CQrvPropDefn* defn) : m_defn(defn) {}

void CRGuiColEditProp::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = QrvCellBack(this);
}

CRGui* CRGuiColEditProp::Clone()
{
    auto* c = new CRGuiColEditProp(m_defn);
    QrvCellCopyLook(this, c);
    c->m_multiLine = m_multiLine;
    return c;
}

void CRGuiColEditProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

int CRGuiColEditProp::GetMaxLength()
{
    return QrvMaxLength(m_defn);
}

BOOL CRGuiColEditProp::LoadText(int)
{
    const char* defId = m_defn ? m_defn->DefID.GetString() : nullptr;
    const CRGuiGridCellCtx ctx(this);
    const BOOL readOnly = QrvCellReadOnlySet(this, ctx.IsReadOnly(defId));
    const CQrvPropVal* value = ctx.GetValue(defId);
    // A row without a value shows empty text.
    const CString text = value ? value->Value : CString();
    if (text == m_text)
        return readOnly;
    m_text = text;
    return TRUE;
}

BOOL CRGuiColEditProp::StoreText(const char* text, CString& error)
{
    const char* t = text ? text : "";
    // Unchanged text returns before the check, so it raises no error and reports no change.
    if (std::strcmp(t, m_text) == 0)
        return TRUE;
    // A refused text leaves both the value and m_text as they were.
    if (!QrvCheckText(t, m_defn, error))
        return FALSE;
    const CRGuiGridCellCtx ctx(this);
    if (CQrvPropVal* value = ctx.GetValueForEdit(m_defn ? m_defn->DefID.GetString() : nullptr))
        value->Value = t;
    m_text = t;
    // Sent last, so that a handler reading the cell finds the new text.
    QrvValueChanged(this, m_defn);
    return TRUE;
}
