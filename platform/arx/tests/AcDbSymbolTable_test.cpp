// AcDbSymbolTable_test.cpp: finding symbol table records by name (as the host compares names),
// through adds, renames, erasures and a save and read, and the order tables iterate in.
#include "platform/arx/AcDbSymbolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/arx/AcDbDatabase.h"
#include "testing/TempDir.h"

namespace {

AcDbObjectId AddLayer(AcDbLayerTable* t, const char* name)
{
    AcDbLayerTableRecord* r = new AcDbLayerTableRecord();
    r->setName(name);
    AcDbObjectId id;
    if (t->add(id, r) != Acad::eOk) {
        delete r;
        return AcDbObjectId::kNull;
    }
    r->close();
    return id;
}

// The table's names in iteration order (erased records skipped).
std::vector<std::string> Names(AcDbSymbolTable* t)
{
    std::vector<std::string> out;
    AcDbSymbolTableIterator* it = nullptr;
    EXPECT_EQ(Acad::eOk, t->newIterator(it));
    for (; !it->done(); it->step()) {
        AcDbSymbolTableRecord* r = nullptr;
        if (it->getRecord(r, AcDb::kForRead) != Acad::eOk) continue;
        out.push_back(r->vtName());
        r->close();
    }
    delete it;
    return out;
}

std::string NameOf(AcDbObjectId id)
{
    AcDbSymbolTableRecord* r = nullptr;
    if (acdbOpenObject(r, id, AcDb::kForRead, true) != Acad::eOk) return "?";
    std::string n = r->vtName();
    r->close();
    return n;
}

// What a look-up of `name` finds: the record's name, or "-" when none.
std::string Find(AcDbSymbolTable* t, const char* name, bool erasedToo = false)
{
    AcDbObjectId id;
    return t->getAt(name, id, erasedToo) == Acad::eOk ? NameOf(id) : "-";
}

TEST(AcDbSymbolTable, NamesResolveWithoutCaseAsTheHostComparesThem)
{
    AcDbDatabase db;
    AcDbLayerTable* t = nullptr;
    ASSERT_EQ(Acad::eOk, db.getLayerTable(t, AcDb::kForWrite));
    for (const char* n : {"Walls", "A-DOOR-1", "\xC3\x84nderung", "_x"})
        ASSERT_FALSE(AddLayer(t, n).isNull()) << n;
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"Walls", "Walls"},           {"WALLS", "Walls"},           {"wAlLs", "Walls"},
        {"a-door-1", "A-DOOR-1"},     {"_X", "_x"},                 {"\xC3\x84NDERUNG", "\xC3\x84nderung"},
        {"\xC3\xA4nderung", "-"}, // only ASCII letters fold; other bytes compare as they are
        {"Walls ", "-"},              {"Wall", "-"},                {"", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Find(t, c.name), c.found);
        EXPECT_EQ(t->has(c.name), std::string(c.found) != "-");
    }
    // A name that differs only in case is the same name.
    AcDbLayerTableRecord* dup = new AcDbLayerTableRecord();
    dup->setName("WALLS");
    EXPECT_EQ(Acad::eDuplicateRecordName, t->add(dup));
    delete dup;
    EXPECT_EQ(Names(t), (std::vector<std::string>{"0", "Walls", "A-DOOR-1", "\xC3\x84nderung", "_x"}));
    t->close();
}

// Renames and erasures keep look-ups right and leave the order of iteration alone: a look-up
// finds the first record added under a name, an erased one only when asked for.
TEST(AcDbSymbolTable, RenamesAndErasuresKeepLookupsAndOrder)
{
    AcDbDatabase db;
    AcDbLayerTable* t = nullptr;
    ASSERT_EQ(Acad::eOk, db.getLayerTable(t, AcDb::kForWrite));
    for (int i = 0; i < 200; ++i) AddLayer(t, ("L" + std::to_string(i)).c_str());
    ASSERT_EQ(Find(t, "l150"), "L150"); // the index is built

    AcDbObjectId walls = AddLayer(t, "Walls");
    AcDbLayerTableRecord* r = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(r, walls, AcDb::kForWrite));
    EXPECT_EQ(Acad::eDuplicateRecordName, r->setName("l7"));
    ASSERT_EQ(Acad::eOk, r->setName("Partitions"));
    r->close();
    ASSERT_EQ(Acad::eOk, acdbOpenObject(r, t->vtRecords()[11], AcDb::kForWrite)); // "L10"
    ASSERT_EQ(Acad::eOk, r->setName("l10-old"));
    r->close();
    AcDbObjectId again = AddLayer(t, "WALLS");
    EXPECT_FALSE(again.isNull()) << "the name was given up by the rename";

    ASSERT_EQ(Acad::eOk, acdbOpenObject(r, again, AcDb::kForWrite));
    ASSERT_EQ(Acad::eOk, r->erase());
    r->close();
    AcDbObjectId later = AddLayer(t, "walls");
    EXPECT_FALSE(later.isNull()) << "an erased record's name may be taken";

    struct Case {
        const char* name;
        bool erasedToo;
        AcDbObjectId want;
    } cases[] = {
        {"partitions", false, walls}, {"WALLS", false, later}, {"Walls", true, again},
        {"L10", false, AcDbObjectId::kNull}, {"L10-OLD", false, t->vtRecords()[11]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbObjectId id;
        EXPECT_EQ(t->getAt(c.name, id, c.erasedToo) == Acad::eOk ? id : AcDbObjectId::kNull, c.want);
    }
    std::vector<std::string> order = Names(t);
    ASSERT_EQ(order.size(), 203u);
    EXPECT_EQ(order[0], "0");
    EXPECT_EQ(order[11], "l10-old");
    EXPECT_EQ(order[200], "L199");
    EXPECT_EQ(order[201], "Partitions");
    EXPECT_EQ(order[202], "walls");
    t->close();
}

// A drawing read back resolves its records by name in any case and iterates them in the
// order written.
TEST(AcDbSymbolTable, ReadDrawingKeepsOrderAndFindsNames)
{
    vt::testing::TempDir dir;
    const std::string path = dir.file("layers.dwg");
    std::vector<std::string> written = {"0"};
    {
        AcDbDatabase db;
        AcDbLayerTable* t = nullptr;
        ASSERT_EQ(Acad::eOk, db.getLayerTable(t, AcDb::kForWrite));
        for (int i = 0; i < 300; ++i) {
            // Names whose sorted order is not the order they were added in.
            const std::string n = (i % 2 ? "Zone-" : "area-") + std::to_string(299 - i);
            ASSERT_FALSE(AddLayer(t, n.c_str()).isNull());
            written.push_back(n);
        }
        t->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(path.c_str()));
    }
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(path.c_str()));
    AcDbLayerTable* t = nullptr;
    ASSERT_EQ(Acad::eOk, db.getLayerTable(t, AcDb::kForRead));
    EXPECT_EQ(Names(t), written);
    EXPECT_EQ(Find(t, "ZONE-0"), "Zone-0");
    EXPECT_EQ(Find(t, "AREA-299"), "area-299");
    EXPECT_EQ(Find(t, "area-0"), "-");
    t->close();
}

} // namespace
