// CQrvDwgCopyPlan_test.cpp: the save-as copy plan: pages copied within a project and into
// another project (ids, numbering, names, assignments of the drawing being copied only), the
// worksheets a target lacks, the attachments decided with the user, and the pages the pending
// transactions look up.
#include "coordination/CQrvDwgCopyPlan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "coordination/CQrvDlgAttCopy.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvPropDefn.h"

using namespace vt::testing;

namespace {

// Fills a project database with small projects, worksheets, pages and assignments, and runs the
// copy plan over them. Build comes first and gathers the worksheets and pages that hold entities
// of the given drawing; Apply then gives out the new ids, writes the copies and settles the
// attachments, asking through dialogs where needed. The tests read the results back from the
// database with PageText and Sheet, so they see what was stored and not what the plan holds in
// memory.
class CopyPlan : public CoordFixture {
protected:
    // A project record of that id with LastSubID n.
    void PutProject(const char* id, const char* num, int lastSubID)
    {
        CQrvProjInfo info;
        info.ProjDBID = id;
        info.ProjNum = num;
        info.ProjName = num;
        // New drawings and worksheets take their ids from this counter: with 4 in project 1 the
        // next one is 1-5.
        info.LastSubID = lastSubID;
        ASSERT_TRUE(ProjDBaseGet()->ProjPut(&info));
    }
    // A worksheet record with a naming definition "MARK", PageLast and attachments.
    void PutSheet(const char* sheetDBID, const char* sheetID, int pageLast, std::vector<std::string> attach = {})
    {
        CQrvSheet sheet;
        sheet.SheetDBID = sheetDBID;
        sheet.SheetID = sheetID;
        sheet.Name = sheetID;
        sheet.PageLast = pageLast;
        auto* d = new CQrvPropDefn;
        // MARK holds the page's name. A copy gets its new number there, so page A copied as number
        // 4 reads back with MARK 4.
        d->DefID = "MARK";
        d->Name = "Mark";
        d->Mutability = QRV_MU_REQD;
        sheet.PropDefnAdd(d);
        for (const std::string& a : attach)
            sheet.AttachAdd(a.c_str());
        ASSERT_TRUE(ProjDBaseGet()->SheetPut(&sheet));
    }
    // A page record with its name and assignments "drawing:handle".
    void PutPage(const char* pageDBID, const char* sheetID, const char* mark, std::vector<std::string> asns)
    {
        CQrvSheetPage page;
        page.PageDBIDSet(pageDBID);
        page.SheetID = sheetID;
        page.PropValGetAdd("MARK", TRUE)->Value = mark;
        ASSERT_TRUE(ProjDBaseGet()->PagePut(&page));
        for (const std::string& a : asns) {
            CQrvEntityAsn asn;
            asn.PageSet(pageDBID);
            asn.SheetID = sheetID;
            // The text is split at the colon: "1-10:31" becomes drawing 1-10 and handle 31.
            asn.DwgDBID = a.substr(0, a.find(':')).c_str();
            asn.EntInstID = a.substr(a.find(':') + 1).c_str();
            ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
        }
    }
    // "page id:mark" of a stored page, and its assignments as "drawing:handle".
    std::string PageText(const char* pageDBID)
    {
        CQrvSheetPage page;
        // A missing page gives a text of its own, so absence is checked with the same comparison
        // as contents.
        if (!ProjDBaseGet()->PageGet(pageDBID, &page))
            return "(none)";
        std::string text = page.PageDBID.str() + ":" + page.ValueGet("MARK").str();
        // The assignments are loaded by a call of their own after the page, and the text lists
        // them in the order they come.
        ProjDBaseGet()->PageEntityAsnLoad(&page);
        for (INT_PTR i = 0; i < page.EntityAsns.GetSize(); ++i)
            text += " " + page.EntityAsns[i]->DwgDBID.str() + ":" + page.EntityAsns[i]->EntInstID.str();
        return text;
    }
    std::unique_ptr<CQrvSheet> Sheet(const char* proj, const char* sheetID)
    {
        // The caller owns the worksheet that SheetGet returns; it is null when the project has
        // none of that id.
        return std::unique_ptr<CQrvSheet>(ProjDBaseGet()->SheetGet(proj, sheetID));
    }

    // Project 1 (LastSubID 4) with W1 (1-1, PageLast 3): page 1 in drawings 1-10 and 1-2 (1-10 listed first),
    // page 2 in 1-2, page 3 in 1-10 only; and W2 (1-4, PageLast 1): page 1 in 1-2.
    void SourceProject(std::vector<std::string> w2Attach = {})
    {
        PutProject("1", "P-1", 4);
        PutSheet("1-1", "W1", 3, {"Z:\\specs\\w1.pdf"});
        // Drawing 1-10 comes before 1-2 both in this list and in text order, so a plan that looked
        // at the first assignment alone would take page 1 for the other drawing's.
        PutPage("1-1-1", "W1", "A", {"1-10:10", "1-2:30"});
        PutPage("1-1-2", "W1", "B", {"1-2:11"});
        PutPage("1-1-3", "W1", "C", {"1-10:31"});
        PutSheet("1-4", "W2", 1, w2Attach);
        PutPage("1-4-1", "W2", "X", {"1-2:12"});
    }
};

} // namespace

TEST_F(CopyPlan, WithinTheProject)
{
    SourceProject();
    CQrvDwgCopyPlan plan;
    // The result counts worksheets, not pages: W1 with pages 1 and 2, and W2 with page 1, make 2
    // although three pages are copied.
    EXPECT_EQ(2, plan.Build("1", "1", "1-2"));
    EXPECT_EQ(0, plan.m_missing);
    plan.Apply("Z:\\jobs\\old.dwg"); // no attachment dialog within a project

    EXPECT_EQ("1-5", plan.m_newDwgDBID.str());
    CQrvProjInfo info;
    ASSERT_TRUE(ProjDBaseGet()->ProjGet("1", &info));
    // Only the new drawing takes an id here, since both worksheets are already in the project: 4
    // becomes 5.
    EXPECT_EQ(5, info.LastSubID);
    CQrvDwgInfo dwg;
    ASSERT_TRUE(ProjDBaseGet()->DwgGet("1-5", &dwg));
    EXPECT_EQ("Z:\\jobs\\old.dwg", dwg.Pathname.str());

    // Copies numbered after PageLast and named by their numbers; only drawing 1-2's
    // assignments move onto them (page 1 also holds drawing 1-10's, listed first, which stays put).
    EXPECT_EQ("1-1-4:4 1-5:30", PageText("1-1-4"));
    EXPECT_EQ("1-1-5:5 1-5:11", PageText("1-1-5"));
    EXPECT_EQ("(none)", PageText("1-1-6")) << "page 3 is not in the drawing";
    EXPECT_EQ("1-4-2:2 1-5:12", PageText("1-4-2"));
    EXPECT_EQ("1-1-1:A 1-10:10 1-2:30", PageText("1-1-1")) << "the originals stay";
    EXPECT_EQ("1-1-2:B 1-2:11", PageText("1-1-2"));

    std::unique_ptr<CQrvSheet> w1 = Sheet("1", "W1");
    ASSERT_TRUE(w1);
    // PageLast was 3 and two pages were copied, so it ends at 5.
    EXPECT_EQ(5, w1->PageLast);
    EXPECT_TRUE(w1->SpecDirty);
    // Within one project the worksheet is its own target, so its attachment is not added a second
    // time.
    EXPECT_EQ(1, w1->Attach.GetSize());
}

TEST_F(CopyPlan, IntoAnotherProject)
{
    SourceProject({"Z:\\specs\\w2.pdf"});
    PutProject("2", "P-2", 7);
    // The target's W1 has another database id than the source's 1-1; the two are matched by
    // SheetID.
    PutSheet("2-3", "W1", 6, {"Z:\\specs\\own.pdf"});
    CQrvDwgCopyPlan plan;
    EXPECT_EQ(2, plan.Build("1", "2", "1-2"));
    EXPECT_EQ(1, plan.m_missing) << "project 2 lacks W2";
    // Map order: W1 first (the target's worksheet, keeping the name), then W2 (dropped).
    ui.dialogAs<CQrvDlgAttCopy>(531, "Attachment Copying", [](CQrvDlgAttCopy& d) {
        EXPECT_EQ("Z:\\specs\\w1.pdf", d.m_attachment.str());
        d.SendDlgItemMessage(IDC_ATTCOPY_NAME, BM_CLICK);
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    ui.dialogAs<CQrvDlgAttCopy>(531, "", [](CQrvDlgAttCopy& d) {
        EXPECT_EQ(BST_CHECKED, d.SendDlgItemMessage(IDC_ATTCOPY_NAME, BM_GETCHECK)) << "the last choice";
        d.SendDlgItemMessage(IDC_ATTCOPY_DROP, BM_CLICK);
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    plan.Apply("Z:\\jobs\\new.dwg");

    // The counter of project 2 stands at 7: the drawing takes 8 and the new worksheet W2 takes 9.
    EXPECT_EQ("2-8", plan.m_newDwgDBID.str());
    CQrvProjInfo info;
    ASSERT_TRUE(ProjDBaseGet()->ProjGet("2", &info));
    EXPECT_EQ(9, info.LastSubID) << "the drawing and one new worksheet";
    // W1 had PageLast 6 in the target, so the two copies become pages 7 and 8, whatever their
    // numbers were in the source.
    EXPECT_EQ("2-3-7:7 2-8:30", PageText("2-3-7")) << "after the target's PageLast";
    EXPECT_EQ("2-3-8:8 2-8:11", PageText("2-3-8"));
    EXPECT_EQ("2-9-1:1 2-8:12", PageText("2-9-1")) << "a new worksheet numbers from 1";

    std::unique_ptr<CQrvSheet> w1 = Sheet("2", "W1");
    ASSERT_TRUE(w1);
    EXPECT_EQ("2-3", w1->SheetDBID.str());
    EXPECT_EQ(8, w1->PageLast);
    // The target's own attachment stays first and the source's is added after it.
    ASSERT_EQ(2, w1->Attach.GetSize());
    EXPECT_EQ("Z:\\specs\\w1.pdf", w1->Attach[1].str());
    std::unique_ptr<CQrvSheet> w2 = Sheet("2", "W2");
    ASSERT_TRUE(w2);
    EXPECT_EQ("2-9", w2->SheetDBID.str());
    EXPECT_EQ(1, w2->PageLast);
    EXPECT_EQ(0, w2->Attach.GetSize()) << "dropped";
    std::unique_ptr<CQrvSheet> source = Sheet("1", "W2");
    ASSERT_TRUE(source);
    EXPECT_EQ(1, source->Attach.GetSize()) << "the source worksheet is not changed";
    EXPECT_EQ("1-1-1:A 1-10:10 1-2:30", PageText("1-1-1"));
}

TEST_F(CopyPlan, AttachmentFilesCopiedForAllAfterTheFirstChoice)
{
    std::filesystem::create_directory(dir.file("specs"));
    std::filesystem::create_directory(dir.file("copies"));
    std::vector<std::string> attach;
    for (const char* n : {"a.pdf", "b.pdf", "c.pdf"}) {
        // Each file holds its own name as its contents, so a copy shows which file it was made
        // from.
        WriteFileBytes(dir.file(std::string("specs/") + n), n);
        attach.push_back(dir.windows(std::string("specs\\") + n));
    }
    // Takes the name that the third attachment would be copied to, which makes that copy fail.
    WriteFileBytes(dir.file("copies/c.pdf"), "already there");
    SourceProject(attach);
    PutProject("2", "P-2", 0);
    PutSheet("2-1", "W1", 0); // W1 is there; W2 is new in project 2
    CQrvDwgCopyPlan plan;
    plan.Build("1", "2", "1-2");
    ui.dialogAs<CQrvDlgAttCopy>(531, "", [](CQrvDlgAttCopy& d) {
        // Dropped without ticking the box for all, so the first attachment of W2 is asked about
        // again.
        d.SendDlgItemMessage(IDC_ATTCOPY_DROP, BM_CLICK); // W1's attachment
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    ui.dialogAs<CQrvDlgAttCopy>(531, "", [](CQrvDlgAttCopy& d) {
        EXPECT_EQ(1, static_cast<int>(d.m_attachment.Find("a.pdf")) > 0);
        d.SendDlgItemMessage(IDC_ATTCOPY_FILE, BM_CLICK);
        // From here on b.pdf and c.pdf are copied without a dialog, into the folder chosen for
        // a.pdf.
        d.SendDlgItemMessage(IDC_ATTCOPY_ALL, BM_CLICK);
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    ui.fileDialog("Save Worksheet \"W2\" Attachment As", dir.windows("copies\\a-copy.pdf"));
    // The failed copy is told to the user with both paths, and Apply carries on.
    ui.messageBox("Unable to copy attachment:\n  Sheet: W2\n  From: " + attach[2] + "\n  To: " +
                      dir.windows("copies\\c.pdf"),
                  IDOK);
    plan.Apply("Z:\\jobs\\new.dwg");

    EXPECT_EQ("a.pdf", ReadFileBytes(dir.file("copies/a-copy.pdf")));
    EXPECT_EQ("b.pdf", ReadFileBytes(dir.file("copies/b.pdf"))) << "into the first one's folder, own name";
    EXPECT_EQ("already there", ReadFileBytes(dir.file("copies/c.pdf"))) << "never overwritten";
    std::unique_ptr<CQrvSheet> w2 = Sheet("2", "W2");
    ASSERT_TRUE(w2);
    ASSERT_EQ(2, w2->Attach.GetSize()) << "the failed copy is dropped";
    EXPECT_EQ(dir.windows("copies\\a-copy.pdf"), w2->Attach[0].str());
    EXPECT_EQ(dir.windows("copies\\b.pdf"), w2->Attach[1].str());
}

TEST_F(CopyPlan, AttachmentNameThatLeavesTheFolderIsNotCopied)
{
    CQrvDwgCopyPlan plan;
    plan.m_attAction = QRV_ATT_FILE;
    // With the file action already set for all attachments no dialog opens, and the target is put
    // together from the folder and the attachment's own file name.
    plan.m_attAll = TRUE;
    plan.m_attFolder = dir.windows("copies").c_str();
    CQrvSheet sheet;
    sheet.Name = "Doors";
    // What follows the last backslash is "..", "." or nothing, and none of these names a file
    // inside the folder.
    for (const char* path : {"Z:\\specs\\..", "Z:\\specs\\.", "Z:\\specs\\"}) {
        SCOPED_TRACE(path);
        ui.messageBoxMatching("^Unable to copy attachment:", IDOK);
        // Starts out filled, to show that a refused copy empties it.
        CString out("x");
        plan.AttachmentCopy(&sheet, path, out);
        EXPECT_TRUE(out.IsEmpty());
    }
}

TEST_F(CopyPlan, AttachmentDialogClosedWithoutOkCopiesNothing)
{
    CQrvDwgCopyPlan plan;
    plan.m_attAction = QRV_ATT_NAME; // chosen for an earlier attachment
    CQrvSheet sheet;
    sheet.Name = "Doors";
    // Closes the dialog from inside without OK, while the plan still carries the name action from
    // before.
    ui.dialogAs<CQrvDlgAttCopy>(531, "", [](CQrvDlgAttCopy& d) { d.EndDialog(IDCANCEL); });
    CString out("x");
    plan.AttachmentCopy(&sheet, "Z:\\specs\\a.pdf", out);
    EXPECT_TRUE(out.IsEmpty()) << "the earlier choice is not applied to an attachment the user did not decide";
    EXPECT_EQ(QRV_ATT_NAME, plan.m_attAction);
}

TEST_F(CopyPlan, FindPageAndDeposits)
{
    SourceProject();
    CQrvDwgCopyPlan plan;
    plan.Build("1", "1", "1-2");
    ASSERT_NE(nullptr, plan.FindSheet("W1"));
    EXPECT_EQ(nullptr, plan.FindSheet("W9"));
    // Before Apply a copy is already found by the id of the page it is made from.
    ASSERT_NE(nullptr, plan.FindCopyPage("W1", "1-1-2"));
    EXPECT_EQ(nullptr, plan.FindCopyPage("W1", "1-1-3")) << "not in the drawing";
    plan.Apply("Z:\\old.dwg");
    // After Apply the look-up still takes the original id: 1-1-2 leads to the copy, which is now
    // 1-1-5.
    CQrvSheetPage* copy = plan.FindPage("W1", "1-1-2");
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("1-1-5", copy->PageDBID.str()) << "the copy under its new identity";
    // The copy belongs to the new drawing, 1-5.
    EXPECT_TRUE(copy->DwgFind("1-5"));

    EXPECT_EQ(nullptr, plan.FindPage("W1", "1-1-9"));
    CQrvSheetPage page;
    page.PageDBIDSet("1-1-12");
    page.SheetID = "W1";
    // Files the page under an id that differs from its own: asking for 1-1-9 gives the page
    // 1-1-12.
    plan.AddPage("1-1-9", &page);
    CQrvSheetPage* deposit = plan.FindPage("W1", "1-1-9");
    ASSERT_NE(nullptr, deposit);
    EXPECT_NE(&page, deposit) << "a copy of its own";
    EXPECT_EQ("1-1-12", deposit->PageDBID.str());
}

TEST_F(CopyPlan, TargetProjectMissing)
{
    SourceProject();
    CQrvDwgCopyPlan plan;
    // Project 7 has no record, so there is no counter to take a drawing id from.
    plan.Build("1", "7", "1-2");
    plan.Apply("Z:\\new.dwg");
    // The empty id is how a caller can tell that Apply made no drawing.
    EXPECT_TRUE(plan.m_newDwgDBID.IsEmpty());
    CQrvDwgInfoArray dwgs;
    ProjDBaseGet()->DwgListGet("7", dwgs);
    EXPECT_EQ(0, dwgs.GetSize());
}
