// CQrvMenuNode_test.cpp: menu tree nodes: exact text and its count conditions, reading,
// the catalogue filling, the tree links and the counts.
#include "datastore/CQrvMenuNode.h"

#include <gtest/gtest.h>

#include <string>

#include "datastore/tests/RecordText.h"
#include "portal/CQrvMemNode.h"

namespace {

TEST(CQrvMenuNode, WritesCountsOnlyForEndNodesAboveZero)
{
    // A total is written only for an end node and only above zero. In the third case the issue
    // total 2 appears, while the zero page total and required count leave no keyword.
    struct Case {
        const char* id;
        BOOL end;
        int issues, pages, reqd;
        const char* counts; // between EndNode and MenuDBID, and before SheetID
    } cases[] = {
        {"division with counts", FALSE, 3, 4, 5, ""},
        {"end node", TRUE, 3, 4, 5, "IssueCnt(3) |PageCnt(4) |ReqdCnt(5) "},
        {"end node, page total 0", TRUE, 2, 0, 0, "IssueCnt(2) |"},
        {"end node, negative", TRUE, -1, -2, -3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvMenuNode n;
        n.EndNode = c.end;
        // CountsSet supplies the totals that are written. The live counts get the different values
        // 50 and 60 below, so a mix-up would show in the text.
        n.CountsSet(c.issues, c.pages);
        n.ReqdCnt = c.reqd;
        n.IssueCnt = 50; // live counts are never written
        n.PageCnt = 60;
        n.MenuDBID = "4-1";
        n.MenuText = "Doors";
        n.ProdType = "DOOR";
        n.SheetID = "SN1";
        std::string want = std::string("EndNode(") + (c.end ? "1" : "0") + ") ";
        std::string counts = c.counts;
        // Cuts one count out of the case's text, from its keyword to the next bar or the end. For
        // the second case "PageCnt" gives "PageCnt(4) "; a missing keyword gives an empty string.
        auto take = [&counts](const char* key) {
            size_t at = counts.find(key);
            if (at == std::string::npos)
                return std::string();
            size_t bar = counts.find('|', at);
            return counts.substr(at, (bar == std::string::npos ? counts.size() : bar) - at);
        };
        // The keywords are written in alphabetical order, which puts the counts between the other
        // fields and not in one block.
        want += take("IssueCnt") + "MenuDBID(\"4-1\") MenuText(\"Doors\") " + take("PageCnt") +
                "ProdType(\"DOOR\") " + take("ReqdCnt") + "SheetID(\"SN1\") ";
        EXPECT_EQ(TextOf(n), want);
        // WriteText has to produce the same line as the stream writer behind TextOf.
        CString line;
        n.WriteText(line);
        EXPECT_EQ(line.str(), want);
    }
}

TEST(CQrvMenuNode, ReadsBothCountsFromOneKeyword)
{
    CQrvMenuNode n;
    // IssueCnt and PageCnt each set the live count and the stored total. Zed and Sub are unknown
    // and skipped, so the nested PageCnt(9) does not replace the 4 that follows.
    EXPECT_EQ(n.ReadText("EndNode(1) IssueCnt(3) Zed(1) Sub{ PageCnt(9) } MenuDBID(\"4-1-2\") PageCnt(4) ReqdCnt(2) "
                         "SheetID(\"SN\")"),
              0);
    EXPECT_TRUE(n.EndNode);
    EXPECT_EQ(n.IssueCnt, 3);
    EXPECT_EQ(n.IssueTotal, 3);
    EXPECT_EQ(n.PageCnt, 4);
    EXPECT_EQ(n.PageTotal, 4);
    EXPECT_EQ(n.ReqdCnt, 2);
    EXPECT_STREQ(n.MenuDBID, "4-1-2");
    // The index is not part of the text; it stays -1 until the node is added to a parent.
    EXPECT_EQ(n.Index, -1);
    CString line;
    n.WriteText(line);
    CQrvMenuNode back;
    back.ReadText(line);
    CString again;
    back.WriteText(again);
    EXPECT_STREQ(again, line);
}

TEST(CQrvMenuNode, FromMem)
{
    // The title joins the name only if the description is exactly "Division": a lower-case d or a
    // trailing blank leaves just "08". EndNode depends on the property list alone, not on the
    // description.
    struct Case {
        const char* desc;
        BOOL propList;
        const char* text;
    } cases[] = {
        {"Division", FALSE, "08 - Openings"},
        {"division", FALSE, "08"},
        {"Division ", TRUE, "08"},
        {"", TRUE, "08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        CQrvMemNode mem;
        mem.id = "SN8";
        mem.name = "08";
        mem.title = "Openings";
        mem.desc = c.desc;
        mem.type = "DOOR";
        mem.hasPropList = c.propList;
        CQrvMenuNode n;
        n.FromMem(&mem);
        EXPECT_STREQ(n.MenuText, c.text);
        EXPECT_EQ(n.EndNode, c.propList);
        EXPECT_STREQ(n.SheetID, "SN8");
        EXPECT_STREQ(n.ProdType, "DOOR");
    }
}

TEST(CQrvMenuNode, TreeLinksAndCounts)
{
    CQrvMenuNode root;
    auto* div = new CQrvMenuNode;
    auto* other = new CQrvMenuNode;
    auto* end = new CQrvMenuNode;
    root.ChildAdd(div);
    root.ChildAdd(other);
    div->ChildAdd(end);
    // Index is the position among the siblings, so end starts again at 0 under div. Level counts
    // from the root at 0, which makes it 2 for end.
    EXPECT_EQ(div->Index, 0);
    EXPECT_EQ(other->Index, 1);
    EXPECT_EQ(end->Index, 0);
    EXPECT_EQ(end->Level, 2);
    EXPECT_EQ(end->Parent, div);
    EXPECT_EQ(end->AncestorGet(0), &root);
    EXPECT_EQ(end->AncestorGet(1), div);
    EXPECT_EQ(end->AncestorGet(2), end);
    // AncestorGet takes a level, not a number of steps upwards. A level at or below the node's own
    // gives the node itself, and a negative one gives null.
    EXPECT_EQ(end->AncestorGet(5), end);
    EXPECT_EQ(end->AncestorGet(-1), nullptr);

    // The live counts are added to the node and to each node above it. The root ends with 3 + 1 =
    // 4 pages, div has the 3 from end, and other sees nothing of its sibling's issues.
    end->IssueCntAdd(2);
    end->PageCntAdd(3);
    end->ReqdCntAdd(1);
    other->PageCntAdd(1);
    EXPECT_EQ(root.IssueCnt, 2);
    EXPECT_EQ(root.PageCnt, 4);
    EXPECT_EQ(root.ReqdCnt, 1);
    EXPECT_EQ(div->PageCnt, 3);
    EXPECT_EQ(other->IssueCnt, 0);
    // CountsAdd accumulates, so two calls with 1 and 2 give totals of 2 and 4. It neither climbs
    // to the parents nor touches the live counts, so PageCnt of end is still 3.
    end->CountsAdd(1, 2);
    end->CountsAdd(1, 2);
    EXPECT_EQ(end->IssueTotal, 2);
    EXPECT_EQ(end->PageTotal, 4);
    EXPECT_EQ(div->PageTotal, 0) << "stored totals are the node's own";
    EXPECT_EQ(end->PageCnt, 3);
}

} // namespace
