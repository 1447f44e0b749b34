// CQrvSpecRule.cpp: specification files, worksheet links and editing rules: object text,
// keys and the order rules are collected in.
#include "datastore/CQrvSpecRule.h"

#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"
#include "foundation/PathUtils.h"

namespace {

// Reads and writes the records of specification files, worksheet links and editing rules, and
// builds the keys they are found by. Key parts are joined with one separator, and a prefix
// function makes the leading part of the matching full key, so the two must change together. A
// rule's scope is derived from its project id and project type when it is read or assigned, and
// InsertSorted relies on it to order a collection. SpecRuleFromText picks the rule class from the
// first item and lets the new rule read the rest.
const char kSep = '-';

enum { kFileDBID, kPathname };
const CRKeyword kFileKeys[] = {{kFileDBID, "FileDBID"}, {kPathname, "Pathname"}, {0, nullptr}};

enum { kSheetID, kFile };
const CRKeyword kSheetKeys[] = {{kSheetID, "SheetID"}, {kFile, "File"}, {0, nullptr}};

// The enumerators also index kRuleKeys, so both must keep the same order. ClassID comes first
// because SpecRuleFromText expects it there, and Text comes last because the base Write stops at
// TextID.
enum { kClassID, kRFileDBID, kProjDBID, kProjType, kRuleDBID, kTextID, kText };
const CRKeyword kRuleKeys[] = {{kClassID, "ClassID"},   {kRFileDBID, "FileDBID"}, {kProjDBID, "ProjDBID"},
                               {kProjType, "ProjType"}, {kRuleDBID, "RuleDBID"},  {kTextID, "TextID"},
                               {kText, "Text"},         {0, nullptr}};

const char* Txt(const char* s) { return s ? s : ""; }

} // namespace

void SpecFileNamePad(const char* path, CString& out)
{
    // The name is padded on the right or cut, so the key has a fixed width of 41 with the
    // separator: "a.doc" gives "A.DOC", 35 spaces and "-".
    out.Format("%-40.40s%c", GetPathFileName(Txt(path)), kSep);
    out.MakeUpper();
}

void SpecKeyPrefixMake(const char* fileDBID, CString& out)
{
    out.Format("%s%c", Txt(fileDBID), kSep);
}

int CQrvSpecFile::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kFileKeys)) {
        case kFileDBID: FileDBID = in.GetString(); break;
        case kPathname: Pathname = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvSpecFile::Write(CRStrmOut& out) const
{
    out.WriteString(kFileKeys[kFileDBID].name, FileDBID);
    out.WriteString(kFileKeys[kPathname].name, Pathname);
}

void CQrvSpecFile::Key2Get(CString& out) const
{
    // The prefix call overwrites out, so it must come before the id is appended. The id keeps
    // apart files whose names agree in their first 40 characters.
    Key2PrefixGet(out);
    out += FileDBID;
}

void CQrvSpecFile::Key2PrefixGet(CString& out) const
{
    SpecFileNamePad(Pathname, out);
}

void SpecFileArrayFree(CQrvSpecFileArray& array)
{
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}

CQrvSpecSheet& CQrvSpecSheet::operator=(const CQrvSpecSheet& other)
{
    // Assigning a record to itself would otherwise empty Files before it is appended.
    if (this != &other) {
        SheetID = other.SheetID;
        Files.RemoveAll();
        Files.Append(other.Files);
    }
    return *this;
}

int CQrvSpecSheet::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kSheetKeys)) {
        case kSheetID: SheetID = in.GetString(); break;
        // Ids are appended as they come, without the duplicate check of FileAdd and without
        // emptying the list first.
        case kFile: Files.Add(in.GetString()); break;
        default: break;
        }
    }
    return 0;
}

void CQrvSpecSheet::Write(CRStrmOut& out) const
{
    out.WriteString(kSheetKeys[kSheetID].name, SheetID);
    for (INT_PTR i = 0; i < Files.GetSize(); ++i)
        out.WriteString(kSheetKeys[kFile].name, Files[i]);
}

BOOL CQrvSpecSheet::FileAdd(const char* fileDBID)
{
    if (FileFind(fileDBID) >= 0)
        return FALSE;
    Files.Add(Txt(fileDBID));
    return TRUE;
}

INT_PTR CQrvSpecSheet::FileFind(const char* fileDBID) const
{
    for (INT_PTR i = 0; i < Files.GetSize(); ++i) {
        if (Files[i].Compare(Txt(fileDBID)) == 0)
            return i;
    }
    return -1;
}

BOOL CQrvSpecSheet::FileRemove(const char* fileDBID)
{
    INT_PTR i = FileFind(fileDBID);
    if (i < 0)
        return FALSE;
    Files.RemoveAt(i);
    return TRUE;
}

void CQrvSpecSheet::FileRemoveAt(INT_PTR index)
{
    if (index >= 0 && index < Files.GetSize())
        Files.RemoveAt(index);
}

CQrvSpecText::CQrvSpecText(const char* fileDBID, const char* textID) : FileDBID(Txt(fileDBID)), TextID(Txt(textID)) {}

void CQrvSpecRule::Assign(const CQrvSpecRule& other)
{
    FileDBID = other.FileDBID;
    ProjDBID = other.ProjDBID;
    ProjType = other.ProjType;
    RuleDBID = other.RuleDBID;
    TextID = other.TextID;
    // The scope is worked out again from the copied fields rather than copied, so it agrees with
    // them even if the other rule's was out of date.
    ScopeSet();
}

BOOL CQrvSpecRule::ReadItem(CRStrmIn& in)
{
    switch (in.MatchName(kRuleKeys)) {
    case kClassID: ClassID = in.GetString(); return TRUE;
    case kRFileDBID: FileDBID = in.GetString(); return TRUE;
    case kProjDBID: ProjDBID = in.GetString(); return TRUE;
    case kProjType: ProjType = in.GetString(); return TRUE;
    case kRuleDBID: RuleDBID = in.GetString(); return TRUE;
    case kTextID: TextID = in.GetString(); return TRUE;
    default: return FALSE;
    }
}

// Fields without an item in the input keep their values, which is why the scope is set only after
// the last item.
int CQrvSpecRule::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (!RecSkipObject(in))
            ReadItem(in);
    }
    ScopeSet();
    return 0;
}

void CQrvSpecRule::Write(CRStrmOut& out) const
{
    // The order must match the enumeration, as k selects both the keyword and the text.
    const CString* texts[] = {&ClassID, &FileDBID, &ProjDBID, &ProjType, &RuleDBID, &TextID};
    for (int k = kClassID; k <= kTextID; ++k)
        out.WriteString(kRuleKeys[k].name, *texts[k]);
}

// The scope needs no update here, as it depends on neither of these ids.
void CQrvSpecRule::IdsSet(const CQrvSpecText& text)
{
    FileDBID = text.FileDBID;
    TextID = text.TextID;
}

void CQrvSpecRule::Key1Get(CString& out) const
{
    out.Format("%s%c%s", ProjDBID.GetString(), kSep, RuleDBID.GetString());
}

void CQrvSpecRule::Key2Get(CString& out) const
{
    out.Format("%s%c%s%c%s%c%s", FileDBID.GetString(), kSep, TextID.GetString(), kSep, ProjDBID.GetString(), kSep,
               RuleDBID.GetString());
}

void CQrvSpecRule::ScopeSet()
{
    // The project id wins over the type: a rule with both gets scope 0, one with only a type 1,
    // and one with neither 2.
    scope = !ProjDBID.IsEmpty() ? SPEC_SCOPE_PROJECT : !ProjType.IsEmpty() ? SPEC_SCOPE_TYPE : SPEC_SCOPE_GENERAL;
}

// The scope must be current, so ScopeSet has to follow any direct change of ProjDBID or ProjType
// before this call.
void CQrvSpecRule::InsertSorted(CQrvSpecRuleArray& array)
{
    INT_PTR at = 0;
    // Passing over equal scopes too keeps rules of one scope in the order they were inserted: a
    // rule of scope 1 goes into 0, 1, 1, 2 at index 3.
    while (at < array.GetSize() && array[at]->scope <= scope)
        ++at;
    array.InsertAt(at, this);
}

void CQrvSpecRule::ReadText(const char* payload)
{
    CRStrmStrIn in(Txt(payload));
    // Read is virtual, so an insert rule also takes its Text from the payload.
    Read(in);
}

void CQrvSpecRule::WriteText(CString& out) const
{
    out = RecWriteText(*this);
}

int CQrvSpecRuleDelete::Apply(CQrvSpecText& target, BOOL flag)
{
    if (flag)
        target.Delete(TRUE);
    else
        target.TextSet("");
    return 1;
}

void CQrvSpecRuleInsert::Assign(const CQrvSpecRule& other)
{
    CQrvSpecRule::Assign(other);
    // A rule of another class has no Text to give, so this rule keeps its own.
    if (const auto* insert = dynamic_cast<const CQrvSpecRuleInsert*>(&other))
        Text = insert->Text;
}

int CQrvSpecRuleInsert::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        // ReadItem answers FALSE for the Text keyword, which is how that item reaches the check
        // below.
        if (RecSkipObject(in) || ReadItem(in))
            continue;
        if (in.MatchName(kRuleKeys) == kText)
            Text = in.GetString();
    }
    ScopeSet();
    return 0;
}

void CQrvSpecRuleInsert::Write(CRStrmOut& out) const
{
    CQrvSpecRule::Write(out);
    out.WriteString(kRuleKeys[kText].name, Text);
}

int CQrvSpecRuleInsert::Apply(CQrvSpecText& target, BOOL flag)
{
    target.TextSet(Text);
    if (flag)
        target.Insert(TRUE);
    return 1;
}

void SpecRuleArrayFree(CQrvSpecRuleArray& array)
{
    // The array holds plain pointers, so the rules are deleted before it is emptied; pointers kept
    // elsewhere become invalid.
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}

CQrvSpecRule* SpecRuleFromText(const char* payload)
{
    CRStrmStrIn in(Txt(payload));
    if (!in.NextItem() || in.IsObject() || in.MatchName(kRuleKeys) != kClassID)
        return nullptr;
    const CString classId = in.GetString();
    CQrvSpecRule* rule = nullptr;
    if (classId.CompareNoCase("Delete") == 0)
        rule = new CQrvSpecRuleDelete;
    else if (classId.CompareNoCase("Insert") == 0)
        rule = new CQrvSpecRuleInsert;
    else
        return nullptr;
    // Reading goes on after the ClassID item, so the rule keeps the spelling its constructor gave:
    // a payload naming "delete" yields "Delete", unless a later ClassID item replaces it. The
    // caller owns the rule.
    rule->Read(in);
    return rule;
}

void SpecRuleKeyPrefix2(const CQrvSpecText& text, CString& out)
{
    // The closing separator keeps text "1" from also matching text "12": "F-1-" is no prefix of
    // "F-12-P-R".
    out.Format("%s%c%s%c", text.FileDBID.GetString(), kSep, text.TextID.GetString(), kSep);
}

void SpecRuleKeyPrefix3(const CQrvSpecText& text, const char* projDBID, CString& out)
{
    // An empty project id leaves two separators together, as in "F-T--", which is how Key2Get
    // starts the key of a rule without a project.
    out.Format("%s%c%s%c%s%c", text.FileDBID.GetString(), kSep, text.TextID.GetString(), kSep, Txt(projDBID), kSep);
}
