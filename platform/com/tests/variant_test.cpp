// variant_test.cpp: VARIANT conversions to the types automation members take, and clearing
// and copying of what a VARIANT owns.
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include "platform/com/comutil.h"

namespace {

// These builders return a VARIANT by value, and VariantInit comes first so that the unused fields
// are zero. The numeric and boolean ones own nothing, so dropping them without VariantClear loses
// nothing.
VARIANT I2(short v) { VARIANT x; VariantInit(&x); x.vt = VT_I2; x.iVal = v; return x; }
VARIANT I4(LONG v) { VARIANT x; VariantInit(&x); x.vt = VT_I4; x.lVal = v; return x; }
VARIANT R8(double v) { VARIANT x; VariantInit(&x); x.vt = VT_R8; x.dblVal = v; return x; }
// Stores the canonical -1 or 0, because show() accepts no other truth value.
VARIANT Bool(bool v) { VARIANT x; VariantInit(&x); x.vt = VT_BOOL; x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; return x; }
// Allocates a BSTR that the returned VARIANT owns, so each caller has to pass it to VariantClear
// or convert it in place.
VARIANT Str(const char* s) { VARIANT x; VariantInit(&x); x.vt = VT_BSTR; x.bstrVal = vt::com::Utf8ToBstr(s); return x; }
VARIANT Empty() { VARIANT x; VariantInit(&x); return x; }
VARIANT Null() { VARIANT x; VariantInit(&x); x.vt = VT_NULL; return x; }

// The converted value as text, to compare every target type in one column.
std::string show(const VARIANT& v)
{
    // The type prefix makes a right value in the wrong type fail too: "i2:17" and "i4:17" differ.
    switch (v.vt) {
    // Compares with the exact constants, so a boolean stored as 1 shows as "bool:?" instead of
    // passing for true.
    case VT_BOOL: return v.boolVal == VARIANT_TRUE ? "bool:-1" : v.boolVal == VARIANT_FALSE ? "bool:0" : "bool:?";
    case VT_I2: return "i2:" + std::to_string(v.iVal);
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    case VT_R8: { char b[40]; snprintf(b, sizeof b, "r8:%g", v.dblVal); return b; }
    case VT_BSTR: return "bstr:" + vt::com::BstrToUtf8(v.bstrVal);
    // A type without a column of its own shows as its number, so a VARIANT left empty reads
    // "vt:0".
    default: return "vt:" + std::to_string(v.vt);
    }
}

// Each row runs one source through VariantChangeType and checks both the result code and the
// destination. A row with a null expect is a failure row. For example, 40000 does not fit VT_I2,
// whose top is 32767, so that row expects DISP_E_OVERFLOW.
TEST(VariantChangeType, ConvertsEachSourceTypeToTheTypesMembersTake)
{
    struct Case {
        const char* name;
        // The table owns the BSTRs of its text rows, which are allocated while the array is being
        // built and freed one by one in the loop.
        VARIANT src;
        VARTYPE to;
        HRESULT hr;
        const char* expect; // for success
    } cases[] = {
        {"bool true to I2 is -1", Bool(true), VT_I2, S_OK, "i2:-1"},
        {"bool true to I4 is -1", Bool(true), VT_I4, S_OK, "i4:-1"},
        {"bool false to R8", Bool(false), VT_R8, S_OK, "r8:0"},
        {"bool true to BSTR", Bool(true), VT_BSTR, S_OK, "bstr:-1"},
        {"I2 to BOOL", I2(2), VT_BOOL, S_OK, "bool:-1"},
        {"I2 zero to BOOL", I2(0), VT_BOOL, S_OK, "bool:0"},
        {"I2 to BSTR", I2(-42), VT_BSTR, S_OK, "bstr:-42"},
        {"I4 to I2", I4(1234), VT_I2, S_OK, "i2:1234"},
        {"I4 too big for I2", I4(40000), VT_I2, DISP_E_OVERFLOW, nullptr},
        {"I4 to R8", I4(-7), VT_R8, S_OK, "r8:-7"},
        {"R8 to I4 rounds half to even", R8(2.5), VT_I4, S_OK, "i4:2"},
        {"R8 to I2 rounds half to even", R8(3.5), VT_I2, S_OK, "i2:4"},
        {"R8 to BSTR", R8(0.1), VT_BSTR, S_OK, "bstr:0.1"},
        {"R8 to BOOL", R8(0.5), VT_BOOL, S_OK, "bool:-1"},
        {"R8 huge to I4", R8(1e12), VT_I4, DISP_E_OVERFLOW, nullptr},
        {"text number to I2", Str(" 17 "), VT_I2, S_OK, "i2:17"},
        {"text decimal to I4", Str("12.5"), VT_I4, S_OK, "i4:12"},
        {"text to R8", Str("-1.25e2"), VT_R8, S_OK, "r8:-125"},
        {"text True to BOOL", Str("True"), VT_BOOL, S_OK, "bool:-1"},
        {"text false to BOOL", Str("fAlSe"), VT_BOOL, S_OK, "bool:0"},
        {"text number to BOOL", Str("0"), VT_BOOL, S_OK, "bool:0"},
        {"text abc to BOOL fails", Str("abc"), VT_BOOL, DISP_E_TYPEMISMATCH, nullptr},
        {"text abc to I4 fails", Str("abc"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {"empty text to I2 fails", Str(""), VT_I2, DISP_E_TYPEMISMATCH, nullptr},
        {"text to BSTR copies", Str("x y"), VT_BSTR, S_OK, "bstr:x y"},
        {"empty to I4 is 0", Empty(), VT_I4, S_OK, "i4:0"},
        {"empty to BSTR is empty", Empty(), VT_BSTR, S_OK, "bstr:"},
        {"empty to BOOL is false", Empty(), VT_BOOL, S_OK, "bool:0"},
        {"null to I4 fails", Null(), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {"null to BSTR fails", Null(), VT_BSTR, DISP_E_TYPEMISMATCH, nullptr},
    };
    // Taken by non-const reference because VariantClear at the end of the pass resets the row's
    // source.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a recognisable value, so that a destination wrongly cleared or overwritten
        // by a failing conversion can be told from one left alone.
        VARIANT dest = I4(99);
        HRESULT hr = VariantChangeType(&dest, &c.src, 0, c.to);
        EXPECT_EQ(hr, c.hr);
        if (c.expect)
            EXPECT_EQ(show(dest), c.expect);
        else
            EXPECT_EQ(show(dest), "i4:99") << "a failed conversion leaves the destination as it was";
        VariantClear(&dest);
        VariantClear(&c.src);
    }
}

// Covers the flag that turns booleans into words, and a source that points at a caller's variable
// instead of holding the value.
TEST(VariantChangeType, AlphaBoolFlagGivesWordsAndByReferenceSourcesAreFollowed)
{
    VARIANT b = Bool(true), out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &b, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(show(out), "bstr:True");
    VariantClear(&out);

    short s = 7;
    VARIANT ref;
    VariantInit(&ref);
    // The VARIANT only borrows the address of s, so s has to outlive it and ref needs no
    // VariantClear.
    ref.vt = VT_BYREF | VT_I2;
    ref.piVal = &s;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(show(out), "bstr:7");
    VariantClear(&out);
    // VT_BYREF is refused as a target type, since the result would need storage to point at.
    EXPECT_EQ(VariantChangeType(&out, &ref, 0, VT_BYREF | VT_I2), DISP_E_BADVARTYPE);
}

// With the same VARIANT as source and destination, the old text must stay readable until the
// number has been made from it, and only then be freed.
TEST(VariantChangeType, ConvertsInPlace)
{
    VARIANT v = Str("123");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(show(v), "i4:123");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(show(v), "bstr:123");
    VariantClear(&v);
}

// An object that counts its references.
struct Counted : IDispatch {
    // Starts at 1 for the test's own reference, so a count back at 1 means that all references
    // taken by VARIANTs were returned.
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = this;
            // The caller receives a reference of its own, which it gives back through Release.
            ++refs;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Only counts and never deletes, so the object can live on the stack and its count can still
    // be read after the last Release.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // The conversions under test call only QueryInterface, AddRef and Release, so the dispatch
    // members need no behaviour.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// The count goes from 1 to 2 when a takes its reference and to 3 with the copy in b. It falls to 2
// when text replaces b, and to 1 when a is cleared.
TEST(VariantCopyAndClear, CopyTakesAReferenceAndANewTextAndClearGivesThemBack)
{
    Counted obj;
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_DISPATCH;
    a.pdispVal = &obj;
    // The pointer was stored by hand, so the reference that VariantClear(&a) will release has to
    // be added by hand.
    obj.AddRef();
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(obj.refs, 3u);
    VARIANT s = Str("same");
    ASSERT_EQ(VariantCopy(&b, &s), S_OK) << "the copy clears the destination first";
    EXPECT_EQ(obj.refs, 2u);
    // Both VARIANTs are cleared below, so a shared BSTR would be freed twice.
    EXPECT_NE(b.bstrVal, s.bstrVal);
    EXPECT_EQ(show(b), "bstr:same");
    VariantClear(&a);
    VariantClear(&b);
    VariantClear(&s);
    EXPECT_EQ(obj.refs, 1u);
    EXPECT_EQ(a.vt, VT_EMPTY);

    VARIANT unknownType;
    VariantInit(&unknownType);
    // A type number outside the offered set, which VariantClear must refuse because it cannot tell
    // what such a value owns.
    unknownType.vt = 0x0FF0;
    EXPECT_EQ(VariantClear(&unknownType), DISP_E_BADVARTYPE);
}

TEST(VariantChangeType, InterfacesConvertThroughQueryInterface)
{
    Counted obj;
    _variant_t v(static_cast<IDispatch*>(&obj));
    VARIANT unk;
    VariantInit(&unk);
    ASSERT_EQ(VariantChangeType(&unk, &v, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(unk.punkVal, static_cast<IUnknown*>(&obj));
    // One reference each for the test, v and unk.
    EXPECT_EQ(obj.refs, 3u);
    VariantClear(&unk);
    // An interface has no numeric reading here; default properties are not consulted.
    EXPECT_EQ(VariantChangeType(&unk, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
    v.Clear();
    EXPECT_EQ(obj.refs, 1u);
}

} // namespace
