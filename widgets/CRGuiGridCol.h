// CRGuiGridCol.h: a column a grid can display (caption, title and the cell template cloned
// for every visible row), and a display entry (which column, where, how wide).
#pragma once

#include "widgets/CRGui.h"

class CRGuiGridCol {
public:
    virtual ~CRGuiGridCol() { delete m_template; }
    CString m_caption;
    CString m_title;
    CRGui* m_template = nullptr; // owned
};

class CRGuiGridColDsp {
public:
    virtual ~CRGuiGridColDsp() = default;
    int m_column = -1;
    int m_left = 0;
    int m_width = 100;
};

// One column of GetColumnLayout: width in inches, caption, title and justification.
struct CRGuiGridColFormat {
    double widthInches = 0;
    CString caption;
    CString title;
    int justify = 0;
};
