// CQrvPropDefn.cpp: property definitions (see CQrvPropDefn.h).
#include "datastore/CQrvPropDefn.h"

#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvStoreSeams.h"
#include "datastore/CQrvValue.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Loads, saves and copies a property definition, turns code texts into numbers and works out which
// kind of editor a property gets. The definition owns its list, unit and references through plain
// pointers, so every path that replaces one deletes the old object, and copies are deep. Write
// leaves out members that hold their default, and Read leaves members without an item untouched;
// the two match only when reading into a newly constructed definition. The editor kind is found in
// two steps, a table lookup by list type and mutability and then, for some codes, the data type.
int ParseCode(const char* text, const CRKeyword* table, int fallback)
{
    // Null is answered before a CString is built from the text.
    if (!text)
        return fallback;
    CString t(text);
    for (const CRKeyword* k = table; k->name; ++k) {
        // The whole text has to match apart from case; nothing is trimmed, so " RO" with a leading
        // blank gives the fallback.
        if (t.CompareNoCase(k->name) == 0)
            return k->value;
    }
    return fallback;
}

// String has no entry because it is the fallback: "INT" gives 2, while "string" and an unknown
// word both give 4.
const CRKeyword kDataTypes[] = {{QRV_DT_BOOLEAN, "boolean"}, {QRV_DT_DOUBLE, "double"},
                                {QRV_DT_INTEGER, "int"},     {QRV_DT_REFERENCE, "reference"},
                                {0, nullptr}};
const CRKeyword kListTypes[] = {{QRV_LT_NONE, "NONE"},
                                {QRV_LT_MFG, "MFG_LIST"},
                                {QRV_LT_LOOKUP_MULTIPLE, "LIST_LOOKUP_MULTIPLE"},
                                {QRV_LT_PRODUCT, "PRODUCT_LIST"},
                                {QRV_LT_LOOKUP_SINGLE, "LIST_LOOKUP_SINGLE"},
                                {0, nullptr}};
// Editable is missing here for the same reason: "ro" gives 1, and "EDIT" gives 0 only by way of
// the fallback.
const CRKeyword kMutabilities[] = {{QRV_MU_RO, "RO"}, {QRV_MU_HIDE, "HIDE"}, {QRV_MU_REQD, "REQD"},
                                   {QRV_MU_SEL, "SEL"}, {0, nullptr}};

enum {
    kDataType, kLenMax, kLenMin, kListType, kListID, kMutability, kOrder, kDefID, kDefValue,
    kFilteredBy, kHelp, kMaxIncl, kMinIncl, kName, kPattern, kPmFilter, kPmSelect, kProductDesc,
    kLkupSysNode, kLkupPropDefn, kList, kPropRef, kSchedIncl, kUom, kUomID
};
// The order of this table is the order of writing. The numbers serve only as case labels, not as
// indexes, so an entry can move without touching the enum.
const CRKeyword kKeys[] = {
    {kDataType, "DataType"},       {kLenMax, "LenMax"},           {kLenMin, "LenMin"},
    {kListType, "ListType"},       {kListID, "ListID"},           {kMutability, "Mutability"},
    {kOrder, "Order"},             {kDefID, "DefID"},             {kDefValue, "DefValue"},
    {kFilteredBy, "FilteredBy"},   {kHelp, "Help"},               {kMaxIncl, "MaxIncl"},
    {kMinIncl, "MinIncl"},         {kName, "Name"},               {kPattern, "Pattern"},
    {kPmFilter, "PmFilter"},       {kPmSelect, "PmSelect"},       {kProductDesc, "ProductDesc"},
    {kLkupSysNode, "LkupSysNode"}, {kLkupPropDefn, "LkupPropDefn"}, {kList, "List"},
    {kPropRef, "PropRef"},         {kSchedIncl, "SchedIncl"},     {kUom, "Uom"},
    {kUomID, "UomID"},             {0, nullptr}};

// The list-control code by list type (rows) and mutability (columns).
const int kKindCodes[5][6] = {
    {1, 0, 7, 1, 0, 4},
    {3, 0, 7, 5, 5, 1},
    {6, 6, 7, 6, 5, 1},
    {2, 0, 7, 5, 5, 1},
    {2, 5, 7, 5, 5, 1},
};

} // namespace

int DataTypeParse(const char* text)
{
    return ParseCode(text, kDataTypes, QRV_DT_STRING);
}

int ListTypeParse(const char* text)
{
    return ParseCode(text, kListTypes, QRV_LT_NONE);
}

int MutabilityParse(const char* text)
{
    return ParseCode(text, kMutabilities, QRV_MU_EDIT);
}

// List and Uom are null by their initialisers when the body runs, so the deletes inside the
// assignment have nothing to free.
CQrvPropDefn::CQrvPropDefn(const CQrvPropDefn& other)
{
    *this = other;
}

CQrvPropDefn& CQrvPropDefn::operator=(const CQrvPropDefn& other)
{
    // The list and unit would survive a self-assignment, but the references would be cleared
    // before they were copied.
    if (this == &other)
        return *this;
    DataType = other.DataType;
    LenMax = other.LenMax;
    LenMin = other.LenMin;
    ListType = other.ListType;
    Mutability = other.Mutability;
    Order = other.Order;
    SchedIncl = other.SchedIncl;
    DefID = other.DefID;
    DefValue = other.DefValue;
    Help = other.Help;
    FilteredBy = other.FilteredBy;
    ListID = other.ListID;
    MaxIncl = other.MaxIncl;
    MinIncl = other.MinIncl;
    Name = other.Name;
    Pattern = other.Pattern;
    PmFilter = other.PmFilter;
    PmSelect = other.PmSelect;
    ProductDesc = other.ProductDesc;
    UomID = other.UomID;
    // ListSet and UomSet store copies of their own, so each definition can delete its list and
    // unit independently of the other.
    ListSet(other.List);
    UomSet(other.Uom);
    PropRefsClear();
    for (INT_PTR i = 0; i < other.PropRef.GetSize(); ++i)
        PropRef.Add(new CQrvPropRef(*other.PropRef.GetAt(i)));
    return *this;
}

// A definition without list or unit needs no test, since deleting null does nothing.
CQrvPropDefn::~CQrvPropDefn()
{
    delete List;
    delete Uom;
    PropRefsClear();
}

void CQrvPropDefn::ListSet(const CQrvList* list)
{
    CQrvList* copy = list ? new CQrvList(*list) : nullptr; // copy first: list may be ours
    delete List;
    List = copy;
}

void CQrvPropDefn::UomSet(const CQrvUom* uom)
{
    // Copied before the delete, as in ListSet, so that passing the definition's own Uom works.
    CQrvUom* copy = uom ? new CQrvUom(*uom) : nullptr;
    delete Uom;
    Uom = copy;
}

void CQrvPropDefn::PropRefsClear()
{
    for (INT_PTR i = PropRef.GetSize() - 1; i >= 0; --i)
        delete PropRef.GetAt(i);
    // The pointers are dropped once their objects are gone; assignment adds new references to this
    // array, and the destructor clears it again.
    PropRef.RemoveAll();
}

void CQrvPropDefn::FromMem(const CQrvMemPropDefn* mem)
{
    QrvMemSeam()->PropDefnFromMem(*this, mem);
}

int CQrvPropDefn::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        int key = in.MatchName(kKeys);
        if (in.IsObject()) {
            switch (key) {
            case kList:
                // Should a second List object follow, it replaces the first, so the earlier one is
                // deleted here. Uom works the same way, whereas PropRef objects accumulate.
                delete List;
                List = new CQrvList;
                List->Read(in);
                break;
            case kUom:
                delete Uom;
                Uom = new CQrvUom;
                Uom->Read(in);
                break;
            case kPropRef: {
                auto* ref = new CQrvPropRef;
                ref->Read(in);
                PropRef.Add(ref);
                break;
            }
            default:
                in.SkipObject(-1);
                break;
            }
            continue;
        }
        // List, Uom and PropRef count only as objects; a plain item with one of these names ends
        // in the default branch.
        switch (key) {
        case kDataType: DataType = in.GetInt(); break;
        case kLenMax: LenMax = in.GetInt(); break;
        case kLenMin: LenMin = in.GetInt(); break;
        case kListType: ListType = in.GetInt(); break;
        case kListID: ListID = in.GetString(); break;
        // Taken as the number found, as ListType is. The range is tested in KindCodeGet, where the
        // two become table indexes.
        case kMutability: Mutability = in.GetInt(); break;
        case kOrder: Order = in.GetInt(); break;
        case kDefID: DefID = in.GetString(); break;
        case kDefValue: DefValue = in.GetString(); break;
        case kFilteredBy: FilteredBy = in.GetString(); break;
        case kHelp: Help = in.GetString(); break;
        case kMaxIncl: MaxIncl = in.GetString(); break;
        case kMinIncl: MinIncl = in.GetString(); break;
        case kName: Name = in.GetString(); break;
        case kPattern: Pattern = in.GetString(); break;
        case kPmFilter: PmFilter = in.GetString(); break;
        case kPmSelect: PmSelect = in.GetString(); break;
        case kProductDesc: ProductDesc = in.GetString(); break;
        case kSchedIncl: SchedIncl = in.GetBool() ? TRUE : FALSE; break;
        case kUomID: UomID = in.GetString(); break;
        default: break; // LkupSysNode, LkupPropDefn and unknown names
        }
    }
    return 0;
}

void CQrvPropDefn::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kKeys; k->name; ++k) {
        const CString* text = nullptr;
        // A continue moves on to the next keyword and a break only leaves the switch, so just the
        // text cases reach the common test at the end of the loop.
        switch (k->value) {
        case kDataType:
            if (DataType != QRV_DT_STRING)
                out.WriteInt(k->name, DataType);
            continue;
        case kLenMax:
            // Only -1 is left out. A stored 0 is written although it also means no limit, so the
            // two stay distinct after reading back.
            if (LenMax != -1)
                out.WriteInt(k->name, LenMax);
            continue;
        case kLenMin:
            if (LenMin != -1)
                out.WriteInt(k->name, LenMin);
            continue;
        case kListType:
            if (ListType != QRV_LT_NONE)
                out.WriteInt(k->name, ListType);
            continue;
        case kMutability:
            if (Mutability != QRV_MU_EDIT)
                out.WriteInt(k->name, Mutability);
            continue;
        case kOrder:
            if (Order != 0)
                out.WriteInt(k->name, Order);
            continue;
        case kSchedIncl:
            // The default is TRUE, so only the false value needs an item; leaving it out would
            // read back as included.
            if (!SchedIncl)
                out.WriteBool(k->name, 0);
            continue;
        case kLkupSysNode:
        case kLkupPropDefn:
            continue;
        case kList:
            // An existing list gets its object even if it has no entries, which keeps an empty
            // list apart from none.
            if (List) {
                out.BeginObject(k->name);
                List->Write(out);
                out.EndObject();
            }
            continue;
        case kUom:
            if (Uom) {
                out.BeginObject(k->name);
                Uom->Write(out);
                out.EndObject();
            }
            continue;
        case kPropRef:
            for (INT_PTR i = 0; i < PropRef.GetSize(); ++i) {
                out.BeginObject(k->name);
                PropRef.GetAt(i)->Write(out);
                out.EndObject();
            }
            continue;
        case kListID: text = &ListID; break;
        case kDefID: text = &DefID; break;
        case kDefValue: text = &DefValue; break;
        case kFilteredBy: text = &FilteredBy; break;
        case kHelp: text = &Help; break;
        case kMaxIncl: text = &MaxIncl; break;
        case kMinIncl: text = &MinIncl; break;
        case kName: text = &Name; break;
        case kPattern: text = &Pattern; break;
        case kPmFilter: text = &PmFilter; break;
        case kPmSelect: text = &PmSelect; break;
        case kProductDesc: text = &ProductDesc; break;
        case kUomID: text = &UomID; break;
        }
        // An empty text leaves no item, and a new definition reads back with that text empty.
        if (text && !text->IsEmpty())
            out.WriteString(k->name, *text);
    }
}

int CQrvPropDefn::KindCodeGet() const
{
    // Stored text can hold any number: outside the table the value gets neither a list
    // control nor an editor (code 4), instead of a read past the table.
    if (ListType < 0 || ListType > 4 || Mutability < 0 || Mutability > 5)
        return 4;
    // For example, a manufacturer list (1) that is required (3) takes row 1, column 3, which is
    // code 5. The range test also lets mutability 5 through, the table's last column, though the
    // named codes end at 4.
    return kKindCodes[ListType][Mutability];
}

int CQrvPropDefn::EditorKindGet() const
{
    // Only codes 0 and 1 look at the data type; the others fix the editor by themselves. A
    // read-only double without a list has code 0 and gets editor 3; an editable multiple lookup
    // has code 6 and gets 5. Hidden properties have code 7 in every row and so end in the default
    // branch with 0, as code 4 does.
    switch (KindCodeGet()) {
    case 0:
    case 1:
        if (DataType == QRV_DT_BOOLEAN)
            return 6;
        if (DataType == QRV_DT_REFERENCE)
            return 2;
        return 3;
    case 2:
    case 3:
        return 4;
    case 5:
        return 1;
    case 6:
        return 5;
    default:
        return 0;
    }
}

void CQrvPropDefn::ValueNormalize(const char* text, CString& out) const
{
    // Whatever IsTrueText does not accept becomes "false", so a boolean never keeps a third text.
    if (DataType == QRV_DT_BOOLEAN)
        out = IsTrueText(text) ? "true" : "false";
    else
        out = text;
}

// The text is kept as given whatever the data type: a boolean's text is not normalised here,
// so a catalogue's product text ("Yes") and the values stored by earlier versions read back as
// they were. The setter that records a change with its time and user
// (CQrvSheetPage::PropValSet) normalises through ValueNormalize.
void CQrvPropDefn::ValueSet(CQrvPropVal& value, const char* text) const
{
    value.Value = text;
}

// The stored text comes back unchanged for a boolean too; a caller that needs "true" or "false"
// has to pass it through ValueNormalize.
void CQrvPropDefn::ValueGet(const CQrvPropVal& value, CString& out) const
{
    out = value.Value;
}
