// MorvDoorLabelDrop_test.cpp: the keynote-label commands in the CAD host run in the test
// process: the menu shown when a keynote is dropped, each of its items, the labels and frames
// they make, the chart's location prompt, and the assignment of a dropped keynote.
#include <gtest/gtest.h>

#include "plugin/PersistManager.h"
#include "plugin/tests/CommandHost.h"

namespace {

using Strings = std::vector<std::string>;

// The entities appended to the drawing while it lives, by class.
struct Appended : AcDbDatabaseReactor {
    // Registers itself here and leaves again in the destructor, so it has to be destroyed before
    // the database. The tests keep it as a local variable for that reason.
    explicit Appended(AcDbDatabase* db) : m_db(db) { m_db->addReactor(this); }
    ~Appended() override { m_db->removeReactor(this); }
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override
    {
        // Objects that are not entities, such as dictionaries, are passed over. Both lists grow
        // together, so index i means the same entity in each.
        if (AcDbEntity::cast(obj)) {
            classes.push_back(obj->isA()->name());
            ids.push_back(obj->objectId());
        }
    }
    // The classes of those still in the drawing (a frame redrawn replaces the first one).
    Strings Live() const
    {
        // Sorted, so the order in which label and frame were made does not matter. Repeats are
        // kept: two frames left alive would appear as two entries and fail the comparison.
        Strings out;
        for (size_t i = 0; i < ids.size(); ++i)
            if (!ids[i].isErased())
                out.push_back(classes[i]);
        std::sort(out.begin(), out.end());
        return out;
    }
    Strings classes;
    std::vector<AcDbObjectId> ids;

private:
    AcDbDatabase* m_db;
};

class TreeDrop : public CommandHost {
protected:
    // The first MText appended, or the null id.
    static AcDbObjectId FirstText(const Appended& a)
    {
        for (size_t i = 0; i < a.classes.size(); ++i)
            if (a.classes[i] == "AcDbMText")
                return a.ids[i];
        return AcDbObjectId();
    }
};

TEST_F(TreeDrop, TheMenuOffersItsItemsInOrder)
{
    app->FillDragData("Door", "K7", 8);
    vt::testing::UiScript ui;
    ui.menuNone();
    std::string said = Run("qrvTreeDrop\n");
    ASSERT_EQ(ui.calls().size(), 1u);
    // Items are separated by "|", a lone "-" is a dividing line, and "&" marks the letter that
    // chooses the item from the keyboard.
    EXPECT_EQ(ui.calls()[0].text, "&Dim Leader|-|&MText|MText &Hexagon|MText &Octagon|MText &Rectangle|MText &Circle|"
                                  "MText &Ellipse|-|&Assign Entity|-|&Cancel");
    EXPECT_EQ(said.find("Description:"), std::string::npos) << "a click outside prints nothing: " << said;
}

// Every round fills the drag data and queues "FF" anew, because the command before it emptied the
// queue. The leader takes two points, the other labels one, and a click outside or Cancel takes
// none.
TEST_F(TreeDrop, EachItemMakesItsLabelAndTheQueueIsEmptiedInEveryCase)
{
    struct Case {
        const char* id;
        UINT item;      // 0: a click outside the menu
        const char* answers;
        Strings made;   // classes appended and still there
        const char* shape; // the label's frame shape, "" without a frame
        bool printed;
    };
    const Case cases[] = {
        {"outside", 0, "", {}, "", false},
        {"cancel", 2003, "", {}, "", true},
        {"mtext", 2001, "5,5\n", {"AcDbMText"}, "", true},
        {"leader", 2000, "1,1\n5,5\n", {"AcDbMText", "AcDbLeader"}, "", true},
        {"hexagon", 2004, "5,5\n", {"AcDbMText", "AcDbPolyline"}, "hexagon", true},
        {"octagon", 2008, "5,5\n", {"AcDbMText", "AcDbPolyline"}, "octagon", true},
        {"rectangle", 2005, "5,5\n", {"AcDbMText", "AcDbPolyline"}, "rectangle", true},
        {"circle", 2006, "5,5\n", {"AcDbMText", "AcDbCircle"}, "circle", true},
        {"ellipse", 2007, "5,5\n", {"AcDbMText", "AcDbEllipse"}, "ellipse", true},
    };
    Interface(true);
    DrawingBuilder b(Db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app->FillDragData("Door, painted", "K7", 8);
        app->ClearChangeQueue();
        app->QueueChange("FF", kEntityModified);
        // Made anew in each round, so it records only what this menu item appends and not the
        // labels of earlier rounds.
        Appended appended(Db());
        vt::testing::UiScript ui;
        if (c.item)
            ui.menuChoiceId(c.item);
        else
            ui.menuNone();
        std::string said = Run(std::string("qrvTreeDrop\n") + c.answers);
        // Compared with a flag so that both directions are checked: the lines must be there for a
        // chosen item, Cancel included, and absent for a click outside.
        EXPECT_EQ(said.find("\nDescription: [Door, painted]") != std::string::npos, c.printed) << said;
        EXPECT_EQ(said.find("\nKeyNoter   : [K7]") != std::string::npos, c.printed) << said;
        Strings want = c.made;
        // Put in the order Live() uses; the leader row, for example, becomes AcDbLeader,
        // AcDbMText.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(appended.Live(), want);
        Strings queued = Queue();
        // Only the old entry is looked for, since making the label may queue changes of its own
        // after the emptying.
        EXPECT_EQ(std::count(queued.begin(), queued.end(), "FF:1"), 0) << "the queue was emptied first";
        EXPECT_TRUE(log.empty()) << log.front();
        AcDbObjectId label = FirstText(appended);
        if (c.made.empty())
            continue;
        ASSERT_FALSE(label.isNull());
        EXPECT_EQ(b.Tag(label, XdataTag::kKeynoteId), "K7");
        EXPECT_EQ(b.Tag(label, XdataTag::kKeynoteText), "Door, painted");
        // Only framed labels carry a shape and are checked for the persistent reactor; the plain
        // text and the leader skip this part.
        if (*c.shape) {
            EXPECT_EQ(b.Tag(label, XdataTag::kFrameShape), c.shape);
            AcDbObject* obj = nullptr;
            ASSERT_EQ(acdbOpenObject(obj, label, AcDb::kForRead), Acad::eOk);
            EXPECT_TRUE(HasPersistentReactor(obj, GetPersistentReactor(Db(), false))) << "the label is watched";
            obj->close();
        }
    }
}

// The picked line itself receives the keynote's tags and no text is made. The queue then holds the
// line alone, with kind 0 where a modification would show 1, and "FF" is gone.
TEST_F(TreeDrop, AssignMakesThePickedEntityTheLabelAndQueuesItWithoutHandingItOver)
{
    Interface(true);
    AcDbObjectId target = Build().Line();
    app->FillDragData("Window", "K9", 8);
    app->QueueChange("FF", kEntityModified);
    vt::testing::UiScript ui;
    ui.menuChoice("Assign Entity");
    Run("qrvTreeDrop\n#" + H(target) + "\n");
    DrawingBuilder b(Db());
    EXPECT_EQ(b.Tag(target, XdataTag::kKeynoteId), "K9");
    EXPECT_EQ(Queue(), Strings{H(target) + ":0"});
    EXPECT_TRUE(log.empty()) << "not handed over yet: " << log.front();
}

// The drag data is not filled by hand here: the id and the text must come from the second and
// third fields of the dropped string. "5,5" then answers the prompt for the label's place.
TEST_F(TreeDrop, TheKeynoteDroppedIsTheOnePlaced)
{
    Interface(true);
    Appended appended(Db());
    vt::testing::UiScript ui;
    ui.menuChoice("MText");
    std::string said = Run("VTDROP 1,1 QRVCLIPTEXT|K-21|Stair rail\n5,5\n");
    EXPECT_NE(said.find("\nKeyNoter   : [K-21]"), std::string::npos) << said;
    DrawingBuilder b(Db());
    AcDbObjectId label;
    for (size_t i = 0; i < appended.ids.size(); ++i)
        if (appended.classes[i] == "AcDbMText" && !appended.ids[i].isErased())
            label = appended.ids[i];
    ASSERT_FALSE(label.isNull());
    EXPECT_EQ(b.Tag(label, XdataTag::kKeynoteId), "K-21");
    EXPECT_EQ(b.Tag(label, XdataTag::kKeynoteText), "Stair rail");
}

TEST_F(TreeDrop, ChartAsksForItsLocation)
{
    // Static so that the lambda below can reach it without a capture, which lets it convert to a
    // plain function pointer. It outlives the test body and is therefore cleared first.
    static std::vector<AcGePoint3d> written;
    written.clear();
    SetKeynoteChartWriter([](const AcGePoint3d& at) { written.push_back(at); });
    app->QueueChange("FF", kEntityModified);
    std::string said = Run("QRVBubble\n^C\n");
    EXPECT_NE(said.find("\nSelect Chart location:"), std::string::npos) << said;
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(Queue(), Strings{"FF:1"}) << "a cancelled point changes nothing";
    Run("QRVBubble\n3,4\n");
    ASSERT_EQ(written.size(), 1u);
    // The point is typed with two coordinates, and z comes out as 0.
    EXPECT_EQ(written[0], AcGePoint3d(3, 4, 0));
    EXPECT_TRUE(Queue().empty());
    // Takes the test's writer out again, so that a later chart command in this process does not
    // call it.
    SetKeynoteChartWriter(nullptr);
}

} // namespace
