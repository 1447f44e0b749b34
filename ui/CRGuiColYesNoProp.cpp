// CRGuiColYesNoProp.cpp: the worksheet grid's Yes / No cell.
#include "ui/CRGuiColYesNoProp.h"

#include "ui/CRGuiGridCellCtx.h"
#include "ui/QrvGridCells.h"
#include "ui/QrvValueEditors.h"
#include "widgets/CRGuiRoot.h"

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvValue.h"

namespace {

// Lets a grid cell pick one of three states, 0 for No, 1 for Yes and 2 for neither, and keeps it
// in step with a stored text. Loading turns the text into a state, and storing writes the text
// found at the state's index in this table, so the order here must match the state numbers. Both
// reach the row's value through a cell context built for the one call.
const char* const kTexts[] = {"false", "true", ""};

} // namespace

CRGuiColYesNoProp::CRGuiColYesNoProp(CQrvPropDefn* defn) : m_defn(defn)
{
    m_typeName = "ColYesNoProp";
    m_tabStop = TRUE;
}

void CRGuiColYesNoProp::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = QrvCellBack(this);
}

CRGui* CRGuiColYesNoProp::Clone()
{
    auto* c = new CRGuiColYesNoProp(m_defn);
    QrvCellCopyLook(this, c);
    return c;
}

void CRGuiColYesNoProp::CalcSize(int cx, int cy)
{
    CRGuiYesNo::CalcSize(cx, cy);
    m_cx = cx;
    m_cy = cy;
}

void CRGuiColYesNoProp::Draw(const RECT* clip)
{
    if (m_root) {
        RECT r;
        GetRect(&r);
        m_root->FillRect(&r, QrvCellBack(this));
    }
    CRGuiYesNo::Draw(clip);
}

BOOL CRGuiColYesNoProp::ValueStore(int value)
{
    if (value == m_value)
        return TRUE;
    // This range check must stay ahead of the kTexts lookup below, which has entries for 0, 1 and
    // 2 only.
    if (value < 0 || value > 2)
        return FALSE;
    m_value = value;
    const CRGuiGridCellCtx ctx(this);
    if (CQrvPropVal* target = ctx.GetValueForEdit(m_defn ? m_defn->DefID.GetString() : nullptr))
        target->Value = kTexts[value];
    QrvValueChanged(this, m_defn);
    return TRUE;
}

BOOL CRGuiColYesNoProp::ValueLoad(int)
{
    const char* defId = m_defn ? m_defn->DefID.GetString() : nullptr;
    const CRGuiGridCellCtx ctx(this);
    const BOOL readOnly = QrvCellReadOnlySet(this, ctx.IsReadOnly(defId));
    const CQrvPropVal* source = ctx.GetValue(defId);
    // Emptiness is tested before the true texts, so an empty text gives 2 while "no" gives 0. A
    // missing value is treated like an empty one.
    const int value = !source || source->Value.IsEmpty() ? 2 : IsTrueText(source->Value) ? 1 : 0;
    const BOOL changed = value != m_value;
    m_value = value;
    return readOnly || changed;
}
