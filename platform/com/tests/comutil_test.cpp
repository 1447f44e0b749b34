// comutil_test.cpp: _bstr_t, _variant_t and _com_error as callers use them.
#include "platform/com/comutil.h"

#include <gtest/gtest.h>

namespace {

TEST(BstrT, SharesOneTextAndGivesItsUtf8Form)
{
    _bstr_t a("Brick Unit Masonry \xE2\x82\xAC");
    _bstr_t b = a;
    EXPECT_EQ(a.GetBSTR(), b.GetBSTR()) << "copies share the text";
    EXPECT_STREQ(static_cast<const char*>(b), "Brick Unit Masonry \xE2\x82\xAC");
    // The length is in UTF-16 units: 19 for the words and spaces and 1 for the euro sign, although
    // the UTF-8 form has 22 bytes.
    EXPECT_EQ(a.length(), 20u);
    _bstr_t joined = a + _bstr_t(u"!");
    EXPECT_STREQ(static_cast<const char*>(joined), "Brick Unit Masonry \xE2\x82\xAC!");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == joined);

    // The caller becomes the owner of the detached text and frees it. Since a still uses the
    // shared one, b has to hand out a copy.
    BSTR detached = b.Detach();
    EXPECT_NE(detached, a.GetBSTR()) << "a shared text is copied out";
    SysFreeString(detached);
    EXPECT_TRUE(!_bstr_t());
    // An empty _bstr_t gives a null pointer, not "", so callers must check before they read it.
    EXPECT_EQ(static_cast<const char*>(_bstr_t()), nullptr);
}

TEST(BstrT, OutSlotTakesAServerText)
{
    // GetAddress exposes the slot for a callee to fill. From then on name owns the text, and the
    // test does not free it.
    _bstr_t name;
    *name.GetAddress() = SysAllocString(u"Project A");
    EXPECT_STREQ(static_cast<const char*>(name), "Project A");
}

TEST(VariantT, ExtractionsConvertOrThrowTheConversionError)
{
    _variant_t t(true);
    EXPECT_EQ(t.vt, VT_BOOL);
    EXPECT_EQ(t.boolVal, VARIANT_TRUE);
    // VARIANT_TRUE is -1, with all bits set, so a true value read as a short is -1 and not 1.
    EXPECT_EQ(static_cast<short>(t), -1);
    _variant_t n("42");
    EXPECT_EQ(static_cast<long>(n), 42);
    EXPECT_DOUBLE_EQ(static_cast<double>(n), 42.0);
    _variant_t s(static_cast<short>(3));
    EXPECT_EQ(s.vt, VT_I2);
    EXPECT_STREQ(static_cast<const char*>(static_cast<_bstr_t>(s)), "3");

    _variant_t abc("abc");
    // A try block and not EXPECT_THROW, because the code and the message of the error are checked
    // too. FAIL is reached only if the conversion does not throw.
    try {
        (void)static_cast<bool>(abc);
        FAIL() << "\"abc\" is not a boolean";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
        EXPECT_STREQ(e.ErrorMessage(), "Type mismatch.");
    }
}

TEST(VariantT, CopiesAndMovesOwnTheirValues)
{
    _variant_t a("text");
    _variant_t b = a;
    // Unlike a _bstr_t, a copied variant has a text of its own.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    _variant_t c = std::move(a);
    EXPECT_EQ(a.vt, VT_EMPTY);
    VARIANT raw = c.Detach();
    EXPECT_EQ(c.vt, VT_EMPTY);
    // With false the value is taken over and not copied. raw is left empty, so the text has one
    // owner and is freed once, by d.
    _variant_t d(raw, false);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(static_cast<const char*>(_bstr_t(d)), std::string("text"));
}

TEST(ComError, MessagesComeFromOneTableWithAFallbackForUnknownCodes)
{
    struct Case {
        HRESULT hr;
        const char* message;
    } cases[] = {
        {E_POINTER, "A required pointer is null or not valid."},
        {REGDB_E_CLASSNOTREG, "The class is not registered."},
        {VT_HR(0x8004ABCDu), "Unknown error 0x8004ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_STREQ(_com_error(c.hr).ErrorMessage(), c.message);
    }
    // The text is added at run time, and an error made afterwards finds it in the same table.
    vt::com::RegisterErrorText(VT_HR(0x80040E37u), "The table named in the query does not exist.");
    EXPECT_STREQ(_com_error(VT_HR(0x80040E37u)).ErrorMessage(), "The table named in the query does not exist.");
}

TEST(ComError, ADescribedCodeShowsItsRecordsDescription)
{
    const HRESULT described = VT_HR(0x80040E99u);
    vt::com::RegisterErrorText(described, "The file cannot be opened.");
    vt::com::RegisterDescribedError(described);
    // The record's description is shown only when the code was registered as described and the
    // description is not empty. In the other rows the table's text is used, even where a record
    // exists, as with E_POINTER.
    struct Case {
        HRESULT hr;
        const char* description; // of the record; null: no record
        const char* message;
    } cases[] = {
        {described, "Could not find file 'Z:\\x.mdb'.", "Could not find file 'Z:\\x.mdb'."},
        {described, nullptr, "The file cannot be opened."},
        {described, "", "The file cannot be opened."},
        {E_POINTER, "Some description", "A required pointer is null or not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        IErrorInfo* record = c.description ? vt::com::CreateErrorRecord("Provider", c.description) : nullptr;
        // false hands the record's reference to the error, which releases it, so the test does
        // not.
        _com_error e(c.hr, record, false);
        EXPECT_STREQ(e.ErrorMessage(), c.message);
    }
}

TEST(ComError, DescriptionComesFromTheThreadsErrorRecord)
{
    IErrorInfo* record = vt::com::CreateErrorRecord("Provider", "Could not find file 'x.mdb'.");
    SetErrorInfo(0, record);
    // SetErrorInfo keeps its own reference, so the record lives on in the thread after this.
    record->Release();
    try {
        _com_issue_errorex(E_FAIL, nullptr, IID_NULL);
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_STREQ(static_cast<const char*>(e.Description()), "Could not find file 'x.mdb'.");
        EXPECT_STREQ(static_cast<const char*>(e.Source()), "Provider");
        // A copied error must keep the record as well, as a handler may store it beyond the catch.
        _com_error copy = e;
        EXPECT_STREQ(static_cast<const char*>(copy.Description()), "Could not find file 'x.mdb'.");
    }
    IErrorInfo* left = nullptr;
    // Raising the error takes the record away from the thread, so a later failure cannot pick up
    // an old description.
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE) << "the record was taken by the error";
    EXPECT_TRUE(!_com_error(E_FAIL).Description());
}

} // namespace
