// CQrvPropDefn.h: property definitions of a worksheet (data type, limits, list kind,
// mutability, texts, value list, unit and references), their object text, the parsers of
// the catalogue's code texts and the editor classifications.
#pragma once

#include "datastore/CQrvList.h"
#include "datastore/CQrvPropRef.h"
#include "datastore/CQrvUom.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvMemPropDefn;
class CQrvPropVal;

// Data types (PropDataType).
enum { QRV_DT_BOOLEAN = 0, QRV_DT_DOUBLE = 1, QRV_DT_INTEGER = 2, QRV_DT_REFERENCE = 3, QRV_DT_STRING = 4 };
// List types (PropListType).
enum { QRV_LT_NONE = 0, QRV_LT_MFG = 1, QRV_LT_LOOKUP_MULTIPLE = 2, QRV_LT_PRODUCT = 3, QRV_LT_LOOKUP_SINGLE = 4 };
// Mutability (PropMutability).
enum { QRV_MU_EDIT = 0, QRV_MU_RO = 1, QRV_MU_HIDE = 2, QRV_MU_REQD = 3, QRV_MU_SEL = 4 };

// The catalogue's texts as codes, ignoring case; any other text (null included) gives the
// fallback: string (4), no list (0), editable (0).
int DataTypeParse(const char* text);
int ListTypeParse(const char* text);
int MutabilityParse(const char* text);

class CQrvPropDefn {
public:
    CQrvPropDefn() = default;
    CQrvPropDefn(const CQrvPropDefn& other);
    // Deep copy: numbers, texts, a copy of the list and of the unit, copies of the references.
    CQrvPropDefn& operator=(const CQrvPropDefn& other);
    ~CQrvPropDefn();

    // Fills a newly constructed definition from a catalogue definition (the unit is left).
    void FromMem(const CQrvMemPropDefn* mem);
    // Reads the definition's items until its object ends; returns 0. List and Uom replace the
    // present ones; each PropRef is appended.
    int Read(CRStrmIn& in);
    // Writes the keywords in table order, each under its condition.
    void Write(CRStrmOut& out) const;

    // Deletes the present list (unit) and keeps a copy of the given one (none for null).
    void ListSet(const CQrvList* list);
    void UomSet(const CQrvUom* uom);
    // Deletes every reference, last first.
    void PropRefsClear();

    // The list-control code from ListType and Mutability; the editor kind from it and the
    // data type. A list type or mutability outside the table gives code 4 (no list control,
    // editor kind 0: none).
    int KindCodeGet() const;
    int EditorKindGet() const;

    // "true"/"false" by IsTrueText for a boolean definition; the text unchanged otherwise.
    void ValueNormalize(const char* text, CString& out) const;
    // Store and read a value's text as it is (the data type is not looked at).
    void ValueSet(CQrvPropVal& value, const char* text) const;
    void ValueGet(const CQrvPropVal& value, CString& out) const;

    int DataType = QRV_DT_STRING;
    int LenMax = -1; // -1: not stored; 0 or below: no limit
    int LenMin = -1;
    int ListType = QRV_LT_NONE;
    int Mutability = QRV_MU_EDIT;
    int Order = 0;
    BOOL SchedIncl = TRUE;
    CString DefID, DefValue, Help, FilteredBy, ListID, MaxIncl, MinIncl, Name, Pattern, PmFilter,
        PmSelect, ProductDesc, UomID;
    CQrvList* List = nullptr;
    CQrvUom* Uom = nullptr;
    CTypedPtrArray<CPtrArray, CQrvPropRef*> PropRef;
};
