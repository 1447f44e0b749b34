// NamedData_test.cpp: named data in a drawing: single entries, values split into parts and read
// back whole, parts left behind by nothing, and the messages of failed writes and deletes.
#include "cad/NamedData.h"

#include <functional>
#include <map>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CAcadNonEntDataIter.h"
#include "cad/DocLock.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/tests/DrawingHost.h"
#include "platform/arx/AcDbDictionary.h"

namespace {

using Entries = std::map<std::string, std::string>;

// Values go in through DataSet and come back through DataGet, while entries() opens the dictionary
// itself to show what was really stored. That makes the split form visible: a header such as
// "BROKEN 2" under the key, and the parts under k_0 and k_1. Long values are compared there by
// size only, so the full text is checked separately through DataGet. ReadNamedData, WriteNamedData
// and DeleteNamedData work on single entries, which lets a test remove one part of a split value.
std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

class NamedDataTest : public DrawingHost {
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        QRVNonEntDataObject::rxInit();
    }
    // Every entry of "QRV_DICTIONARY" as stored (values shortened to their size when long).
    Entries entries()
    {
        Entries out;
        DocLock lock(curDb());
        AcDbDictionary* dict = OpenNamedDataDictionary("QRV_DICTIONARY", curDb());
        // A missing dictionary counts as one without entries.
        if (!dict) return out;
        AcDbDictionaryIterator* it = dict->newIterator();
        for (; !it->done(); it->next()) {
            AcDbObject* obj = nullptr;
            if (it->getObject(obj, AcDb::kForRead) != Acad::eOk) continue;
            CString v;
            // An entry of another class fails the cast and is listed with an empty text, so it
            // still shows up in a comparison.
            if (QRVNonEntDataObject* e = QRVNonEntDataObject::cast(obj)) e->GetValue(v);
            out[it->name()] = show(v.GetString());
            obj->close();
        }
        delete it;
        dict->close();
        return out;
    }
    // Gives the size in bytes, not characters: 32767 three-byte characters show as 98301 bytes.
    static std::string show(const std::string& v)
    {
        return v.size() > 40 ? "<" + std::to_string(v.size()) + " bytes>" : v;
    }
};

TEST_F(NamedDataTest, ValuesAreStoredWholeOrInPartsAndReadBack)
{
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // Characters decide whether a value is split, bytes decide where. 32767 euro signs, 98301
    // bytes, stay in one entry. 32766 letters and two euro signs are 32768 characters and are
    // split; the cut at 32767 bytes would fall inside the first sign, so it moves back to 32766
    // and both signs go into k_1.
    struct Case {
        const char* id;
        std::string value;
        // The raw entries expected after the write. A short text beginning with BROKEN is stored
        // as a split of one part, since under the plain key it would be taken for a header.
        Entries stored;
    } cases[] = {
        {"empty", "", {{"k", ""}}},
        {"32767 characters: one entry", std::string(32767, 'a'), {{"k", "<32767 bytes>"}}},
        {"32767 three-byte characters: still one entry", Repeat(euro, 32767), {{"k", "<98301 bytes>"}}},
        {"32768 characters: two parts", std::string(32768, 'a'),
         {{"k", "BROKEN 2"}, {"k_0", "<32767 bytes>"}, {"k_1", "a"}}},
        {"65534 characters: two full parts", std::string(65534, 'b'),
         {{"k", "BROKEN 2"}, {"k_0", "<32767 bytes>"}, {"k_1", "<32767 bytes>"}}},
        {"a character across the cut stays whole", std::string(32766, 'c') + euro + euro,
         {{"k", "BROKEN 2"}, {"k_0", "<32766 bytes>"}, {"k_1", euro + euro}}},
        {"a short value beginning with BROKEN", "BROKEN x", {{"k", "BROKEN 1"}, {"k_0", "BROKEN x"}}},
        {"line breaks and carets", "a\r\nb\n^c ^J", {{"k", "a\r\nb\n^c ^J"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(DataSet(curDb(), "k", c.value.c_str()), 1);
        EXPECT_EQ(entries(), c.stored);
        CString back;
        EXPECT_EQ(DataGet(curDb(), "k", back), 1);
        // Compared as a bool, so a failure prints the shortened text and not the whole value.
        EXPECT_TRUE(std::string(back.GetString()) == c.value) << show(back.GetString());
        EXPECT_EQ(DataDelete(curDb(), "k"), 1);
        // Deleting the key must remove the header and every part with it.
        EXPECT_TRUE(entries().empty());
        EXPECT_EQ(DataGet(curDb(), "k", back), 0);
    }
}

TEST_F(NamedDataTest, WritingOverASplitValueLeavesNoPartBehind)
{
    // 100000 bytes take four parts and 40000 take two (32767 + 7233), so the second row fails if
    // k_2 or k_3 is left behind. 70000 bytes take three, the last with 70000 - 65534 = 4466.
    struct Case {
        const char* id;
        std::string before, after;
        Entries stored;
    } cases[] = {
        {"short over split", std::string(40000, 'a'), "short", {{"k", "short"}}},
        {"split over a longer split", std::string(100000, 'a'), std::string(40000, 'b'),
         {{"k", "BROKEN 2"}, {"k_0", "<32767 bytes>"}, {"k_1", "<7233 bytes>"}}},
        {"split over short", "short", std::string(40000, 'b'),
         {{"k", "BROKEN 2"}, {"k_0", "<32767 bytes>"}, {"k_1", "<7233 bytes>"}}},
        {"split over a shorter split", std::string(40000, 'a'), std::string(70000, 'b'),
         {{"k", "BROKEN 3"}, {"k_0", "<32767 bytes>"}, {"k_1", "<32767 bytes>"}, {"k_2", "<4466 bytes>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(DataSet(curDb(), "k", c.before.c_str()), 1);
        ASSERT_EQ(DataSet(curDb(), "k", c.after.c_str()), 1);
        EXPECT_EQ(entries(), c.stored);
        CString back;
        EXPECT_EQ(DataGet(curDb(), "k", back), 1);
        EXPECT_TRUE(std::string(back.GetString()) == c.after);
        DataDelete(curDb(), "k");
    }
}

TEST_F(NamedDataTest, MissingPartsAndEntriesAndFailedWrites)
{
    ASSERT_EQ(DataSet(curDb(), "k", std::string(40000, 'a').c_str()), 1);
    // Removes the one part and leaves the header, which still announces two.
    ASSERT_EQ(DeleteNamedData(curDb(), "k_1"), 1);
    CString back;
    // A part that is missing makes the whole read fail, yet `back` is already partly filled.
    // Callers must go by the return value and not by the text.
    EXPECT_EQ(DataGet(curDb(), "k", back), 0);
    EXPECT_EQ(back.GetLength(), 32767); // the parts read so far

    std::string out = printed([&] {
        EXPECT_EQ(ReadNamedData(curDb(), "missing", back), 0);
        EXPECT_EQ(DataGet(curDb(), "missing", back), 0);
    });
    EXPECT_EQ(out, "");
    // Unlike a read, a delete of a missing entry prints a message, beginning with a line end that
    // printed() keeps.
    out = printed([&] { EXPECT_EQ(DeleteNamedData(curDb(), "missing"), 0); });
    EXPECT_EQ(out, "\nFailed Attempt to delete data for 'missing'");
    EXPECT_EQ(DataDelete(curDb(), "missing"), 0);

    // An entry of another kind under the key cannot take a value.
    {
        DocLock lock(curDb());
        AcDbDictionary* dict = OpenNamedDataDictionary("QRV_DICTIONARY", curDb());
        ASSERT_NE(dict, nullptr);
        // The dictionary comes back open for read, and setAt needs it open for write.
        ASSERT_EQ(dict->upgradeOpen(), Acad::eOk);
        AcDbObject* plain = new AcDbObject;
        AcDbObjectId id;
        ASSERT_EQ(dict->setAt("foreign", plain, id), Acad::eOk);
        // Both objects are closed before DataSet runs; left open for write, they would make it
        // fail for a reason other than the entry's class.
        plain->close();
        dict->close();
    }
    out = printed([&] { EXPECT_EQ(DataSet(curDb(), "foreign", "x"), 0); });
    EXPECT_EQ(out, "\nFailed Attempt to Set data for 'foreign'");
}

// A drawing without named data that is only looked at (a read, a delete of a missing key, a walk
// of its entries, the dump command's view) keeps its named-object dictionary as it was: nothing
// is made in it, so it is not marked changed and asks for no save.
TEST_F(NamedDataTest, LookingAtADrawingWithoutNamedDataMakesNothingInIt)
{
    // The lookup is told not to create the dictionary, otherwise the check itself would make what
    // it looks for.
    auto hasDictionary = [&] {
        AcDbObjectId id;
        ArxDbgUtils::namedDictionaryId(id, "QRV_DICTIONARY", false, curDb());
        return !id.isNull();
    };
    struct Case {
        const char* name;
        // The delete row runs inside printed() so that its failure message stays out of the test's
        // transcript.
        std::function<void()> look;
    } cases[] = {
        {"read", [&] { CString v; EXPECT_EQ(ReadNamedData(curDb(), "QrvDwgDBID", v), 0); }},
        {"read of any length", [&] { CString v; EXPECT_EQ(DataGet(curDb(), "QrvDwgDBID", v), 0); }},
        {"delete", [&] { printed([&] { EXPECT_EQ(DeleteNamedData(curDb(), "QrvDwgDBID"), 0); }); }},
        {"walk", [&] { CAcadNonEntDataIter it(curDb()); EXPECT_FALSE(it.HasNext()); }},
        {"open without making", [&] { EXPECT_EQ(OpenNamedDataDictionary("QRV_DICTIONARY", curDb(), false), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.look();
        // Checked after each row on the same drawing, so the first row that fails is the one that
        // made the dictionary.
        EXPECT_FALSE(hasDictionary());
    }
    // The first write makes it.
    EXPECT_EQ(WriteNamedData(curDb(), "QrvDwgDBID", "1-3"), 1);
    EXPECT_TRUE(hasDictionary());
}

TEST_F(NamedDataTest, DrawingWithoutDocumentIsWrittenToo)
{
    std::string path = tmp.file("side.dwg");
    ASSERT_EQ(curDb()->saveAs(path.c_str()), Acad::eOk);
    // Built empty and without a document, as readDwgFile needs an empty database to fill.
    AcDbDatabase side(false, true);
    ASSERT_EQ(side.readDwgFile(path.c_str()), Acad::eOk);
    EXPECT_EQ(DataSet(&side, "QrvDwgDBID", "{42}"), 1);
    CString back;
    EXPECT_EQ(DataGet(&side, "QrvDwgDBID", back), 1);
    EXPECT_STREQ(back, "{42}");
    // The value must not turn up in the current drawing: the write went to the database passed in,
    // not to the working one.
    EXPECT_EQ(DataGet(curDb(), "QrvDwgDBID", back), 0);
}

} // namespace
