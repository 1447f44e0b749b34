// CRGuiChkBoxMap.cpp: the mapping row's read-only mark.
#include "ui/CRGuiChkBoxMap.h"

#include "ui/CRGuiMapHost.h"
#include "ui/QrvValueEditors.h"

// A centred check box that writes its state through the row's mapping host and reads it back from
// there.
CRGuiChkBoxMap::CRGuiChkBoxMap()
{
    m_justify = 1;
}

BOOL CRGuiChkBoxMap::StoreCheck(int check)
{
    // Any non-zero check is stored as 1, which keeps the comparison in LoadCheck exact.
    m_check = check ? 1 : 0;
    if (CRGuiMapHost* host = QrvMapHostOf(this))
        host->RdOnlySet(m_check);
    return TRUE;
}

BOOL CRGuiChkBoxMap::LoadCheck(int)
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    // Without a host the mark reads as unchecked.
    const int rdOnly = host && host->RdOnlyGet() ? 1 : 0;
    if (rdOnly == m_check)
        return FALSE;
    m_check = rdOnly;
    return TRUE;
}
