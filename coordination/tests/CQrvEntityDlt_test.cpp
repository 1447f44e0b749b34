// CQrvEntityDlt_test.cpp: the erased-entity record: what an erase takes (the assignments, and
// the pages it leaves empty), restoring it in memory, writing the erase and its undoing, and
// the record's page and assignment queries.
#include "coordination/CQrvEntityDlt.h"

#include <gtest/gtest.h>

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntityAsn.h"

namespace {

using vt::testing::CoordFixture;

// Erases one entity that stands on two pages and follows its record through memory and the
// database. Load takes the entity's assignments off the pages and deletes a page this leaves
// empty, and Restore reverses that in memory. Apply and Undo do the same in the database, from
// what Load kept. Assign stores each assignment in both places, so that the two start out alike.
class EntityDlt : public CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        p = MakeProject();
        MakeSheet(p, "W1", "Doors");
        own = p->NewPageForDwg("W1", "5-1");  // made for the entity: goes with it
        shared = p->NewPage("W1", nullptr);   // another entity stays on it
        Assign(own, "1F");
        Assign(shared, "1F");
        Assign(shared, "2F");
    }
    void Assign(CQrvSheetPage* page, const char* handle)
    {
        CQrvEntityAsn asn;
        asn.DwgDBID = "5-1";
        asn.EntInstID = handle;
        asn.SheetID = "W1";
        asn.PageSet(page->PageDBID);
        page->EntityAsnAdd(&asn);
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    }
    int StoredState(CQrvSheetPage* page)
    {
        // Reads the page anew, so the state is the one in the database and not that of the page in
        // memory.
        CQrvSheetPage stored;
        EXPECT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
        return stored.DltState;
    }

    CQrvProject* p = nullptr;
    CQrvSheetPage* own = nullptr;
    CQrvSheetPage* shared = nullptr;
};

TEST_F(EntityDlt, LoadTakesTheAssignmentsAndThePagesLeftEmpty)
{
    CQrvEntityDlt record("5-1", "1F", p);
    record.Load();
    // One assignment comes from each page, although only one page is deleted.
    ASSERT_EQ(2, record.m_asns.GetSize());
    ASSERT_EQ(1, record.m_pages.GetSize()) << "only the page made for the entity goes";
    EXPECT_EQ(own->PageDBID, record.m_pages[0]->PageDBID);
    EXPECT_EQ(QRV_PAGE_LIVE, record.m_pages[0]->DltState) << "copied before the deletion";
    EXPECT_EQ(QRV_PAGE_DELETED, own->DltState);
    EXPECT_EQ(QRV_PAGE_LIVE, shared->DltState);
    EXPECT_EQ(nullptr, shared->EntityAsnFind("5-1", "1F"));
    EXPECT_TRUE(record.RefersToPage("W1", own->Page));
    // The record holds an assignment on this page, but the answer goes by the pages it deleted.
    EXPECT_FALSE(record.RefersToPage("W1", shared->Page));
    EXPECT_FALSE(record.RefersToPage("W2", own->Page));

    record.Restore();
    EXPECT_EQ(QRV_PAGE_LIVE, own->DltState);
    EXPECT_NE(nullptr, own->EntityAsnFind("5-1", "1F"));
    EXPECT_NE(nullptr, shared->EntityAsnFind("5-1", "1F"));
}

TEST_F(EntityDlt, ApplyAndUndoWriteTheDatabase)
{
    CQrvEntityDlt record("5-1", "1F", p);
    record.Load();
    record.Apply();
    EXPECT_FALSE(ProjDBaseGet()->EntityAsnExists("5-1", "1F"));
    // The other entity's assignment stays, though it is on a page the erased entity used.
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists("5-1", "2F"));
    EXPECT_EQ(QRV_PAGE_DELETED, StoredState(own));
    record.Undo();
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists("5-1", "1F"));
    EXPECT_EQ(QRV_PAGE_LIVE, StoredState(own));

    // A page already deleted once goes for good.
    record.m_pages[0]->DltState = QRV_PAGE_DELETED;
    record.Apply();
    EXPECT_EQ(QRV_PAGE_GONE, StoredState(own));
}

TEST_F(EntityDlt, QueriesAndPageDeletion)
{
    CQrvEntityDlt record("5-1", "1F", p);
    record.Load();
    // An empty entity or page matches everything, so each case narrows the same two assignments in
    // one way.
    struct Case {
        const char* name;
        const char* dwg;
        const char* ent;
        CString page;
        INT_PTR found;
    } cases[] = {
        {"every assignment", "5-1", "", "", 2},
        {"by entity", "5-1", "1F", "", 2},
        {"another entity", "5-1", "2F", "", 0},
        {"by page", "5-1", "", shared->PageDBID, 1},
        {"another drawing", "5-2", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvEntityAsnArray out;
        record.CollectAsns(out, c.dwg, c.ent, c.page);
        EXPECT_EQ(c.found, out.GetSize());
        // The caller frees what CollectAsns put in the array; the record keeps its own two, as
        // later steps show.
        EntityAsnArrayFree(out);
    }

    CQrvEntityAsnArray list;
    record.CollectAsns(list, "5-1", "", "");
    auto* other = new CQrvEntityAsn;
    other->DwgDBID = "5-1";
    other->EntInstID = "3F";
    list.Add(other);
    // Takes out the two that the record holds and leaves the added 3F.
    record.SubtractAsns(list);
    ASSERT_EQ(1, list.GetSize());
    EXPECT_EQ("3F", list[0]->EntInstID.str());
    EntityAsnArrayFree(list);

    record.OnPageDelete("W1", 99);
    EXPECT_EQ(2, record.m_asns.GetSize()) << "a page it does not hold changes nothing";
    EXPECT_EQ(1, record.m_pages.GetSize());
    // Drops the page and the assignment on it, so the record is left with the one on the shared
    // page.
    record.OnPageDelete("W1", own->Page);
    ASSERT_EQ(1, record.m_asns.GetSize());
    EXPECT_EQ(shared->PageDBID, record.m_asns[0]->PageDBID);
    EXPECT_EQ(0, record.m_pages.GetSize());
}

} // namespace
