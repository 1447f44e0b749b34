// CQrvPropVal.cpp: current property values and version values (see CQrvPropVal.h).
#include "datastore/CQrvPropVal.h"

#include "datastore/OwnedMaps.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Loads and saves a property's current value and its version values, and frees and copies the maps
// that hold them. Each kind has its own keyword table, whose order is the order of writing. The
// small write helpers drop empty texts and unset flags to keep the stored text short, and Read
// leaves a member without an item as it is, so a value should be read into a new object. The map
// functions pass both kinds on to the same OwnedMap helpers.
enum {
    kCatAssign, kChgTime, kChgUser, kIssueFlag, kEntLiteral, kMultVal, kDefID, kEntSource,
    kIssueDesc, kLink, kRdOnly, kRefPage, kRefSysNode, kValue
};
const CRKeyword kValKeys[] = {
    {kCatAssign, "CatAssign"}, {kChgTime, "ChgTime"},       {kChgUser, "ChgUser"},
    {kIssueFlag, "IssueFlag"}, {kEntLiteral, "EntLiteral"}, {kMultVal, "MultVal"},
    {kDefID, "DefID"},         {kEntSource, "EntSource"},   {kIssueDesc, "IssueDesc"},
    {kLink, "Link"},           {kRdOnly, "RdOnly"},         {kRefPage, "RefPage"},
    {kRefSysNode, "RefSysNode"}, {kValue, "Value"},         {0, nullptr}};

// DefID and Value occur in both tables, and the two enums share one scope, so these names need the
// extra V to avoid a clash.
enum { kVDefID, kVIssDesc, kVIssFlag, kVValue };
const CRKeyword kVersKeys[] = {{kVDefID, "DefID"},     {kVIssDesc, "IssDesc"},
                               {kVIssFlag, "IssFlag"}, {kVValue, "Value"},
                               {0, nullptr}};

void WriteText(CRStrmOut& out, const char* keyword, const CString& text)
{
    if (!text.IsEmpty())
        out.WriteString(keyword, text);
}

// The same rule for optional texts, where empty means that no CString is held at all.
void WriteText(CRStrmOut& out, const char* keyword, const CQrvOptText& text)
{
    if (!text.IsEmpty())
        out.WriteString(keyword, text);
}

// An unset flag leaves no item. A set one is written as 1, whatever non-zero number the BOOL
// holds.
void WriteFlag(CRStrmOut& out, const char* keyword, BOOL flag)
{
    if (flag)
        out.WriteBool(keyword, 1);
}

} // namespace

// Values are allocated from a fixed-size pool that grows by 64 objects at a time, which spares a
// separate heap allocation for each value.
IMPLEMENT_FIXED_ALLOC(CQrvPropVal, 64)

int CQrvPropVal::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        // Objects are consumed here, so the switch sees plain items only.
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kValKeys)) {
        case kCatAssign: CatAssign = in.GetBool() ? TRUE : FALSE; break;
        case kChgTime: ChgTime = RecTimeRead(in); break;
        case kChgUser: ChgUser = in.GetString(); break;
        case kIssueFlag: IssueFlag = in.GetBool() ? TRUE : FALSE; break;
        case kMultVal: MultVal = in.GetBool() ? TRUE : FALSE; break;
        case kDefID: DefID = in.GetString(); break;
        case kIssueDesc: IssueDesc = in.GetString(); break;
        case kLink: Link = in.GetInt(); break;
        case kRdOnly: RdOnly = in.GetBool() ? TRUE : FALSE; break;
        case kRefPage: RefPage = in.GetString(); break;
        case kRefSysNode: RefSysNode = in.GetString(); break;
        case kValue: Value = in.GetString(); break;
        default: break; // EntLiteral, EntSource and unknown names
        }
    }
    return 0;
}

void CQrvPropVal::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kValKeys; k->name; ++k) {
        switch (k->value) {
        case kCatAssign: WriteFlag(out, k->name, CatAssign); break;
        // The one member passed on without a test here; RecTimeWrite decides how the time is
        // stored, and RecTimeRead has to be able to read it back.
        case kChgTime: RecTimeWrite(out, k->name, ChgTime); break;
        case kChgUser: WriteText(out, k->name, ChgUser); break;
        case kIssueFlag: WriteFlag(out, k->name, IssueFlag); break;
        case kMultVal: WriteFlag(out, k->name, MultVal); break;
        case kDefID: WriteText(out, k->name, DefID); break;
        case kIssueDesc: WriteText(out, k->name, IssueDesc); break;
        case kLink:
            // A Link of 0 is stored as no item at all, so it cannot be told from a missing one
            // when reading.
            if (Link != 0)
                out.WriteInt(k->name, Link);
            break;
        case kRdOnly: WriteFlag(out, k->name, RdOnly); break;
        case kRefPage: WriteText(out, k->name, RefPage); break;
        case kRefSysNode: WriteText(out, k->name, RefSysNode); break;
        case kValue: WriteText(out, k->name, Value); break;
        default: break; // EntLiteral, EntSource: never written
        }
    }
}

// The keywords here are IssDesc and IssFlag, whereas a current value uses IssueDesc and IssueFlag.
// Text written for one kind therefore loses its issue note and flag when read as the other.
int CQrvPropValVers::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kVersKeys)) {
        case kVDefID: DefID = in.GetString(); break;
        case kVIssDesc: IssDesc = in.GetString(); break;
        case kVIssFlag: IssFlag = in.GetBool() ? TRUE : FALSE; break;
        case kVValue: Value = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvPropValVers::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kVersKeys; k->name; ++k) {
        switch (k->value) {
        case kVDefID: WriteText(out, k->name, DefID); break;
        case kVIssDesc: WriteText(out, k->name, IssDesc); break;
        case kVIssFlag: WriteFlag(out, k->name, IssFlag); break;
        case kVValue: WriteText(out, k->name, Value); break;
        }
    }
}

// Both map types go through the same helper, so a change to how owned values are released affects
// current and version values alike.
void PropValVersMapFree(CQrvPropValVersMap& map)
{
    OwnedMapFree(map);
}

void PropValVersMapCopy(CQrvPropValVersMap& target, const CQrvPropValVersMap& source)
{
    OwnedMapCopy(target, source);
}

void PropValMapFree(CQrvPropValMap& map)
{
    OwnedMapFree(map);
}

void PropValMapCopy(CQrvPropValMap& target, const CQrvPropValMap& source)
{
    OwnedMapCopy(target, source);
}
