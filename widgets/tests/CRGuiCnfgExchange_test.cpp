// CRGuiCnfgExchange_test.cpp: the text encodings of layout values and the walk over a tree
// with an in-memory store.
#include "widgets/CRGuiCnfgExchange.h"

#include "widgets/CRGuiCnfg.h"
#include "widgets/CRGuiContV.h"
#include "widgets/tests/WidgetFixture.h"

#include <climits>
#include <map>

namespace vt::widgets::test {
namespace {

// Checks how layout values become text and under which keys a widget tree saves them. ParseInt,
// AppendInt and AppendPathPart are tested alone, then CRGuiCnfgExchange walks a small tree of
// containers and Keeper fields. Saving fills the map in MemoryCnfg, and loading logs the paths, so
// both the keys and the visiting order can be compared.
class MemoryCnfg : public CRGuiCnfg {
public:
    BOOL Read(const char* name, CString& value) override
    {
        auto it = values.find(name);
        if (it == values.end())
            return FALSE;
        value = it->second.c_str();
        return TRUE;
    }
    void Write(const char* name, const char* value) override { values[name] = value; }
    std::map<std::string, std::string> values;
};

// A field that saves its name under its key.
class Keeper : public TestField {
public:
    // The one string serves as the field's name and as its type name, so each saved value tells
    // which widget wrote it.
    explicit Keeper(const char* type) : TestField(type) { m_typeName = type; }
    void ExchangeCnfg(const char* path, CRGuiCnfg* store, BOOL save) override
    {
        if (save)
            store->Write(path, m_name.c_str());
        else
            Log().push_back(path);
    }
};

TEST(CRGuiCnfgExchangeTest, ParseInt)
{
    // Each call also steps over the ";" after its number. At a character it can't read it answers
    // 0 without moving, so a loop that waits for the end of the text would never finish.
    const char* text = "12;-4;x";
    const char* p = text;
    EXPECT_EQ(ParseInt(&p), 12);
    EXPECT_EQ(ParseInt(&p), -4);
    EXPECT_EQ(ParseInt(&p), 0);
    EXPECT_EQ(*p, 'x') << "the cursor stays on the x";
    // A minus counts wherever it stands: "4-2;" gives -42. Values out of range stop at INT_MAX or
    // INT_MIN, yet all their digits are consumed, so the next value is still found.
    struct Case {
        const char* text;
        int value;
        int consumed;
    } cases[] = {
        {"5", 5, 1}, {"4-2;", -42, 4}, {"", 0, 0}, {";", 0, 1},
        {"99999999999999999999", INT_MAX, 20}, {"-99999999999999999999;", INT_MIN, 22},
        {"2147483647", INT_MAX, 10}, {"-2147483648", INT_MIN, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* q = c.text;
        EXPECT_EQ(ParseInt(&q), c.value);
        EXPECT_EQ(q - c.text, c.consumed);
    }
}

TEST(CRGuiCnfgExchangeTest, AppendIntAndPathPart)
{
    CString t;
    AppendInt(t, 5);
    EXPECT_STREQ(t, "5");
    // The separator is added only when there is text already, so none stands at the start.
    AppendInt(t, 7);
    EXPECT_STREQ(t, "5;7");
    CString path;
    AppendPathPart(path, "Root");
    AppendPathPart(path, "Grid");
    EXPECT_STREQ(path, "Root/Grid");
}

TEST(CRGuiCnfgExchangeTest, TheWalkKeysByTypeNames)
{
    CRGuiContV tree;
    tree.Add(new Keeper("Grid"));
    CRGuiContV* inner = new CRGuiContV;
    tree.Add(inner);
    inner->Add(new Keeper("Combo"));
    // With no type name its key is that of its container; two such widgets side by side would
    // overwrite each other.
    Keeper* anonymous = new Keeper("");
    inner->Add(anonymous);
    MemoryCnfg store;
    CRGuiCnfgExchange(&store, &tree, "Root", TRUE);
    EXPECT_EQ(store.values.size(), 3u);
    EXPECT_EQ(store.values.at("Root/ContV/Grid"), "Grid");
    EXPECT_EQ(store.values.at("Root/ContV/ContV/Combo"), "Combo");
    EXPECT_EQ(store.values.at("Root/ContV/ContV"), "") << "no part for a widget without a type name";
    Log().clear();
    // An empty start path gives keys without a leading slash.
    CRGuiCnfgExchange(&store, &tree, "", FALSE);
    EXPECT_EQ(Log(), (std::vector<std::string>{"ContV/Grid", "ContV/ContV/Combo", "ContV/ContV"}));
}

} // namespace
} // namespace vt::widgets::test
