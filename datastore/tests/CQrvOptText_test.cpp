// CQrvOptText_test.cpp: the seldom-filled text field: copies own their text, the empty text
// holds nothing, and the exact bytes (embedded zero included) survive assignment.
#include "datastore/CQrvOptText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(CQrvOptText, HoldsTheTextExactly)
{
    struct Case {
        const char* id;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", "why"},
        {"longer than a short string", "a note longer than fifteen bytes, kept on the heap"},
        {"embedded zero", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvOptText t;
        t = CString(c.text);
        EXPECT_EQ(t.str(), c.text);
        EXPECT_EQ(t.GetLength(), static_cast<int>(c.text.size()));
        EXPECT_EQ(t.IsEmpty(), c.text.empty());
        EXPECT_STREQ(t, c.text.c_str());
        EXPECT_EQ(t.Compare(c.text.c_str()), 0);
    }
}

TEST(CQrvOptText, CopiesOwnTheirText)
{
    CQrvOptText a;
    a = "first";
    CQrvOptText b(a);
    CQrvOptText c;
    c = a;
    a = "changed";
    EXPECT_STREQ(b, "first");
    EXPECT_STREQ(c, "first");
    const CQrvOptText& same = c;
    c = same; // self-assignment keeps the text
    EXPECT_STREQ(c, "first");
    CQrvOptText d(std::move(c));
    EXPECT_STREQ(d, "first");
    // Emptying frees the text; null reads as empty.
    d = "";
    EXPECT_TRUE(d.IsEmpty());
    b = static_cast<const char*>(nullptr);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_STREQ(b.GetString(), "");
    EXPECT_LT(b.Compare("x"), 0);
}

} // namespace
