// CRFont_test.cpp: font descriptions: equality, copies, sizes on the screen, the cached
// platform font and the object text.
#include "foundation/CRFont.h"

#include <gtest/gtest.h>

#include "testing/UiScript.h"

#include <string>

namespace {

// Follows a font description through comparing, conversion to a LOGFONT, saving and loading as
// text, and replacement from the font dialog. Font() builds the starting descriptions. GetFont
// makes the platform font on demand and keeps it with the scale it was made for, so several tests
// fill that cache first and then check that a new scale, an assignment, a load or a dialog choice
// does not leave the old font in use.
CRFont Font(const char* face, double pt, BOOL bold = FALSE)
{
    CRFont f;
    f.face = face;
    f.ptSize = pt;
    f.bold = bold;
    return f;
}

} // namespace

TEST(CRFont, EqualityComparesTheFaceWithCase)
{
    EXPECT_TRUE(Font("Arial", 10).IsEqual(Font("Arial", 10)));
    EXPECT_FALSE(Font("Arial", 10).IsEqual(Font("arial", 10)));
    EXPECT_FALSE(Font("Arial", 10).IsEqual(Font("Arial", 10.5)));
    EXPECT_FALSE(Font("Arial", 10).IsEqual(Font("Arial", 10, TRUE)));
}

TEST(CRFont, LogFontOnA96DpiScreen)
{
    struct Case {
        // Height is points * 96 / 72 divided by the scale, rounded and negated: 12 pt gives 16, at
        // scale 2 it gives 8, at 0.5 it gives 32, and 10 pt gives 13.33, so -13. A scale of 0
        // counts as 1.
        double pt, scale;
        LONG height;
    } cases[] = {{12, 0, -16}, {12, 2, -8}, {10, 0, -13}, {8.25, 1, -11}, {12, 0.5, -32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pt) + " / " + std::to_string(c.scale));
        CRFont f = Font("Tahoma", c.pt, TRUE);
        f.italic = TRUE;
        LOGFONT lf;
        f.GetLogFont(&lf, c.scale);
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfItalic, 1);
        EXPECT_EQ(lf.lfUnderline, 0);
        EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
        EXPECT_EQ(lf.lfQuality, 2);
        EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    }
    // lfFaceName has room for 32 characters including the ending null, so 31 of a longer name
    // survive.
    CRFont longFace = Font("A face name much longer than thirty-one characters", 10);
    LOGFONT lf;
    longFace.GetLogFont(&lf, 0);
    EXPECT_EQ(std::string(lf.lfFaceName), std::string("A face name much longer than thirty-one characters").substr(0, 31));
}

TEST(CRFont, PlatformFontIsKeptPerScale)
{
    CRFont f = Font("Arial", 12);
    CFont* a = f.GetFont(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(f.GetFont(1), a);
    EXPECT_EQ(f.cachedScale, 1);
    // Only one font is kept, so asking for another scale replaces it; the pointer from the first
    // call is not used after this.
    CFont* b = f.GetFont(2);
    ASSERT_NE(b, nullptr);
    LOGFONT lf;
    b->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -8); // made anew for the new scale
    EXPECT_EQ(f.cachedScale, 2);

    // Copies carry the description but no platform font; assignment drops the target's.
    CRFont copy(f);
    EXPECT_TRUE(copy.IsEqual(f));
    EXPECT_EQ(copy.font, nullptr);
    EXPECT_EQ(copy.cachedScale, 0);
    CRFont other = Font("Courier New", 9);
    // Gives the target a font of its own, so that the null check after the assignment proves it
    // was dropped.
    ASSERT_NE(other.GetFont(1), nullptr);
    other = f;
    EXPECT_EQ(other.font, nullptr);
    EXPECT_TRUE(other.IsEqual(f));
    const CRFont& same = other;
    other = same; // self-assignment changes nothing
    EXPECT_TRUE(other.IsEqual(f));
}

TEST(CRFont, SavesAndLoadsObjectText)
{
    CRFont f = Font("Arial Narrow", 9.5, TRUE);
    f.underline = TRUE;
    CRStrmStrOut out;
    f.Save(out);
    std::string text = out.GetText();
    size_t face = text.find("Face("), pt = text.find("PtSize("), bold = text.find("Bold("),
           italic = text.find("Italic("), underline = text.find("Underline(");
    ASSERT_NE(underline, std::string::npos) << text;
    // The underline position was checked first: as npos is the largest value, a missing name
    // earlier in the chain would break the ascending order.
    EXPECT_TRUE(face < pt && pt < bold && bold < italic && italic < underline) << text;
    EXPECT_NE(text.find("PtSize(9.50)"), std::string::npos) << text;

    // Face and PtSize inside the unknown blocks must not be taken for the font's own, and the
    // unknown property at the end must be skipped without an error.
    std::string input = "Extra{ Face(\"Wrong\") Deeper{ PtSize(1) } } " + text + "Unknown(3) ";
    CRStrmStrIn in(input.c_str());
    CRFont back;
    back.Load(in);
    EXPECT_EQ(in.GetErrorCount(), 0) << text << " / " << (in.GetErrorCount() ? in.GetErrorMessage(0) : "");
    EXPECT_TRUE(back.IsEqual(f)) << back.face.GetString() << " " << back.ptSize;
}

TEST(CRFont, LoadRequiresFaceAndSize)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"PtSize(10.00) ", "No Font Face specified"},
        {"Face(\"Arial\") ", "No Font PtSize specified"},
    };
    // Each text leaves out one required property, and the one error that follows must also abort
    // the stream.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRStrmStrIn in(c.text);
        CRFont f;
        f.Load(in);
        ASSERT_EQ(in.GetErrorCount(), 1);
        EXPECT_EQ(in.GetErrorCode(0), 1);
        EXPECT_STREQ(in.GetErrorMessage(0), c.error);
        EXPECT_TRUE(in.IsAborted()) << "fatal";
    }
}

TEST(CRFont, LoadDropsAFontMadeForTheOldDescription)
{
    CRFont f = Font("Arial", 12);
    // Fills the cache before loading; a font kept from 12 pt would still report -16 instead of the
    // -32 of 24 pt.
    ASSERT_NE(f.GetFont(1), nullptr);
    CRStrmStrIn in("Face(\"Arial\") PtSize(24.00) ");
    f.Load(in);
    LOGFONT lf;
    ASSERT_NE(f.GetFont(1), nullptr);
    f.GetFont(1)->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -32);
}

TEST(CRFont, ChooseFontTakesTheChosenFontOver)
{
    CRFont f = Font("Arial", 10, TRUE);
    ASSERT_NE(f.GetFont(1), nullptr);
    {
        // The block ends this script before the second one is set up for the cancelled dialog.
        vt::testing::UiScript ui;
        vt::win32::FontDialogRequest chosen;
        chosen.face = "Courier New";
        // The request counts in tenths of a point, so 125 comes back as 12.5.
        chosen.pointSize = 125;
        chosen.italic = true;
        chosen.underline = true;
        ui.fontDialog("Arial", chosen);
        EXPECT_TRUE(f.ChooseFont(FALSE));
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].detail, "10pt bold flags=65603") << "opened on the font, with its flags";
    }
    EXPECT_STREQ(f.face, "Courier New");
    EXPECT_DOUBLE_EQ(f.ptSize, 12.5);
    // The choice did not ask for bold, so the bold of the old description must go.
    EXPECT_FALSE(f.bold);
    EXPECT_TRUE(f.italic);
    EXPECT_TRUE(f.underline);
    EXPECT_EQ(f.font, nullptr) << "the font made for the old description is dropped";

    // A copy to compare with, since a cancelled dialog must leave the description as it was.
    CRFont before = f;
    vt::testing::UiScript ui;
    ui.cancelFontDialog("Courier New");
    EXPECT_FALSE(f.ChooseFont(TRUE));
    EXPECT_TRUE(f.IsEqual(before));
}
