// CRGuiPropHost.h: what a row that edits one property of a page answers its value editors: the
// property's definition, the value shown (read) and the value changed (written). A row of the
// page editor gives the page's value for both; a grid cell answers its own record's objects
// by overriding the editor's operations instead. Null when there is none.
#pragma once

class CQrvPropDefn;
class CQrvPropVal;

class CRGuiPropHost {
public:
    virtual ~CRGuiPropHost() = default;
    virtual CQrvPropDefn* PropDefnGet() = 0;
    virtual CQrvPropVal* PropValGet() = 0;
    virtual CQrvPropVal* PropValWrite() = 0;
};
