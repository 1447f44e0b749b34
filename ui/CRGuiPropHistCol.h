// CRGuiPropHistCol.h: one version column of the page property list's history view: the
// version's user and time texts and the widths the column takes (its heading, and the widest
// cell of all rows).
#pragma once

#include "platform/mfc/CString.h"

class CRGuiPropHistCol {
public:
    // The column's width: the heading's, or the widest cell's with its issue mark and gaps.
    int WidthGet() const { return m_width; }

    int m_width = 0;
    int m_headerWidth = 0;
    CString m_user; // the version's ChgUser
    CString m_time; // its ChgTime as local "%Y-%m-%d %H:%M:%S", or "(time unknown)" for 0
};
