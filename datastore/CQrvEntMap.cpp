// CQrvEntMap.cpp: entity-mapping records, their keyword tables and value translation.
#include "datastore/CQrvEntMap.h"

#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// The Write methods take names by position, as in kMapKeys[kCadInfo].name, so the entries of this
// table and the next three must stand in the order of their enum, counted from 0. The null name
// ends a table.
enum { kMapID, kCadInfo, kWks };
const CRKeyword kMapKeys[] = {{kMapID, "MapID"}, {kCadInfo, "CadInfo"}, {kWks, "Wks"}, {0, nullptr}};

enum { kDesc, kProdType, kWksID, kProp, kSinglePg, kPageAsn, kPropMch };
const CRKeyword kWksKeys[] = {{kDesc, "Desc"},         {kProdType, "ProdType"}, {kWksID, "WksID"},
                              {kProp, "Prop"},         {kSinglePg, "SinglePg"}, {kPageAsn, "PageAsn"},
                              {kPropMch, "PropMch"},   {0, nullptr}};

enum { kQrvID, kQrvValue, kCadID, kRdOnly, kValMap };
const CRKeyword kPropKeys[] = {{kQrvID, "QrvID"},   {kQrvValue, "QrvValue"}, {kCadID, "CadID"},
                               {kRdOnly, "RdOnly"}, {kValMap, "ValMap"},     {0, nullptr}};

enum { kPvQrvValue, kPvCadValue };
const CRKeyword kPValKeys[] = {{kPvQrvValue, "QrvValue"}, {kPvCadValue, "CadValue"}, {0, nullptr}};

// Unlike the tables above, this one is searched by name in Read and by value in Write, never
// indexed, so the order of its entries does not matter.
const CRKeyword kPageAsnKeys[] = {
    {QRV_PAGEASN_SELECT, "Select"}, {QRV_PAGEASN_SINGLE, "Single"}, {QRV_PAGEASN_NEW, "New"}, {0, nullptr}};

// Lets the setters and searches below take a null text as an empty one.
const char* Txt(const char* s) { return s ? s : ""; }

// The typed pointer arrays do not own what they point to, so the elements are deleted here before
// the slots are dropped. Pointers handed out earlier by the find methods dangle afterwards.
template <class T>
void ArrayFree(CTypedPtrArray<CPtrArray, T*>& array)
{
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}

// Makes a deep copy through T's copy constructor; copying Props therefore also copies the ValMap
// pairs of each property. The target is freed first, so target and source must be different
// arrays.
template <class T>
void ArrayCopy(CTypedPtrArray<CPtrArray, T*>& target, const CTypedPtrArray<CPtrArray, T*>& source)
{
    ArrayFree(target);
    for (INT_PTR i = 0; i < source.GetSize(); ++i)
        target.Add(new T(*source.GetAt(i)));
}

} // namespace

CQrvEntMapPVal::CQrvEntMapPVal(const char* qrvValue, const char* cadValue) : QrvValue(Txt(qrvValue)), CadValue(Txt(cadValue)) {}

int CQrvEntMapPVal::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kPValKeys)) {
        case kPvQrvValue: QrvValue = in.GetString(); break;
        case kPvCadValue: CadValue = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvEntMapPVal::Write(CRStrmOut& out) const
{
    out.WriteString(kPValKeys[kPvQrvValue].name, QrvValue);
    out.WriteString(kPValKeys[kPvCadValue].name, CadValue);
}

// The members start out empty by their own initializers, so the assignment finds an empty ValMap
// to free and fills it with new pairs.
CQrvEntMapProp::CQrvEntMapProp(const CQrvEntMapProp& other)
{
    *this = other;
}

CQrvEntMapProp& CQrvEntMapProp::operator=(const CQrvEntMapProp& other)
{
    // Without this test a self-assignment would delete the pairs in ArrayCopy before they could be
    // copied.
    if (this == &other)
        return *this;
    RdOnly = other.RdOnly;
    QrvID = other.QrvID;
    QrvValue = other.QrvValue;
    CadID = other.CadID;
    ArrayCopy(ValMap, other.ValMap);
    return *this;
}

CQrvEntMapProp::~CQrvEntMapProp()
{
    ArrayFree(ValMap);
}

// Fills the fields directly, not through QrvValueSet or CadIDSet, so a text with both QrvID's
// fixed value and a CadID leaves both set. Pairs are added to those already held;
// CQrvEntMapWks::Read passes a new object.
int CQrvEntMapProp::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        // The name is matched before the kind of item is known, because ValMap is wanted only as
        // an object and the other keys only as plain values.
        int key = in.MatchName(kPropKeys);
        if (in.IsObject()) {
            if (key == kValMap) {
                auto* pair = new CQrvEntMapPVal;
                pair->Read(in);
                ValMap.Add(pair);
            } else {
                // An object under any other name is passed over whole, so that its inner items are
                // not taken for fields of this record.
                in.SkipObject(-1);
            }
            continue;
        }
        switch (key) {
        case kQrvID: QrvID = in.GetString(); break;
        case kQrvValue: QrvValue = in.GetString(); break;
        case kCadID: CadID = in.GetString(); break;
        case kRdOnly: RdOnly = in.GetBool(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvEntMapProp::Write(CRStrmOut& out) const
{
    out.WriteString(kPropKeys[kQrvID].name, QrvID);
    out.WriteString(kPropKeys[kQrvValue].name, QrvValue);
    out.WriteString(kPropKeys[kCadID].name, CadID);
    out.WriteBool(kPropKeys[kRdOnly].name, RdOnly);
    for (INT_PTR i = 0; i < ValMap.GetSize(); ++i) {
        out.BeginObject(kPropKeys[kValMap].name);
        ValMap.GetAt(i)->Write(out);
        out.EndObject();
    }
}

// CadID wins when both texts are set, which can happen after Read: CadID "W" with QrvValue "5"
// gives QRV_MAPSRC_CAD.
int CQrvEntMapProp::SourceGet() const
{
    if (!CadID.IsEmpty())
        return QRV_MAPSRC_CAD;
    return QrvValue.IsEmpty() ? QRV_MAPSRC_NONE : QRV_MAPSRC_FIXED;
}

// An empty text clears only the fixed value: with CadID "W", setting "5" drops W and its pairs,
// while setting "" leaves both in place.
void CQrvEntMapProp::QrvValueSet(const char* text)
{
    QrvValue = Txt(text);
    if (!QrvValue.IsEmpty()) {
        CadID.Empty();
        ValMapClear();
    }
}

void CQrvEntMapProp::CadIDSet(const char* text)
{
    // Setting the same id again must keep the pairs. The comparison is case-sensitive, so "w"
    // after "W" counts as a change and drops them.
    if (CadID.Compare(Txt(text)) == 0)
        return;
    CadID = Txt(text);
    if (!CadID.IsEmpty())
        QrvValue.Empty();
    // The pairs translate values of the former CAD property, so they go even when the new id is
    // empty.
    ValMapClear();
}

void CQrvEntMapProp::ValMapClear()
{
    ArrayFree(ValMap);
}

// Exact, case-sensitive search from the start; with duplicate worksheet values the first pair
// wins. index is written only on a match, and the pair returned stays owned by ValMap.
CQrvEntMapPVal* CQrvEntMapProp::ValMapFindQrv(const char* qrvValue, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < ValMap.GetSize(); ++i) {
        if (ValMap.GetAt(i)->QrvValue.Compare(Txt(qrvValue)) == 0) {
            if (index)
                *index = i;
            return ValMap.GetAt(i);
        }
    }
    return nullptr;
}

CQrvEntMapPVal* CQrvEntMapProp::ValMapFindCad(const char* cadValue, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < ValMap.GetSize(); ++i) {
        if (ValMap.GetAt(i)->CadValue.Compare(Txt(cadValue)) == 0) {
            if (index)
                *index = i;
            return ValMap.GetAt(i);
        }
    }
    return nullptr;
}

// Starting from the pair A/1, setting A to "2" gives A/2, setting B to "3" adds B/3, and setting A
// to "" or null removes A. Only the first pair of a worksheet value is touched; duplicates that
// came in through Read stay.
void CQrvEntMapProp::ValMapSet(const char* qrvValue, const char* cadValue)
{
    INT_PTR index = -1;
    CQrvEntMapPVal* pair = ValMapFindQrv(qrvValue, &index);
    if (cadValue && *cadValue) {
        if (pair)
            pair->CadValue = cadValue;
        else
            ValMap.Add(new CQrvEntMapPVal(qrvValue, cadValue));
    } else if (pair) {
        // RemoveAt drops only the slot, so the pair is deleted separately; index is valid here
        // because the search found the pair.
        ValMap.RemoveAt(index);
        delete pair;
    }
}

BOOL CQrvEntMapProp::CadValueGet(const char* qrvValue, CString& out) const
{
    CQrvEntMapPVal* pair = ValMapFindQrv(qrvValue);
    // The result is a complete CString before it is assigned, so qrvValue may point into out
    // itself.
    out = pair ? pair->CadValue : CString(Txt(qrvValue));
    return TRUE;
}

BOOL CQrvEntMapProp::QrvValueGet(const char* cadValue, CString& out) const
{
    CQrvEntMapPVal* pair = ValMapFindCad(cadValue);
    out = pair ? pair->QrvValue : CString(Txt(cadValue));
    return TRUE;
}

// Tells a missing pair from a translated one, which CadValueGet does not: with only A/1 held, B
// gives "" here but "B" there.
CString CQrvEntMapProp::CadValueOf(const char* qrvValue) const
{
    CQrvEntMapPVal* pair = ValMapFindQrv(qrvValue);
    return pair ? pair->CadValue : CString();
}

CQrvEntMapWks::CQrvEntMapWks(const CQrvEntMapWks& other)
{
    *this = other;
}

// SelectedPage is left out, so an assigned object keeps its own selection and a copy-constructed
// one starts at 0.
CQrvEntMapWks& CQrvEntMapWks::operator=(const CQrvEntMapWks& other)
{
    // As with the properties, ArrayCopy would otherwise free the very entries it is about to copy.
    if (this == &other)
        return *this;
    PageAsn = other.PageAsn;
    PropMch = other.PropMch;
    Desc = other.Desc;
    ProdType = other.ProdType;
    WksID = other.WksID;
    ArrayCopy(Props, other.Props);
    return *this;
}

CQrvEntMapWks::~CQrvEntMapWks()
{
    PropsClear();
}

void CQrvEntMapWks::PropsClear()
{
    ArrayFree(Props);
}

int CQrvEntMapWks::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        int key = in.MatchName(kWksKeys);
        if (in.IsObject()) {
            if (key == kProp) {
                auto* prop = new CQrvEntMapProp;
                prop->Read(in);
                Props.Add(prop);
            } else {
                in.SkipObject(-1);
            }
            continue;
        }
        switch (key) {
        case kDesc: Desc = in.GetString(); break;
        case kProdType: ProdType = in.GetString(); break;
        case kWksID: WksID = in.GetString(); break;
        // A true SinglePg is another way to say PageAsn "Single"; a false one changes nothing.
        // Write puts out only PageAsn. When a text holds both, the later item decides: SinglePg
        // true followed by PageAsn "New" ends as QRV_PAGEASN_NEW.
        case kSinglePg:
            if (in.GetBool())
                PageAsn = QRV_PAGEASN_SINGLE;
            break;
        case kPageAsn: {
            // An unknown mode is reported by the stream and leaves the mode as it was.
            int mode = in.MatchString(kPageAsnKeys);
            if (mode >= 0)
                PageAsn = mode;
            break;
        }
        case kPropMch: PropMch = in.GetBool(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvEntMapWks::Write(CRStrmOut& out) const
{
    out.WriteString(kWksKeys[kDesc].name, Desc);
    out.WriteString(kWksKeys[kProdType].name, ProdType);
    out.WriteString(kWksKeys[kWksID].name, WksID);
    for (INT_PTR i = 0; i < Props.GetSize(); ++i) {
        out.BeginObject(kWksKeys[kProp].name);
        Props.GetAt(i)->Write(out);
        out.EndObject();
    }
    // A PageAsn value not in the table has no name and is written as an empty text.
    const CRKeyword* mode = FindKeywordByValue(kPageAsnKeys, PageAsn);
    out.WriteString(kWksKeys[kPageAsn].name, mode ? mode->name : "");
    out.WriteBool(kWksKeys[kPropMch].name, PropMch);
}

CQrvEntMapProp* CQrvEntMapWks::PropFind(const char* qrvId, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < Props.GetSize(); ++i) {
        if (Props.GetAt(i)->QrvID.Compare(Txt(qrvId)) == 0) {
            if (index)
                *index = i;
            return Props.GetAt(i);
        }
    }
    return nullptr;
}

// A null or empty cadId finds the first mapping that has no CadID, for instance one with a fixed
// value.
CQrvEntMapProp* CQrvEntMapWks::PropFindByCad(const char* cadId, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < Props.GetSize(); ++i) {
        if (Props.GetAt(i)->CadID.Compare(Txt(cadId)) == 0) {
            if (index)
                *index = i;
            return Props.GetAt(i);
        }
    }
    return nullptr;
}

// A mapping with neither CadID nor QrvValue is never added, and removes the entry of the same
// QrvID if there is one. Since the source alone decides, pairs or RdOnly do not keep such a
// mapping.
void CQrvEntMapWks::PropSet(const CQrvEntMapProp& prop)
{
    INT_PTR index = -1;
    CQrvEntMapProp* existing = PropFind(prop.QrvID, &index);
    const bool hasSource = prop.SourceGet() != QRV_MAPSRC_NONE;
    if (existing) {
        // The caller may pass the stored entry itself, edited in place; there is nothing to copy
        // then.
        if (existing == &prop)
            return;
        // Overwriting in place keeps the entry's position and address, so a pointer from PropFind
        // stays valid, though its old ValMap pairs are deleted.
        if (hasSource) {
            *existing = prop;
        } else {
            Props.RemoveAt(index);
            delete existing;
        }
    } else if (hasSource) {
        Props.Add(new CQrvEntMapProp(prop));
    }
}

CQrvEntMap::~CQrvEntMap()
{
    WksClear();
}

int CQrvEntMap::Read(CRStrmIn& in)
{
    // Only the worksheet mappings are reset; MapID and CadInfo keep their former values when the
    // text does not name them.
    WksClear();
    while (in.NextItem()) {
        int key = in.MatchName(kMapKeys);
        if (in.IsObject()) {
            if (key == kWks) {
                auto* wks = new CQrvEntMapWks;
                wks->Read(in);
                Wks.Add(wks);
            } else {
                in.SkipObject(-1);
            }
            continue;
        }
        switch (key) {
        case kMapID: MapID = in.GetString(); break;
        case kCadInfo: CadInfo = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvEntMap::Write(CRStrmOut& out) const
{
    out.WriteString(kMapKeys[kMapID].name, MapID);
    out.WriteString(kMapKeys[kCadInfo].name, CadInfo);
    for (INT_PTR i = 0; i < Wks.GetSize(); ++i) {
        out.BeginObject(kMapKeys[kWks].name);
        Wks.GetAt(i)->Write(out);
        out.EndObject();
    }
}

void CQrvEntMap::WksClear()
{
    ArrayFree(Wks);
}

// A null is dropped here because the searches and Write use the stored pointers unchecked. The
// object must come from new, as WksClear and the destructor delete it.
void CQrvEntMap::WksAdd(CQrvEntMapWks* wks)
{
    if (wks)
        Wks.Add(wks);
}

// A bad index does nothing, since WksRemove answers null for it.
void CQrvEntMap::WksDelete(INT_PTR index)
{
    if (CQrvEntMapWks* wks = WksRemove(index))
        delete wks;
}

// Later entries move down by one, so indexes obtained from WksFind before the call may no longer
// fit.
CQrvEntMapWks* CQrvEntMap::WksRemove(INT_PTR index)
{
    if (index < 0 || index >= Wks.GetSize())
        return nullptr;
    CQrvEntMapWks* wks = Wks.GetAt(index);
    Wks.RemoveAt(index);
    return wks;
}

CQrvEntMapWks* CQrvEntMap::WksFind(const char* wksId, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < Wks.GetSize(); ++i) {
        if (Wks.GetAt(i)->WksID.Compare(Txt(wksId)) == 0) {
            if (index)
                *index = i;
            return Wks.GetAt(i);
        }
    }
    return nullptr;
}

// Several worksheet mappings may share a product type; the first in array order is returned.
CQrvEntMapWks* CQrvEntMap::WksFindByProdType(const char* prodType, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < Wks.GetSize(); ++i) {
        if (Wks.GetAt(i)->ProdType.Compare(Txt(prodType)) == 0) {
            if (index)
                *index = i;
            return Wks.GetAt(i);
        }
    }
    return nullptr;
}

void EntMapWksArrayFree(CQrvEntMapWksArray& array)
{
    ArrayFree(array);
}
