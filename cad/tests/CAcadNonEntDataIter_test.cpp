// CAcadNonEntDataIter_test.cpp: the walk over a drawing's named data.
#include "cad/CAcadNonEntDataIter.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/tests/DrawingHost.h"

namespace {

class NonEntDataIterTest : public DrawingHost {
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        QRVNonEntDataObject::rxInit();
    }
};

// A walk only looks: a drawing without named data is left without the dictionary, so that it
// is not marked changed.
TEST_F(NonEntDataIterTest, DrawingWithoutDataKeepsWithoutTheDictionaryAndYieldsNothing)
{
    AcDbObjectId id;
    ASSERT_TRUE(ArxDbgUtils::namedDictionaryId(id, "QRV_DICTIONARY", false, curDb()).isNull());
    {
        CAcadNonEntDataIter it(curDb());
        EXPECT_EQ(it.HasNext(), 0);
        EXPECT_EQ(it.HasNext(), 0);
    }
    EXPECT_TRUE(ArxDbgUtils::namedDictionaryId(id, "QRV_DICTIONARY", false, curDb()).isNull());
}

TEST_F(NonEntDataIterTest, WalksKeysInOrderAndShowsSplitValuesAsStored)
{
    ASSERT_EQ(DataSet(curDb(), "b", "two"), 1);
    ASSERT_EQ(DataSet(curDb(), "a", "one"), 1);
    ASSERT_EQ(DataSet(curDb(), "s", std::string(40000, 'x').c_str()), 1);
    CAcadNonEntDataIter it(curDb());
    ASSERT_EQ(it.HasNext(), 1);
    CString key, value;
    it.GetNext(key, nullptr);
    EXPECT_STREQ(key, "a");
    it.GetNext(key, &value); // the first HasNext stayed on the first entry
    EXPECT_STREQ(key, "a");
    EXPECT_STREQ(value, "one");
    std::vector<std::string> seen;
    while (it.HasNext()) {
        it.GetNext(key, &value);
        seen.push_back(std::string(key.GetString()) + "=" +
                       (value.GetLength() > 10 ? std::to_string(value.GetLength()) : std::string(value.GetString())));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b=two", "s=BROKEN 2", "s_0=32767", "s_1=7233"}));
}

} // namespace
