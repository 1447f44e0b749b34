// CQrvSheet_test.cpp: the worksheet record text (only what is not initial, definitions and
// attachments), copies, the naming definition and the page order by name.
#include "datastore/CQrvSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/RecItems.h"
#include "foundation/CRStrmIn.h"

namespace {

// Builds worksheets in memory and checks them through their record text, their definition lookups
// and the order of their pages. Text is compared by writing a sheet, reading it into a second one
// and writing that again. The page tests fill in a page's property value first and then add the
// page, since its name decides its place. The last test assigns one sheet to another and checks
// what is carried over and what is not.
std::string Text(const CQrvSheet& sheet) { return RecWriteText(sheet).str(); }

// Returns a definition made with new. The tests hand it straight to PropDefnAdd and do not delete
// it themselves.
CQrvPropDefn* Defn(const char* id, int mutability, int dataType, int order, const char* name = "")
{
    auto* d = new CQrvPropDefn;
    d->DefID = id;
    d->Mutability = mutability;
    d->DataType = dataType;
    d->Order = order;
    d->Name = name;
    return d;
}

TEST(CQrvSheet, TheRecordHoldsWhatIsNotInitialAndReadsBack)
{
    CQrvSheet empty;
    EXPECT_EQ("", Text(empty));

    CQrvSheet sheet;
    sheet.PageLast = 12;
    sheet.SpecDirty = TRUE;
    sheet.Name = "Doors";
    sheet.SheetDBID = "7-2";
    sheet.SheetID = "D1";
    sheet.PropDefnAdd(Defn("w", QRV_MU_EDIT, QRV_DT_DOUBLE, 2, "Width"));
    sheet.AttachAdd("C:\\specs\\a.pdf");
    sheet.AttachAdd("C:\\specs\\b.pdf");
    sheet.AttachAdd("c:\\SPECS\\A.PDF"); // the same path written in other case: listed once
    EXPECT_EQ(2, sheet.Attach.GetSize());
    std::string text = Text(sheet);
    // Position 0 shows that nothing stands before PageLast, and the unbroken run shows that
    // members still at their initial value, such as Title, are left out.
    EXPECT_EQ(0u, text.find("PageLast(12) SpecDirty(1) Name(\"Doors\") SheetDBID(\"7-2\") SheetID(\"D1\") PropDefn{ "))
        << text;
    // Backslashes are doubled in the record text, so the four in this literal stand for two
    // written characters and one in the path.
    EXPECT_NE(std::string::npos, text.find("} Attach(\"C:\\\\specs\\\\a.pdf\") Attach(\"C:\\\\specs\\\\b.pdf\")"))
        << text;

    CQrvSheet back;
    CRStrmStrIn in(text.c_str());
    back.Read(in);
    EXPECT_EQ(text, Text(back));
    ASSERT_NE(nullptr, back.PropDefnGet("w"));
    // Both lookups must give the same object, not two copies of one definition.
    EXPECT_EQ(back.PropDefnGet("w"), back.PropDefnFindByName("Width"));
    EXPECT_EQ(2, back.Attach.GetSize());
    CString proj;
    // The project id is the part of SheetDBID before the hyphen: "7-2" gives "7".
    back.ProjDBIDGet(proj);
    EXPECT_EQ("7", proj.str());
    EXPECT_TRUE(back.AttachRemove("C:\\specs\\a.pdf"));
    EXPECT_FALSE(back.AttachRemove("C:\\specs\\a.pdf"));
}

TEST(CQrvSheet, ALaterDefinitionOfTheSameIdReplacesTheEarlier)
{
    CQrvSheet sheet;
    CRStrmStrIn in("PropDefn{ DefID(\"n\") Name(\"First\") } PropDefn{ DefID(\"n\") Name(\"Second\") } Unknown(3)");
    sheet.Read(in);
    EXPECT_EQ(1, sheet.Defns.GetCount());
    EXPECT_EQ("Second", sheet.PropDefnGet("n")->Name.str());
}

TEST(CQrvSheet, PagesStandInNameOrderAndEqualNamesPutTheNewerInFront)
{
    CQrvSheet sheet;
    sheet.SheetID = "D1";
    sheet.PropDefnAdd(Defn("opt", QRV_MU_REQD, QRV_DT_DOUBLE, 0));  // not a string
    sheet.PropDefnAdd(Defn("late", QRV_MU_REQD, QRV_DT_STRING, 5));
    sheet.PropDefnAdd(Defn("mark", QRV_MU_REQD, QRV_DT_STRING, 1)); // the naming definition
    ASSERT_NE(nullptr, sheet.PropDefnPageGet());
    // "opt" has the lowest order but is a double, so it cannot name pages. Of the two required
    // strings, "mark" with order 1 comes before "late" with order 5.
    EXPECT_EQ("mark", sheet.PropDefnPageGet()->DefID.str());
    struct Case {
        int number;
        const char* mark;
    } pages[] = {{1, "B"}, {2, "A"}, {3, "C"}, {4, "B"}, {5, ""}};
    for (const Case& c : pages) {
        auto* p = new CQrvSheetPage;
        p->Page = c.number;
        p->PropValGetAdd("mark", TRUE)->Value = c.mark;
        sheet.PageAdd(p);
    }
    std::vector<int> order;
    for (int i = 0; i < sheet.PageCount(); ++i) {
        order.push_back(sheet.PageAt(i)->Page);
        EXPECT_EQ(&sheet, sheet.PageAt(i)->Sheet);
        EXPECT_EQ("D1", sheet.PageAt(i)->SheetID.str());
    }
    // Pages 1 to 3 give 2, 1, 3 by name. Page 4 is also "B" and goes in front of page 1, and the
    // empty name of page 5 sorts before them all.
    EXPECT_EQ((std::vector<int>{5, 2, 4, 1, 3}), order);

    // A renamed page moves to its new place.
    INT_PTR index = -1;
    CQrvSheetPage* moved = sheet.PageFind(2, &index);
    moved->PropValGetAdd("mark", TRUE)->Value = "Z";
    // The page already carries its new name, so the old one, "A", is passed along with the index
    // that PageFind gave.
    sheet.PageResort(index, "A");
    EXPECT_EQ(2, sheet.PageAt(sheet.PageCount() - 1)->Page);
}

TEST(CQrvSheet, WithoutANamingDefinitionPagesAreNamedByNumber)
{
    CQrvSheet sheet;
    for (int n : {100, 3, 12}) {
        auto* p = new CQrvSheetPage;
        p->Page = n;
        sheet.PageAdd(p);
    }
    std::vector<std::string> names;
    for (int i = 0; i < sheet.PageCount(); ++i) {
        CString name;
        sheet.PageAt(i)->PageNameGet(&sheet, name);
        names.push_back(name.str());
    }
    // Numbers are padded to two digits and compared as text, so "100" stands before "12".
    EXPECT_EQ((std::vector<std::string>{"03", "100", "12"}), names);
}

TEST(CQrvSheet, ACopyTakesDefinitionsButNoPages)
{
    CQrvSheet a;
    a.PageLast = 4;
    a.Title = "T";
    a.PropDefnAdd(Defn("x", QRV_MU_REQD, QRV_DT_STRING, 1));
    auto* p = new CQrvSheetPage;
    p->PropValGetAdd("x", TRUE)->IssueFlag = TRUE;
    a.PageAdd(p);
    EXPECT_EQ(1, a.IssueTotalGet());
    CQrvSheet b;
    b.PropDefnAdd(Defn("gone", QRV_MU_EDIT, QRV_DT_STRING, 1));
    b = a;
    EXPECT_EQ(4, b.PageLast);
    EXPECT_EQ("T", b.Title.str());
    EXPECT_EQ(0, b.PageCount());
    EXPECT_EQ(0, b.IssueTotalGet());
    EXPECT_EQ(nullptr, b.PropDefnGet("gone"));
    ASSERT_NE(nullptr, b.PropDefnGet("x"));
    // The copied definition is a separate object, so changing one sheet's definition leaves the
    // other's alone.
    EXPECT_NE(a.PropDefnGet("x"), b.PropDefnGet("x"));
    EXPECT_EQ(b.PropDefnGet("x"), b.PropDefnPageGet());
}

} // namespace
