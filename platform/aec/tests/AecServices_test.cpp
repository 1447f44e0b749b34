// AecServices_test.cpp: every question about the add-on's objects answered from a drawing, also
// after saving and reopening it; the drawing through the plain host (proxies) and back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/aec/AecAppArx.h"
#include "platform/aec/AecBuilders.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/win32/path_map.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"

namespace {

using namespace vt::aec;

// Builds one sample drawing and puts the same questions to it just after building, after saving
// and reopening, and after a pass through a host without the add-on. Build writes the objects
// under a document lock; CheckAnswers finds them again by description or class rather than by the
// ids Build returned, so it also works on a reopened database. Further tests drive an application
// through its start and unload messages and load detail components with unusual values. The tests
// reach the document and command registry through host globals, so a host must be started first
// and stopped before the next one starts.
struct Ids {
    AcDbObjectId door, wall, excluded, detail, note;
};

// A drawing with a door (opening) whose style has a keynote and a property set, a wall that
// refers to a definition, an excluded object, a detail component and an annotation.
Ids Build(AcDbDatabase* db)
{
    Ids ids;
    AcDbObjectId style = MakeStyle(db, "Door-A", "08 14 16", "Flush wood door");
    AcDbObjectId bare = MakeStyle(db, "Wall-A");
    AcDbObjectId def = MakeDefinition(db, "Stud wall 4in");
    // Ids 1 and 3 are stored properties. Id 2 is automatic: its value comes from the design
    // object's "Width", and format 2 shows it as a length.
    std::vector<PropertyDef> props = {{1, "Fire rating", kText, false, 0, ""},
                                      {2, "Leaf width", kReal, true, 2, "Width"},
                                      {3, "Count", kInteger, false, 0, ""}};
    MakePropertySetDef(db, "DoorProps", props);
    // The set hangs on the style, not on the door, and its values are keyed by property id. Id 2
    // is left out because an automatic property is computed when asked for.
    MakePropertySet(db, style, "DoorProps", {{1, "20 min"}, {3, "2"}});
    ids.door = MakeDesignObject(db, AecDbOpening::desc(), "Door 3-0", style,
                                {{"Height", kReal, "84"}, {"Width", kReal, "36"}, {"Mark", kText, "D1"}});
    AecDbOpening* door = nullptr;
    if (acdbOpenObject(door, ids.door, AcDb::kForWrite) == Acad::eOk) {
        OpeningShape shape;
        // Each slot gets a different number, 1 to 5, so that values[4] must read back as 5; a
        // shifted or zeroed outline would fail the check.
        for (int i = 0; i < 5; ++i) shape.values[i] = i + 1;
        shape.setting = 7;
        door->setShape(shape);
        door->close();
    }
    // The wall's style has neither keynote nor property set, which gives CheckAnswers its
    // eKeyNotFound case. The definition is a separate link, passed last.
    ids.wall = MakeDesignObject(db, AecDbRefObject::desc(), "Wall", bare, {}, def);
    ids.excluded = MakeDesignObject(db, AecDbExcludedObject::desc(), "Space", bare, {{"Area", kReal, "12"}});
    DetailComponentSpec spec;
    spec.id = ComponentId{"{DB-1}", "C-100", "R-7", 3, 4};
    spec.key1 = "06 11 00";
    spec.key2 = "Wood framing";
    spec.mainValues = {{"Size", kText, "2x4"}, {"Length", kReal, "96"}};
    spec.subs = {{"C-101", {{"Nail", kText, "16d"}}}};
    ids.detail = MakeDetailComponent(db, spec);
    ids.note = MakeAnnotation(db, "SEE DETAIL 4", AcGePoint3d(1, 1, 0));
    return ids;
}

// Scans the database's stubs and answers the first design object with this description, or kNull.
// The desc() test skips the cast where the add-on's classes are not registered. Descriptions must
// stay unique in Build, or the order of the stubs decides which object is checked.
AcDbObjectId byDescription(AcDbDatabase* db, const std::string& text)
{
    for (const auto& e : db->vtStubs()) {
        AecDbDesignObject* d = AecDbDesignObject::desc() ? AecDbDesignObject::cast(e.second->obj) : nullptr;
        if (d && d->description() == text) return d->objectId();
    }
    return AcDbObjectId::kNull;
}

// Matches the exact class, so an object of a derived class is passed over. The first match in stub
// order wins; a second object of the same class added to the drawing could change what the caller
// gets.
AcDbObjectId firstOf(AcDbDatabase* db, AcRxClass* cls)
{
    for (const auto& e : db->vtStubs())
        if (e.second->obj && e.second->obj->isA() == cls) return e.second->obj->objectId();
    return AcDbObjectId::kNull;
}

// Every role question, answered from the drawing.
void CheckAnswers(AcDbDatabase* db)
{
    AcDbObjectId doorId = byDescription(db, "Door 3-0");
    // A failed ASSERT returns from this function only; the calling test goes on to its save and
    // stop.
    ASSERT_FALSE(doorId.isNull());
    // Kinds.
    EXPECT_TRUE(doorId.objectClass()->isDerivedFrom(AecDbDesignObject::desc()));
    EXPECT_TRUE(doorId.objectClass()->isDerivedFrom(AecDbOpening::desc()));
    AcDbObjectId wallId = byDescription(db, "Wall");
    EXPECT_TRUE(wallId.objectClass()->isDerivedFrom(AecDbRefObject::desc()));
    // Design object, governing record, keynote pair.
    AecDbOpening* door = nullptr;
    // Each object opened here is closed again before the questions below, which take ids and are
    // answered by the library.
    ASSERT_EQ(acdbOpenObject(door, doorId, AcDb::kForRead), Acad::eOk);
    AcDbObjectId styleId = door->governingRecordId();
    EXPECT_DOUBLE_EQ(door->height(), 84);
    OpeningShape shape;
    ASSERT_EQ(door->getShape(shape), Acad::eOk);
    EXPECT_DOUBLE_EQ(shape.values[4], 5);
    EXPECT_EQ(shape.setting, 7);
    door->close();
    AecDbStyle* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(AecDbStyle::cast(style) != nullptr);
    std::string key, text;
    ASSERT_EQ(style->getKeynote(key, text), Acad::eOk);
    EXPECT_EQ(key, "08 14 16");
    EXPECT_EQ(text, "Flush wood door");
    style->close();
    AecDbRefObject* wall = nullptr;
    ASSERT_EQ(acdbOpenObject(wall, wallId, AcDb::kForRead), Acad::eOk);
    AecDbDefinition* def = nullptr;
    ASSERT_EQ(acdbOpenObject(def, wall->definitionId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(def->name(), "Stud wall 4in");
    def->close();
    AecDbStyle* bare = nullptr;
    ASSERT_EQ(acdbOpenObject(bare, wall->governingRecordId(), AcDb::kForRead), Acad::eOk);
    // The wall's style was made without a keynote, and that is reported as a missing key, not as
    // an object of the wrong kind.
    EXPECT_EQ(bare->getKeynote(key, text), Acad::eKeyNotFound);
    bare->close();
    wall->close();
    // Property sets, definitions, stored and computed values, formats.
    AcDbObjectIdArray sets;
    ASSERT_EQ(PropertySetIds(styleId, sets), Acad::eOk);
    ASSERT_EQ(sets.length(), 1);
    AecDbPropertySet* ps = nullptr;
    ASSERT_EQ(acdbOpenObject(ps, sets[0], AcDb::kForRead), Acad::eOk);
    // The name is copied out before the set is closed, then used to look up the definition: the
    // set is tied to its definition by name.
    std::string defName = ps->definitionName();
    ps->close();
    EXPECT_EQ(defName, "DoorProps");
    AcDbObjectId defId;
    ASSERT_EQ(FindPropertySetDef(db, defName, defId), Acad::eOk);
    AecDbPropertySetDef* psd = nullptr;
    ASSERT_EQ(acdbOpenObject(psd, defId, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(psd->propertyCount(), 3);
    std::vector<std::string> shown;
    for (int i = 0; i < psd->propertyCount(); ++i) {
        PropertyDef p;
        ASSERT_TRUE(psd->property(i, p));
        VARIANT v;
        // VariantInit must come first, as an uninitialised VARIANT has an arbitrary type.
        // VariantClear at the end of each turn frees a text the value may hold.
        VariantInit(&v);
        ASSERT_EQ(PropertyValue(sets[0], p, v), Acad::eOk) << p.name;
        shown.push_back(p.name + "=" + FormatValue(p.formatId, v));
        VariantClear(&v);
    }
    psd->close();
    // "20 min" and "2" come from the set and are shown as they are. The width is the door's 36
    // inches: 36 / 12 = 3 feet, 0 inches over.
    EXPECT_EQ(shown, (std::vector<std::string>{"Fire rating=20 min", "Leaf width=3'-0\"", "Count=2"}));
    // Schedule data.
    EXPECT_TRUE(ScheduleDataRegistered());
    std::vector<ScheduleQuery> queries;
    ASSERT_EQ(ScheduleQueries(AecDbOpening::desc(), db, queries), Acad::eOk);
    std::vector<std::string> answers;
    for (const ScheduleQuery& q : queries) {
        VARIANT v;
        VariantInit(&v);
        // The queries are asked for by class, so one may have no value on this door; only those
        // that answer are collected.
        if (q.provider->value(doorId, q.index, v) == Acad::eOk)
            answers.push_back(q.provider->queryName(q.index) + "=" + VariantText(v));
        VariantClear(&v);
    }
    // The description comes first although Build does not list it among the values; the three
    // listed values follow in their stored order. The outline set with setShape must not appear.
    EXPECT_EQ(answers, (std::vector<std::string>{"Description=Door 3-0", "Height=84", "Width=36", "Mark=D1"}));
    // The excluded object does store an "Area" value, so the refusal comes from its class and not
    // from a lack of data.
    EXPECT_EQ(ScheduleQueries(AecDbExcludedObject::desc(), db, queries), Acad::eNotApplicable);
    // Annotations.
    AcDbObjectId noteId = firstOf(db, AcDbMText::desc());
    AnnotationRecord note;
    ASSERT_EQ(ReadAnnotation(noteId, note), Acad::eOk);
    EXPECT_EQ(note.text, "SEE DETAIL 4");
    EXPECT_EQ(ReadAnnotation(doorId, note), Acad::eNotApplicable);
    // Detail components.
    AcDbObjectId detailId = firstOf(db, AecDbDetailComponent::desc());
    EXPECT_TRUE(IsDetailComponent(detailId));
    EXPECT_FALSE(IsDetailComponent(doorId));
    ComponentId cid;
    ASSERT_EQ(GetComponentId(detailId, cid), Acad::eOk);
    EXPECT_EQ(cid.dbGuid + cid.componentId + cid.recipeId, "{DB-1}C-100R-7");
    // Packs both numbers into one check: row 3 and table 4 give 3 * 10 + 4 = 34, while swapped
    // fields would give 43.
    EXPECT_EQ(cid.rowId * 10 + cid.tableId, 34);
    std::string k1, k2;
    ASSERT_EQ(GetComponentKeys(detailId, k1, k2), Acad::eOk);
    EXPECT_TRUE(ComponentManagerAccepts(k1, k2));
    DetailReader reader(acDocManager ? acDocManager->curDocument() : nullptr);
    ASSERT_EQ(reader.load(detailId), Acad::eOk);
    EXPECT_EQ(reader.mainComponent().idText, "C-100");
    ASSERT_EQ(reader.mainComponent().values.size(), 2u);
    EXPECT_EQ(reader.mainComponent().values[1].name, "Length");
    // The length is stored as a real, and the shortest form drops the decimals: "96", not "96.0".
    EXPECT_EQ(VariantText(reader.mainComponent().values[1].value), "96");
    ASSERT_EQ(reader.subComponents().size(), 1u);
    EXPECT_EQ(reader.subComponents()[0].idText, "C-101");
    EXPECT_EQ(VariantText(reader.subComponents()[0].values[0].value), "16d");
}

vt::host::HostOptions WithAec(bool aec, const std::string& drawing = "")
{
    vt::host::HostOptions o;
    o.aec = aec;
    o.drawing = drawing;
    return o;
}

TEST(AecServices, AnswersFromStoredObjectsBeforeAndAfterReopening)
{
    vt::testing::TempDir dir;
    std::string file = dir.file("aec.dwg");
    {
        vt::host::Host host;
        ASSERT_TRUE(host.start(WithAec(true)));
        AcApDocument* doc = acDocManager->curDocument();
        // Changing a document from outside a command needs its lock. The checks that follow only
        // read, so they run after the unlock.
        acDocManager->lockDocument(doc);
        Build(doc->database());
        acDocManager->unlockDocument(doc);
        CheckAnswers(doc->database());
        // The line feed ends the file name as Enter would. The host is stopped and its scope left
        // before the second host opens the file.
        host.feed("SAVEAS " + file + "\n");
        host.stop();
    }
    vt::host::Host host;
    ASSERT_TRUE(host.start(WithAec(true, file)));
    CheckAnswers(acDocManager->curDocument()->database());
    host.stop();
}

TEST(AecServices, PlainHostKeepsTheObjectsAsProxiesAndWritesThemBack)
{
    vt::testing::TempDir dir;
    std::string first = dir.file("first.dwg"), second = dir.file("second.dwg");
    {
        vt::host::Host host;
        ASSERT_TRUE(host.start(WithAec(true)));
        AcApDocument* doc = acDocManager->curDocument();
        acDocManager->lockDocument(doc);
        Build(doc->database());
        acDocManager->unlockDocument(doc);
        host.feed("SAVEAS " + first + "\n");
        host.stop();
    }
    {
        vt::host::Host plain;
        ASSERT_TRUE(plain.start(WithAec(false, first)));
        EXPECT_EQ(AecDbOpening::desc(), nullptr) << "the plain host registers no add-on class";
        EXPECT_FALSE(ScheduleDataRegistered());
        // A space ends an input as Enter does: LINE takes two points, and the line feed after the
        // last space is the empty answer that ends the command before SAVEAS.
        plain.feed("LINE 0,0 1,1 \nSAVEAS " + second + "\n");
        plain.stop();
    }
    vt::host::Host host;
    ASSERT_TRUE(host.start(WithAec(true, second)));
    CheckAnswers(acDocManager->curDocument()->database());
    host.stop();
    // The audit runs only where Python can import ezdxf; elsewhere it is skipped and the test can
    // still pass.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0) {
        // A pipeline's exit status is that of its last command, here grep. With -x the whole line
        // must match, so "ERRORS 01" would not pass as "ERRORS 0".
        std::string cmd = "/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_check.py") + "' read " +
                          second + " | grep -qx 'ERRORS 0'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "ezdxf audit of " << second;
    }
}

// Counts the calls that entryPoint passes on to initApp and exitApp, so the test can tell a
// refused start from a completed one.
class TestAddOnApp : public AecAppArx {
public:
    TestAddOnApp() : AecAppArx("Tessaplan", nullptr, nullptr) {}
    AcRx::AppRetCode initApp() override
    {
        ++inits;
        return AcRx::kRetOK;
    }
    AcRx::AppRetCode exitApp() override
    {
        ++exits;
        return AcRx::kRetOK;
    }
    int inits = 0, exits = 0;
};

void noop() {}

// A group with one command. The test never calls registerCommands itself: the command has to
// appear through the application's start message and go with its unload message.
class TestGroup : public AecUiCmd {
public:
    TestGroup() : AecUiCmd("TESTGROUP") {}
    void registerCommands() override { registerCommand("TESTGROUP", "AECNOOP", 1, noop); }
};

TEST(AecAppArx, StartsTheLibrariesOnlyWithTheAddOnAndRegistersItsGroups)
{
    {
        vt::host::Host plain;
        ASSERT_TRUE(plain.start(WithAec(false)));
        TestAddOnApp app;
        // Without the add-on's libraries the start message fails before initApp is reached, hence
        // the count of 0.
        EXPECT_EQ(app.entryPoint(AcRx::kInitAppMsg, nullptr), AcRx::kRetError);
        EXPECT_EQ(app.inits, 0);
        plain.stop();
    }
    vt::host::Host host;
    ASSERT_TRUE(host.start(WithAec(true)));
    TestAddOnApp app;
    TestGroup group;
    // The group is added before the start message, which registers its commands. The application
    // is given its address, so the group has to live past the unload.
    app.addCommandGroup(&group);
    app.registerHelpFile("Tessaplan.hlp");
    EXPECT_EQ(app.entryPoint(AcRx::kInitAppMsg, &app), AcRx::kRetOK);
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(AecAppArx::runningLibraries(), (std::vector<std::string>{"AecBase", "AecArchBase", "AecScheduleData"}));
    // This has to be an ASSERT, because the next line dereferences the result.
    ASSERT_NE(acedRegCmds->lookupGlobalCmd("AECNOOP"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("AECNOOP")->functionCode(), 1);
    EXPECT_EQ(app.appName(), "Tessaplan");
    EXPECT_EQ(app.entryPoint(AcRx::kUnloadAppMsg, &app), AcRx::kRetOK);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("AECNOOP"), nullptr);
    EXPECT_TRUE(AecAppArx::runningLibraries().empty());
    host.stop();
}

} // namespace

namespace {

TEST(AecServices, DetailComponentValuesMayBeEmptyOrOfAnUnknownTypeAndLoadsAreCounted)
{
    vt::host::Host host;
    ASSERT_TRUE(host.start(WithAec(true)));
    AcApDocument* doc = acDocManager->curDocument();
    acDocManager->lockDocument(doc);
    DetailComponentSpec spec;
    spec.id = ComponentId{"{DB-2}", "C-200", "R-1", 1, 2};
    // Type 9 is none of the known kinds; the checks below expect the number to be kept and the
    // value to be read as its text.
    spec.mainValues = {{"Nothing", kEmpty, ""}, {"Odd", 9, "x"}};
    AcDbObjectId withId = MakeDetailComponent(doc->database(), spec);
    // The same specification is used again, so the two components differ only in the id record.
    spec.withIdRecord = false;
    AcDbObjectId withoutId = MakeDetailComponent(doc->database(), spec);
    acDocManager->unlockDocument(doc);

    ComponentId cid;
    EXPECT_EQ(GetComponentId(withId, cid), Acad::eOk);
    EXPECT_EQ(GetComponentId(withoutId, cid), Acad::eKeyNotFound);
    // The counter runs for the whole process and other tests load components too, so only the
    // difference from this start value is checked.
    int loads = DetailLoads();
    DetailReader reader(doc);
    ASSERT_EQ(reader.load(withId), Acad::eOk);
    EXPECT_EQ(DetailLoads(), loads + 1);
    ASSERT_EQ(reader.mainComponent().values.size(), 2u);
    EXPECT_EQ(reader.mainComponent().values[0].value.vt, VT_EMPTY);
    EXPECT_EQ(reader.mainComponent().values[1].type, 9);
    EXPECT_EQ(VariantText(reader.mainComponent().values[1].value), "x");
    EXPECT_EQ(reader.load(withoutId), Acad::eOk) << "its values load without the id record";
    EXPECT_EQ(DetailLoads(), loads + 2);
    host.stop();
}

} // namespace
