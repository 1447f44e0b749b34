// CQrvUom.h: the unit of measure of a property definition (CQrvUom) and its conversions
// (CQrvUomConv), carried and stored with their object text; nothing computes with them.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvUomConv {
public:
    CQrvUomConv() = default;
    CQrvUomConv(const CQrvUomConv&) = default;
    CQrvUomConv& operator=(const CQrvUomConv&) = default;
    ~CQrvUomConv() = default;

    int Read(CRStrmIn& in);
    // Formula and ToUnitID, each when non-empty.
    void Write(CRStrmOut& out) const;

    CString Formula;  // as the catalogue states it
    CString ToUnitID; // id of the target unit
};

class CQrvUom {
public:
    CQrvUom() = default;
    CQrvUom(const CQrvUom& other);
    CQrvUom& operator=(const CQrvUom& other);
    ~CQrvUom();

    // Deletes every conversion, last first.
    void ConvClear();
    // Reads the unit's items; each Conv object is appended to the conversions.
    int Read(CRStrmIn& in);
    // Metric when true, the texts when non-empty, one Conv object per conversion.
    void Write(CRStrmOut& out) const;

    BOOL Metric = FALSE;
    CString Kind, Label, LabelHtml, PrefConvID, UomID;
    CTypedPtrArray<CPtrArray, CQrvUomConv*> Conv;
};
