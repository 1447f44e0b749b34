// CQrvPropDefn_test.cpp: property definitions: the parsers, the exact text and its write
// conditions, reading (legacy keywords, appended references), copies, the catalogue filling,
// the kind-code and editor-kind tables and value normalisation.
#include "datastore/CQrvPropDefn.h"

#include <gtest/gtest.h>

#include <string>

#include "datastore/CQrvPropVal.h"
#include "datastore/tests/RecordText.h"
#include "portal/CQrvMemNode.h"

namespace {

// The three parsers share one table through a function pointer. They ignore case but need the
// whole word: "Int" gives 2, while "integer" is unknown and falls back to 4. Unknown, empty or
// null text gives 4 for a data type, and unknown or empty text gives 0 for the other two.
TEST(CQrvPropDefn, Parsers)
{
    struct Case {
        int (*parse)(const char*);
        const char* text;
        int want;
    } cases[] = {
        {DataTypeParse, "boolean", 0},      {DataTypeParse, "BOOLEAN", 0},
        {DataTypeParse, "Boolean", 0},      {DataTypeParse, "double", 1},
        {DataTypeParse, "Int", 2},          {DataTypeParse, "integer", 4},
        {DataTypeParse, "reference", 3},    {DataTypeParse, "string", 4},
        {DataTypeParse, "", 4},             {DataTypeParse, nullptr, 4},
        {ListTypeParse, "NONE", 0},         {ListTypeParse, "mfg_list", 1},
        {ListTypeParse, "LIST_LOOKUP_MULTIPLE", 2}, {ListTypeParse, "Product_List", 3},
        {ListTypeParse, "LIST_LOOKUP_SINGLE", 4},   {ListTypeParse, "LIST", 0},
        {ListTypeParse, "", 0},             {MutabilityParse, "ro", 1},
        {MutabilityParse, "Hide", 2},       {MutabilityParse, "REQD", 3},
        {MutabilityParse, "sel", 4},        {MutabilityParse, "RW", 0},
        {MutabilityParse, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.parse(c.text), c.want);
    }
}

// Every field is set to something other than its initial value, because initial values are not
// written and would be missing from kFullText. The two must be changed together.
CQrvPropDefn Full()
{
    CQrvPropDefn d;
    d.DataType = 1;
    d.LenMax = 8;
    d.LenMin = 1;
    d.ListType = 4;
    d.ListID = "L1";
    d.Mutability = 3;
    d.Order = 20;
    d.DefID = "PD7";
    d.DefValue = "2.5";
    d.FilteredBy = "F";
    d.Help = "<b>Width</b>";
    d.MaxIncl = "10";
    d.MinIncl = "0";
    d.Name = "Width";
    d.Pattern = "#.#";
    d.PmFilter = "pf";
    d.PmSelect = "xSUB";
    d.ProductDesc = "width";
    // FALSE is the value that shows in the text: a definition whose SchedIncl is still at its
    // initial value writes no keyword for it.
    d.SchedIncl = FALSE;
    d.UomID = "inch";
    CQrvList list;
    list.Title = "Widths";
    // The second argument becomes the label, and the empty first one leaves no keyword, so the
    // item is written as Item{ Label("2.5") }.
    list.ItemAdd("", "2.5");
    // ListSet gets the address of a local, and UomSet below does too. The definition has to keep
    // its own copy, since both locals are gone when this function returns.
    d.ListSet(&list);
    CQrvUom uom;
    uom.UomID = "inch";
    d.UomSet(&uom);
    auto* ref = new CQrvPropRef;
    ref->Desc = "Frame";
    ref->PropDefn = "PD9";
    ref->SysNode = "SN3";
    d.PropRef.Add(ref);
    // A reference with no fields is still written, as an empty PropRef block, so the number and
    // order of the references survive a round trip.
    d.PropRef.Add(new CQrvPropRef);
    return d;
}

// Empty parts of nested records are left out here, unlike the project record's keywords. The List
// and PropRef blocks stand between ProductDesc and SchedIncl, and the Uom block stands before
// UomID.
const char kFullText[] =
    "DataType(1) LenMax(8) LenMin(1) ListType(4) ListID(\"L1\") Mutability(3) Order(20) DefID(\"PD7\") "
    "DefValue(\"2.5\") FilteredBy(\"F\") Help(\"<b>Width</b>\") MaxIncl(\"10\") MinIncl(\"0\") Name(\"Width\") "
    "Pattern(\"#.#\") PmFilter(\"pf\") PmSelect(\"xSUB\") ProductDesc(\"width\") "
    "List{ Title(\"Widths\") Item{ Label(\"2.5\") } } "
    "PropRef{ Desc(\"Frame\") PropDefn(\"PD9\") SysNode(\"SN3\") } PropRef{ } "
    "SchedIncl(0) Uom{ UomID(\"inch\") } UomID(\"inch\") ";

TEST(CQrvPropDefn, WritesEveryKeywordInTableOrderAndReadsItBack)
{
    CQrvPropDefn d = Full();
    EXPECT_EQ(TextOf(d), kFullText);
    CQrvPropDefn back;
    EXPECT_EQ(ReadFrom(back, kFullText), 0);
    EXPECT_EQ(TextOf(back), kFullText);
    // These two fields are checked in memory as well as through the text, which alone would not
    // show a writer and reader making the same mistake.
    EXPECT_EQ(back.Mutability, 3);
    EXPECT_FALSE(back.SchedIncl);
}

// Each case changes one thing on a fresh definition, so the text shows exactly what that change
// causes to be written. Zero is a real value for LenMax, LenMin and DataType and is written. A
// list or unit that is present but empty is written too, which keeps it apart from one that is
// absent.
TEST(CQrvPropDefn, WriteConditions)
{
    struct Case {
        const char* id;
        void (*change)(CQrvPropDefn&);
        const char* text;
    } cases[] = {
        {"initial values write nothing", [](CQrvPropDefn&) {}, ""},
        {"only DefID", [](CQrvPropDefn& d) { d.DefID = "A"; }, "DefID(\"A\") "},
        {"SchedIncl false writes 0", [](CQrvPropDefn& d) { d.SchedIncl = FALSE; }, "SchedIncl(0) "},
        {"LenMax 0 is written", [](CQrvPropDefn& d) { d.LenMax = 0; }, "LenMax(0) "},
        {"LenMin 0 is written", [](CQrvPropDefn& d) { d.LenMin = 0; }, "LenMin(0) "},
        {"DataType 4 is not", [](CQrvPropDefn& d) { d.DataType = 0; }, "DataType(0) "},
        {"an empty list is written", [](CQrvPropDefn& d) { CQrvList l; d.ListSet(&l); }, "List{ } "},
        {"an empty unit is written", [](CQrvPropDefn& d) { CQrvUom u; d.UomSet(&u); }, "Uom{ } "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvPropDefn d;
        c.change(d);
        EXPECT_EQ(TextOf(d), c.text);
    }
}

// Reading into a definition adds to what it holds. The old lookup keywords, an unknown keyword and
// an unknown block are passed over without an error, and the text written afterwards no longer has
// them.
TEST(CQrvPropDefn, ReadingDropsLegacyAndUnknownNamesAndAppendsReferences)
{
    CQrvPropDefn d;
    const char text[] = "LkupSysNode(\"S\") LkupPropDefn(\"P\") Strange(5) Nested{ DefID(\"no\") } "
                        "DefID(\"A\") PropRef{ Desc(\"one\") } List{ Title(\"first\") }";
    EXPECT_EQ(ReadFrom(d, text), 0);
    // The input has PropRef before List, but the output follows the writer's fixed order.
    EXPECT_EQ(TextOf(d), "DefID(\"A\") List{ Title(\"first\") } PropRef{ Desc(\"one\") } ");
    // The same object is read into again: references accumulate, while the single List is
    // replaced. Code that wants only the new references has to clear the old ones first.
    EXPECT_EQ(ReadFrom(d, "PropRef{ Desc(\"two\") } List{ Title(\"second\") }"), 0);
    ASSERT_EQ(d.PropRef.GetSize(), 2);
    EXPECT_STREQ(d.PropRef.GetAt(0)->Desc, "one");
    EXPECT_STREQ(d.PropRef.GetAt(1)->Desc, "two");
    EXPECT_STREQ(d.List->Title, "second") << "a second List replaces the first";
    // The initial -1 means that no length was read, and it has to stay distinct from a stored
    // LenMax(0).
    EXPECT_EQ(d.LenMax, -1) << "a definition read without LenMax keeps -1";
}

TEST(CQrvPropDefn, CopiesAreDeep)
{
    CQrvPropDefn d = Full();
    CQrvPropDefn copy;
    // A reference is put into the target first, so an assignment that appended instead of
    // replacing would show a third PropRef block.
    copy.PropRef.Add(new CQrvPropRef);
    copy = d;
    EXPECT_EQ(TextOf(copy), kFullText);
    EXPECT_NE(copy.List, d.List);
    EXPECT_NE(copy.Uom, d.Uom);
    EXPECT_NE(copy.PropRef.GetAt(0), d.PropRef.GetAt(0));
    // The argument is the very list the definition holds, so ListSet must not release the old list
    // before it has finished reading the argument.
    copy.ListSet(copy.List); // setting its own list keeps a copy of it
    ASSERT_NE(copy.List, nullptr);
    EXPECT_STREQ(copy.List->Title, "Widths");
    // Null is how a list or unit is removed, and the pointers then read as null.
    copy.ListSet(nullptr);
    copy.UomSet(nullptr);
    copy.PropRefsClear();
    EXPECT_EQ(copy.List, nullptr);
    EXPECT_EQ(copy.Uom, nullptr);
    EXPECT_EQ(copy.PropRef.GetSize(), 0);
}

// A catalogue document with one definition of the given list type naming list L1.
struct MemDoc {
    // The lists container goes under the root before the definition that names list L1. The nodes
    // are allocated here and handed to their parents by AddChild, and nothing in this struct
    // deletes them.
    explicit MemDoc(int listType)
    {
        auto* lists = new CQrvMemCont(QRVMEM_LISTS);
        auto* list = new CQrvMemList;
        list->id = "L1";
        list->title = "Finishes";
        list->desc = "All finishes";
        auto* item = new CQrvMemListItem;
        item->l = "Oak";
        item->v = "OAK";
        item->img = "oak.jpg";
        list->AddChild(item);
        lists->AddChild(list);
        root.AddChild(lists);
        defn = new CQrvMemPropDefn;
        defn->id = "PD1";
        defn->dataType = 4;
        // Both lengths are 0 rather than left alone, so the test can tell a copied 0 from the
        // initial -1.
        defn->maxLen = 0;
        defn->minLen = 0;
        defn->listType = listType;
        defn->mutab = 1;
        defn->order = 30;
        defn->scheduleInclude = FALSE;
        defn->listREF = "L1";
        defn->uomREF = "U";
        defn->name = "Finish";
        defn->pmSel = "SEL";
        defn->help = "h";
        auto* refs = new CQrvMemCont(QRVMEM_PROPREF);
        auto* ref = new CQrvMemPropRef;
        ref->desc = "Door";
        ref->pdREF = "PD2";
        ref->snREF = "SN2";
        refs->AddChild(ref);
        refs->AddChild(new CQrvMemListItem); // not a reference: passed over
        defn->AddChild(refs);
        root.AddChild(defn);
        // Link runs once the whole tree stands, because the definition refers to its list only by
        // the id "L1".
        root.Link();
    }
    CQrvMemRoot root;
    // This points into the tree under root, so it is valid only as long as the MemDoc is.
    CQrvMemPropDefn* defn = nullptr;
};

// List types 0, 2 and 4 bring the catalogue list with them, and 1 and 3 do not. ListID is copied
// in each case, so a definition may name a list without holding one.
TEST(CQrvPropDefn, FromMem)
{
    struct Case {
        int listType;
        bool wantList;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listType);
        MemDoc doc(c.listType);
        CQrvPropDefn d;
        CQrvUom unit;
        unit.UomID = "kept";
        d.UomSet(&unit);
        d.FromMem(doc.defn);
        EXPECT_EQ(d.LenMax, 0);
        EXPECT_EQ(d.LenMin, 0);
        EXPECT_EQ(d.Mutability, 1);
        EXPECT_EQ(d.Order, 30);
        EXPECT_FALSE(d.SchedIncl);
        EXPECT_STREQ(d.DefID, "PD1");
        EXPECT_STREQ(d.ListID, "L1");
        EXPECT_STREQ(d.UomID, "U");
        EXPECT_STREQ(d.PmSelect, "SEL");
        // The container has two children, but only the real reference is taken.
        ASSERT_EQ(d.PropRef.GetSize(), 1);
        EXPECT_STREQ(d.PropRef.GetAt(0)->PropDefn, "PD2");
        EXPECT_STREQ(d.PropRef.GetAt(0)->SysNode, "SN2");
        EXPECT_STREQ(d.Uom->UomID, "kept") << "the unit is not taken from the catalogue";
        if (c.wantList) {
            ASSERT_NE(d.List, nullptr);
            EXPECT_STREQ(d.List->Title, "Finishes");
            EXPECT_STREQ(d.List->Desc, "All finishes");
            ASSERT_EQ(d.List->GetCount(), 1);
            EXPECT_STREQ(d.List->GetAt(0)->Label, "Oak");
            EXPECT_STREQ(d.List->GetAt(0)->Image, "oak.jpg");
        } else {
            EXPECT_EQ(d.List, nullptr);
        }
    }
    CQrvPropDefn d;
    // A null source leaves the fresh definition at its initial values, which write nothing.
    d.FromMem(nullptr);
    EXPECT_EQ(TextOf(d), "");
}

TEST(CQrvPropDefn, KindCodeAndEditorKindTables)
{
    // Rows are list types 0 to 4 and columns mutabilities 0 to 5. List type 4 with mutability 1,
    // for example, gives kind code 5, and the editor kind for that is 1.
    const int kinds[5][6] = {
        {1, 0, 7, 1, 0, 4}, {3, 0, 7, 5, 5, 1}, {6, 6, 7, 6, 5, 1}, {2, 0, 7, 5, 5, 1}, {2, 5, 7, 5, 5, 1},
    };
    for (int lt = 0; lt < 5; ++lt) {
        for (int mu = 0; mu < 6; ++mu) {
            SCOPED_TRACE(std::to_string(lt) + "/" + std::to_string(mu));
            CQrvPropDefn d;
            d.ListType = lt;
            d.Mutability = mu;
            EXPECT_EQ(d.KindCodeGet(), kinds[lt][mu]);
            const int code = kinds[lt][mu];
            for (int dt = 0; dt <= 4; ++dt) {
                d.DataType = dt;
                // Zero stays for kind codes 4 and 7, which the branches below do not name. The
                // data type matters only for codes 0 and 1: boolean (0) gives 6, reference (3)
                // gives 2 and the others give 3.
                int want = 0;
                if (code == 0 || code == 1)
                    want = dt == 0 ? 6 : dt == 3 ? 2 : 3;
                else if (code == 2 || code == 3)
                    want = 4;
                else if (code == 5)
                    want = 1;
                else if (code == 6)
                    want = 5;
                EXPECT_EQ(d.EditorKindGet(), want) << "data type " << dt;
            }
        }
    }
    // Either index may lie outside the table, on either side. The answer is then code 4 and editor
    // kind 0, so the range has to be checked before the table is read.
    struct Out {
        int listType, mutability;
    } outside[] = {{5, 0}, {-1, 0}, {0, 6}, {0, -1}, {99, 99}};
    for (const Out& o : outside) {
        SCOPED_TRACE(std::to_string(o.listType) + "/" + std::to_string(o.mutability));
        CQrvPropDefn d;
        d.ListType = o.listType;
        d.Mutability = o.mutability;
        EXPECT_EQ(d.KindCodeGet(), 4);
        EXPECT_EQ(d.EditorKindGet(), 0);
    }
}

// Only a boolean definition changes the text: "yes", "TRUE" and "1" become "true", and the others
// tried here, "Y" and the empty text among them, become "false". A definition of the initial data
// type passes the text through.
TEST(CQrvPropDefn, ValueNormalizeSetAndGet)
{
    CQrvPropDefn flag;
    flag.DataType = 0;
    CQrvPropDefn text;
    struct Case {
        const CQrvPropDefn* defn;
        const char* in;
        const char* out;
    } cases[] = {
        {&flag, "yes", "true"}, {&flag, "TRUE", "true"}, {&flag, "1", "true"}, {&flag, "0", "false"},
        {&flag, "", "false"},   {&flag, "Y", "false"},   {&text, "yes", "yes"}, {&text, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The output starts with other text, so a case that left it untouched would fail, the
        // empty result included.
        CString out("x");
        c.defn->ValueNormalize(c.in, out);
        EXPECT_STREQ(out, c.out);
    }
    CQrvPropVal val;
    // Storing and fetching do not normalise, so a caller that needs "true" or "false" has to call
    // ValueNormalize itself.
    flag.ValueSet(val, "yes");
    EXPECT_STREQ(val.Value, "yes") << "ValueSet stores the text as it is";
    CString got;
    flag.ValueGet(val, got);
    EXPECT_STREQ(got, "yes");
}

} // namespace
