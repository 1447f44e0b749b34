// CQrvEntMap_test.cpp: entity-mapping records: every keyword written in order, the older
// SinglePg form, unknown modes, the source invariant of property mappings and value
// translation both ways.
#include "datastore/CQrvEntMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datastore/RecItems.h"

namespace {

std::string Text(const CQrvEntMap& map) { return RecWriteText(map).str(); }

TEST(CQrvEntMap, EveryKeywordIsWrittenInOrderAlsoWhenEmpty)
{
    CQrvEntMap map;
    auto* wks = new CQrvEntMapWks;
    auto* prop = new CQrvEntMapProp;
    prop->ValMap.Add(new CQrvEntMapPVal);
    // The empty mapping is put into the array directly, because PropSet does not keep a mapping
    // without a value source.
    wks->Props.Add(prop);
    map.WksAdd(wks);
    const std::string empty = Text(map);
    EXPECT_EQ("MapID(\"\") CadInfo(\"\") Wks{ Desc(\"\") ProdType(\"\") WksID(\"\") Prop{ QrvID(\"\") QrvValue(\"\") "
              "CadID(\"\") RdOnly(0) ValMap{ QrvValue(\"\") CadValue(\"\") } } PageAsn(\"Select\") PropMch(0) } ",
              empty);

    // The map now holds wks and prop, but the pointers stay valid, so changes through them appear
    // in the next text.
    map.MapID = "Door-A";
    map.CadInfo = "{DESIGNOBJECT}";
    wks->PageAsn = QRV_PAGEASN_NEW;
    wks->PropMch = TRUE;
    wks->WksID = "SN1";
    prop->QrvID = "Width";
    prop->CadIDSet("W");
    prop->ValMapSet("36", "3'-0\"");
    prop->RdOnly = TRUE;
    const std::string full = Text(map);
    CQrvEntMap back;
    back.WksAdd(new CQrvEntMapWks); // replaced by what is read
    CRStrmStrIn in(full.c_str());
    back.Read(in);
    EXPECT_EQ(full, Text(back));
    // One worksheet and not two: reading replaces the list the target already had.
    ASSERT_EQ(1, back.Wks.GetSize());
    EXPECT_EQ(QRV_PAGEASN_NEW, back.Wks[0]->PageAsn);
    EXPECT_EQ(1, back.Wks[0]->Props[0]->ValMap.GetSize());
}

TEST(CQrvEntMap, TheOlderSinglePageFlagReadsAsModeSingle)
{
    CQrvEntMap map;
    // SinglePg(1) is the only hint of the mode here, as PageAsn is absent.
    CRStrmStrIn in("MapID(\"M\") Wks{ WksID(\"SN1\") SinglePg(1) }");
    map.Read(in);
    ASSERT_EQ(1, map.Wks.GetSize());
    EXPECT_EQ(QRV_PAGEASN_SINGLE, map.Wks[0]->PageAsn);
    const std::string text = Text(map);
    // Writing uses only the newer keyword, so a record in the older form is converted as soon as
    // it is saved again.
    EXPECT_NE(std::string::npos, text.find("PageAsn(\"Single\")"));
    EXPECT_EQ(std::string::npos, text.find("SinglePg"));
}

TEST(CQrvEntMap, AnUnknownModeIsReportedAndTheRestIsStillRead)
{
    CQrvEntMapWks wks;
    // Set to something other than the default Select, so that a reset to the default would be
    // noticed.
    wks.PageAsn = QRV_PAGEASN_NEW;
    CRStrmStrIn in("Desc(\"d\") PageAsn(\"Sometimes\") PropMch(1) WksID(\"SN2\")");
    wks.Read(in);
    // The unknown mode only raises the error count. PropMch and WksID come after it in the text
    // and are read all the same.
    EXPECT_GT(in.GetErrorCount(), 0);
    EXPECT_EQ(QRV_PAGEASN_NEW, wks.PageAsn) << "the mode stays as it was";
    EXPECT_TRUE(wks.PropMch);
    EXPECT_EQ("SN2", wks.WksID.str());
}

TEST(CQrvEntMapProp, AValueSourceExcludesTheOther)
{
    // Each case starts from CAD id W with one pair and applies a single change. The source is 0
    // for none, 1 for a CAD id and 2 for a fixed value.
    struct Case {
        const char* name;
        void (*change)(CQrvEntMapProp&);
        const char* qrvValue;
        const char* cadId;
        int pairs;
        int source;
    } cases[] = {
        {"a fixed value drops the CAD id and pairs", [](CQrvEntMapProp& p) { p.QrvValueSet("Oak"); }, "Oak", "", 0, 2},
        {"an empty fixed value keeps them", [](CQrvEntMapProp& p) { p.QrvValueSet(""); }, "", "W", 1, 1},
        {"the same CAD id keeps the pairs", [](CQrvEntMapProp& p) { p.CadIDSet("W"); }, "", "W", 1, 1},
        {"another CAD id drops the pairs", [](CQrvEntMapProp& p) { p.CadIDSet("H"); }, "", "H", 0, 1},
        {"no CAD id: no source", [](CQrvEntMapProp& p) { p.CadIDSet(""); }, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvEntMapProp p;
        p.CadIDSet("W");
        p.ValMapSet("36", "3'-0\"");
        // The setters keep the rule that a fixed value and a CAD id never stand side by side.
        // Pairs belong to one CAD id, so they go when it changes and stay when the same id is set
        // again.
        c.change(p);
        EXPECT_EQ(c.qrvValue, p.QrvValue.str());
        EXPECT_EQ(c.cadId, p.CadID.str());
        EXPECT_EQ(c.pairs, p.ValMap.GetSize());
        EXPECT_EQ(c.source, p.SourceGet());
    }
}

TEST(CQrvEntMapProp, PairsTranslateBothWaysAndFallBackToTheInput)
{
    CQrvEntMapProp p;
    CString out;
    // Without a match the input is handed through and the call still succeeds.
    EXPECT_TRUE(p.QrvValueGet("3'-0\"", out));
    EXPECT_EQ("3'-0\"", out.str()) << "no pairs at all";
    p.ValMapSet("36", "3'-0\"");
    p.ValMapSet("42", "3'-6\"");
    p.ValMapSet("36", "3'-0 1/8\""); // changes the pair of 36
    EXPECT_EQ(2, p.ValMap.GetSize());
    // Each input goes in both directions. 3'-6" is no stored value on the QRV side, so the way to
    // CAD returns it unchanged, while the way back finds its pair and gives 42. 50 matches on
    // neither side.
    struct Case {
        const char* in;
        const char* cad;
        const char* qrv;
    } cases[] = {{"36", "3'-0 1/8\"", "36"}, {"3'-6\"", "3'-6\"", "42"}, {"50", "50", "50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_TRUE(p.CadValueGet(c.in, out));
        EXPECT_EQ(c.cad, out.str());
        EXPECT_TRUE(p.QrvValueGet(c.in, out));
        EXPECT_EQ(c.qrv, out.str());
    }
    EXPECT_EQ("3'-6\"", p.CadValueOf("42").str());
    // Unlike CadValueGet, CadValueOf does not fall back to the input: 50 has no pair and gives an
    // empty text.
    EXPECT_EQ("", p.CadValueOf("50").str());
    // Setting an empty CAD value deletes the pair, so the pair of 36 alone remains.
    p.ValMapSet("42", "");
    EXPECT_EQ(nullptr, p.ValMapFindQrv("42"));
    EXPECT_EQ(1, p.ValMap.GetSize());
}

TEST(CQrvEntMapWks, PropSetStoresCopiesAndRemovesMappingsWithoutASource)
{
    CQrvEntMapWks wks;
    CQrvEntMapProp p;
    p.QrvID = "Width";
    p.CadIDSet("W");
    wks.PropSet(p);
    // The stored copy still has W at this point. Only the second PropSet changes it, and since the
    // QrvID is the same it replaces the mapping instead of adding one.
    p.CadIDSet("W2");
    wks.PropSet(p);
    ASSERT_EQ(1, wks.Props.GetSize());
    EXPECT_EQ("W2", wks.PropFind("Width")->CadID.str());
    EXPECT_EQ(wks.PropFind("Width"), wks.PropFindByCad("W2"));
    CQrvEntMapProp none;
    // This mapping has neither a fixed value nor a CAD id. Under an unknown QrvID that stores
    // nothing; under Width it removes the existing mapping.
    none.QrvID = "Height";
    wks.PropSet(none);
    EXPECT_EQ(1, wks.Props.GetSize()) << "nothing to store";
    none.QrvID = "Width";
    wks.PropSet(none);
    EXPECT_EQ(0, wks.Props.GetSize());

    CQrvEntMapWks copy;
    wks.PropSet(p);
    wks.SelectedPage = 7;
    wks.PageAsn = QRV_PAGEASN_SINGLE;
    copy = wks;
    EXPECT_EQ(0, copy.SelectedPage) << "the selected page is not copied";
    EXPECT_EQ(QRV_PAGEASN_SINGLE, copy.PageAsn);
    ASSERT_EQ(1, copy.Props.GetSize());
    // The copy owns property objects of its own, so changing or destroying one worksheet leaves
    // the other intact.
    EXPECT_NE(wks.Props[0], copy.Props[0]);
}

TEST(CQrvEntMap, WorksheetMappingsByIdAndProductType)
{
    CQrvEntMap map;
    for (const char* id : {"SN1", "SN2"}) {
        auto* w = new CQrvEntMapWks;
        w->WksID = id;
        // Gives the product types T-SN1 and T-SN2, which differ from the ids, so a search in the
        // wrong field finds nothing.
        w->ProdType = std::string("T-").append(id).c_str();
        map.WksAdd(w);
    }
    INT_PTR at = -1;
    EXPECT_EQ(map.Wks[1], map.WksFind("SN2", &at));
    EXPECT_EQ(1, at);
    EXPECT_EQ(map.Wks[0], map.WksFindByProdType("T-SN1"));
    EXPECT_EQ(nullptr, map.WksFind("sn1"));
    // An index out of range is tolerated: WksRemove returns null and WksDelete changes nothing.
    EXPECT_EQ(nullptr, map.WksRemove(5));
    map.WksDelete(-1);
    // WksRemove hands the worksheet over to the caller, whereas WksDelete destroys it. SN2 moves
    // up to index 0, which is why the next call empties the list.
    std::unique_ptr<CQrvEntMapWks> taken(map.WksRemove(0));
    EXPECT_EQ("SN1", taken->WksID.str());
    map.WksDelete(0);
    EXPECT_EQ(0, map.Wks.GetSize());
}

} // namespace
