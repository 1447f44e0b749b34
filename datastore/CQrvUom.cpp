// CQrvUom.cpp: units of measure and their conversions (see CQrvUom.h).
#include "datastore/CQrvUom.h"

#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Reads units of measure and their conversions from a keyword stream, writes them back and copies
// them. Each Read loops over NextItem and turns an item's name into an enumerator through the key
// tables here; CQrvUom::Write walks its table as well. A CQrvUom owns the objects its Conv
// pointers lead to, so copying duplicates them and ConvClear deletes them.
enum { kConvFormula, kConvToUnitID };
const CRKeyword kConvKeys[] = {{kConvFormula, "Formula"}, {kConvToUnitID, "ToUnitID"}, {0, nullptr}};

enum { kMetric, kKind, kLabel, kLabelHtml, kPrefConvID, kUomID, kConv };
// Write follows the order of these rows, so moving one changes the stored order. The last row's 0
// equals kMetric; Write stops at its null name, not at its value.
const CRKeyword kUomKeys[] = {{kMetric, "Metric"},         {kKind, "Kind"},   {kLabel, "Label"},
                              {kLabelHtml, "LabelHtml"},   {kPrefConvID, "PrefConvID"},
                              {kUomID, "UomID"},           {kConv, "Conv"},   {0, nullptr}};

} // namespace

int CQrvUomConv::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kConvKeys)) {
        case kConvFormula: Formula = in.GetString(); break;
        case kConvToUnitID: ToUnitID = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvUomConv::Write(CRStrmOut& out) const
{
    if (!Formula.IsEmpty())
        out.WriteString("Formula", Formula);
    if (!ToUnitID.IsEmpty())
        out.WriteString("ToUnitID", ToUnitID);
}

CQrvUom::CQrvUom(const CQrvUom& other)
{
    *this = other;
}

CQrvUom& CQrvUom::operator=(const CQrvUom& other)
{
    // Without this test ConvClear would delete the very conversions that the loop below copies.
    if (this == &other)
        return *this;
    Metric = other.Metric;
    Kind = other.Kind;
    Label = other.Label;
    LabelHtml = other.LabelHtml;
    PrefConvID = other.PrefConvID;
    UomID = other.UomID;
    ConvClear();
    // Each conversion is duplicated, because both units' destructors delete what their arrays
    // point to.
    for (INT_PTR i = 0; i < other.Conv.GetSize(); ++i)
        Conv.Add(new CQrvUomConv(*other.Conv.GetAt(i)));
    return *this;
}

CQrvUom::~CQrvUom()
{
    ConvClear();
}

void CQrvUom::ConvClear()
{
    for (INT_PTR i = Conv.GetSize() - 1; i >= 0; --i)
        delete Conv.GetAt(i);
    // RemoveAll drops pointers, not objects, so the deletes come first. The emptied array lets the
    // destructor or a later ConvClear run without deleting anything twice.
    Conv.RemoveAll();
}

int CQrvUom::Read(CRStrmIn& in)
{
    // A text item replaces the old text, but conversions are added to those already held, so a
    // unit that is read again needs ConvClear first.
    while (in.NextItem()) {
        int key = in.MatchName(kUomKeys);
        if (in.IsObject()) {
            if (key == kConv) {
                auto* conv = new CQrvUomConv;
                conv->Read(in);
                Conv.Add(conv);
            } else {
                // An object under another name is passed over whole, so that a Kind inside it
                // cannot replace this unit's Kind.
                in.SkipObject(-1);
            }
            continue;
        }
        switch (key) {
        case kMetric: Metric = in.GetBool() ? TRUE : FALSE; break;
        case kKind: Kind = in.GetString(); break;
        case kLabel: Label = in.GetString(); break;
        case kLabelHtml: LabelHtml = in.GetString(); break;
        case kPrefConvID: PrefConvID = in.GetString(); break;
        case kUomID: UomID = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvUom::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kUomKeys; k->name; ++k) {
        const CString* text = nullptr;
        switch (k->value) {
        case kMetric:
            // FALSE is left out; a new unit starts with FALSE, so reading the text back gives the
            // same value.
            if (Metric)
                out.WriteBool(k->name, 1);
            continue;
        case kConv:
            for (INT_PTR i = 0; i < Conv.GetSize(); ++i) {
                out.BeginObject(k->name);
                Conv.GetAt(i)->Write(out);
                out.EndObject();
            }
            continue;
        case kKind: text = &Kind; break;
        case kLabel: text = &Label; break;
        case kLabelHtml: text = &LabelHtml; break;
        case kPrefConvID: text = &PrefConvID; break;
        case kUomID: text = &UomID; break;
        }
        if (text && !text->IsEmpty())
            out.WriteString(k->name, *text);
    }
}
