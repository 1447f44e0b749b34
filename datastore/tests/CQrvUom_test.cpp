// CQrvUom_test.cpp: units of measure and conversions: exact text, conditions, round trip,
// copies.
#include "datastore/CQrvUom.h"

#include <gtest/gtest.h>

#include "datastore/tests/RecordText.h"

namespace {

// Checks the record text of a unit and its conversions, first with initial members and then with
// each one set. The full text is read into a second unit, which is copied in turn, and both must
// write the same text again.
TEST(CQrvUom, WritesInTableOrderUnderItsConditions)
{
    CQrvUom uom;
    EXPECT_EQ(TextOf(uom), "");
    auto* conv = new CQrvUomConv;
    conv->Formula = "x*25.4";
    conv->ToUnitID = "mm";
    uom.Conv.Add(conv);
    uom.Conv.Add(new CQrvUomConv);
    EXPECT_EQ(TextOf(uom), "Conv{ Formula(\"x*25.4\") ToUnitID(\"mm\") } Conv{ } ")
        << "a unit with Metric false and empty texts writes only its conversions";
    uom.Metric = TRUE;
    uom.Kind = "length";
    uom.Label = "in";
    uom.LabelHtml = "in.";
    uom.PrefConvID = "mm";
    uom.UomID = "inch";
    const std::string text = TextOf(uom);
    EXPECT_EQ(text, "Metric(1) Kind(\"length\") Label(\"in\") LabelHtml(\"in.\") PrefConvID(\"mm\") UomID(\"inch\") "
                    "Conv{ Formula(\"x*25.4\") ToUnitID(\"mm\") } Conv{ } ");
    CQrvUom back;
    // The unknown item and the unknown block are skipped whole: the Kind inside Sub does not
    // replace "length".
    EXPECT_EQ(ReadFrom(back, text + "Other(1) Sub{ Kind(\"no\") }"), 0);
    EXPECT_EQ(TextOf(back), text);
    CQrvUom copy(back);
    EXPECT_EQ(TextOf(copy), text);
    // Copying makes new conversion records, so ConvClear on the copy cannot touch the original's.
    EXPECT_NE(copy.Conv.GetAt(0), back.Conv.GetAt(0));
    copy.ConvClear();
    EXPECT_EQ(copy.Conv.GetSize(), 0);
}

} // namespace
