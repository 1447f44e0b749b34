// DispatchTable_test.cpp: Invoke and GetIDsOfNames over a table of members: kinds of call,
// argument order, counts, conversions, named puts and failures.
#include "platform/com/DispatchTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A small automation class described by a table.
class Sample {
public:
    // The two parameters differ in type and place in the text, so swapped arguments would show in
    // the result. The returned text belongs to the caller, and the tests free it by clearing the
    // result.
    BSTR Join(BSTR first, short second) { return vt::com::Utf8ToBstr(vt::com::BstrToUtf8(first) + "/" + std::to_string(second)); }
    BSTR GetName() { return vt::com::Utf8ToBstr(name); }
    void SetName(const char* n) { name = n; }
    // Fails by throwing: the thread's error record is set first, and _com_issue_errorex then
    // raises a _com_error that carries it. SetErrorInfo holds its own reference, so the local one
    // is released before the throw.
    HRESULT Fail()
    {
        IErrorInfo* record = vt::com::CreateErrorRecord("Sample", "The sample failed.");
        SetErrorInfo(0, record);
        record->Release();
        _com_issue_errorex(E_ACCESSDENIED, nullptr, IID_NULL);
    }
    // Fails by its return value alone, with no throw and no error record, so the description has
    // to come from the table of error texts.
    HRESULT Refuse() { return E_ACCESSDENIED; }
    HRESULT Answer(long code) { return static_cast<HRESULT>(code); }
    // Has both an output through the pointer and a return value, so one call shows that each
    // reaches its own place.
    long Fetch(short* first)
    {
        *first = 0;
        return 10;
    }
    // Any nonzero input gives 0, so an argument of VARIANT_TRUE (-1) must come back as false.
    BOOL Flip(BOOL on) { return !on; }
    double Half(long n) { return n / 2.0; }

    std::string name = "initial";

    static const vt::com::DispatchTable& Table()
    {
        // The array and the table are both static: they are built on the first call, and the array
        // lives as long as the table made from it. The numbers are the DISPIDs that the test cases
        // use.
        static const vt::com::DispatchMember members[] = {
            VT_DISP_METHOD(Sample, "Join", 1, Join, VT_BSTR, VTS_BSTR VTS_I2),
            VT_DISP_PROPERTY(Sample, "Name", 2, GetName, SetName, VT_BSTR),
            VT_DISP_METHOD(Sample, "Fail", 3, Fail, VT_HRESULT, VTS_NONE),
            VT_DISP_METHOD(Sample, "Refuse", 4, Refuse, VT_HRESULT, VTS_NONE),
            VT_DISP_METHOD(Sample, "Fetch", 5, Fetch, VT_I4, VTS_PI2),
            VT_DISP_METHOD(Sample, "Flip", 6, Flip, VT_BOOL, VTS_BOOL),
            VT_DISP_METHOD(Sample, "Half", 7, Half, VT_R8, VTS_I4),
            VT_DISP_METHOD(Sample, "Answer", 8, Answer, VT_HRESULT, VTS_I4),
        };
        static const vt::com::DispatchTable table(members, sizeof members / sizeof members[0]);
        return table;
    }
};

// Arguments given first to last; Invoke gets them last first, as callers pass them.
struct Args {
    explicit Args(std::vector<_variant_t> v) : values(std::move(v)) {}
    // Owns the argument values, including their texts, so an Args must outlive the Invoke that
    // uses it.
    std::vector<_variant_t> values;
    // Plain VARIANT copies that share their texts with values. They must not be cleared, or the
    // texts would be freed twice.
    std::vector<VARIANT> reversed;
    // A member and not a local of make, because params keeps a pointer to it during the call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    // The returned pointer leads into this object and is good until the next make or the end of
    // the Args.
    DISPPARAMS* make(bool namedPut)
    {
        // For Join("a", 9) this gives {9, "a"}: rgvarg[0] is the last argument, as IDispatch
        // callers pass it.
        reversed.assign(values.rbegin(), values.rend());
        params.rgvarg = reversed.empty() ? nullptr : reversed.data();
        params.cArgs = static_cast<UINT>(reversed.size());
        params.rgdispidNamedArgs = namedPut ? &named : nullptr;
        params.cNamedArgs = namedPut ? 1 : 0;
        return &params;
    }
};

// Puts the type in front of the value, so a right value of the wrong type fails the comparison:
// the number 5 gives "i4:5", the text gives "bstr:5".
std::string show(const VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY: return "empty";
    case VT_BSTR: return "bstr:" + vt::com::BstrToUtf8(v.bstrVal);
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    // Only the exact VARIANT_TRUE counts as true; another nonzero value such as 1 would print as
    // false.
    case VT_BOOL: return v.boolVal == VARIANT_TRUE ? "bool:true" : "bool:false";
    // std::to_string writes six decimals, hence the expected "r8:2.500000" for half of 5.
    case VT_R8: return "r8:" + std::to_string(v.dblVal);
    default: return "vt:" + std::to_string(v.vt);
    }
}

TEST(DispatchTable, InvokeChecksConvertsAndCalls)
{
    // Each row is one call of Invoke. A null result marks a row that must fail; "empty" is a call
    // that succeeds but returns no value, as a put does.
    struct Case {
        const char* name;
        DISPID id;
        WORD flags;
        std::vector<_variant_t> args; // first to last
        bool namedPut;
        HRESULT hr;
        const char* result;  // with S_OK
        UINT argErr;         // with DISP_E_TYPEMISMATCH
    } cases[] = {
        {"method", 1, DISPATCH_METHOD, {_variant_t("left"), _variant_t(short(3))}, false, S_OK, "bstr:left/3", 0},
        {"arguments arrive last first and are put back in order", 1, DISPATCH_METHOD,
         {_variant_t("a"), _variant_t(short(9))}, false, S_OK, "bstr:a/9", 0},
        {"a method may be called as a property get", 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
         {_variant_t("x"), _variant_t(short(1))}, false, S_OK, "bstr:x/1", 0},
        {"property get", 2, DISPATCH_PROPERTYGET, {}, false, S_OK, "bstr:initial", 0},
        {"named put", 2, DISPATCH_PROPERTYPUT, {_variant_t("renamed")}, true, S_OK, "empty", 0},
        {"put without its named argument", 2, DISPATCH_PROPERTYPUT, {_variant_t("x")}, false, DISP_E_PARAMNOTFOUND, nullptr, 0},
        {"put of a method", 1, DISPATCH_PROPERTYPUT, {_variant_t("x")}, true, DISP_E_MEMBERNOTFOUND, nullptr, 0},
        {"too few arguments", 1, DISPATCH_METHOD, {_variant_t("x")}, false, DISP_E_BADPARAMCOUNT, nullptr, 0},
        {"too many arguments", 7, DISPATCH_METHOD, {_variant_t(1), _variant_t(2)}, false, DISP_E_BADPARAMCOUNT, nullptr, 0},
        {"get with an argument", 2, DISPATCH_PROPERTYGET, {_variant_t(1)}, false, DISP_E_BADPARAMCOUNT, nullptr, 0},
        {"coercible text to short", 1, DISPATCH_METHOD, {_variant_t("n"), _variant_t("12")}, false, S_OK, "bstr:n/12", 0},
        {"coercible number to text", 1, DISPATCH_METHOD, {_variant_t(5), _variant_t(short(6))}, false, S_OK, "bstr:5/6", 0},
        {"non-coercible second argument is index 0", 1, DISPATCH_METHOD, {_variant_t("n"), _variant_t("twelve")}, false,
         DISP_E_TYPEMISMATCH, nullptr, 0},
        {"non-coercible single argument", 7, DISPATCH_METHOD, {_variant_t("half")}, false, DISP_E_TYPEMISMATCH, nullptr, 0},
        {"out of range counts as a mismatch", 1, DISPATCH_METHOD, {_variant_t("n"), _variant_t(70000)}, false,
         DISP_E_TYPEMISMATCH, nullptr, 0},
        {"boolean in and out", 6, DISPATCH_METHOD, {_variant_t(true)}, false, S_OK, "bool:false", 0},
        {"number result", 7, DISPATCH_METHOD, {_variant_t(5)}, false, S_OK, "r8:2.500000", 0},
        {"unknown DISPID", 42, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, nullptr, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so the put that renames one does not disturb the row that
        // expects "initial".
        Sample s;
        Args a(c.args);
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO excep;
        // 99 is no index of an argument here, so reading 0 afterwards proves that Invoke wrote it.
        UINT argErr = 99;
        HRESULT hr = Sample::Table().Invoke(&s, c.id, c.flags, a.make(c.namedPut), &result, &excep, &argErr);
        EXPECT_EQ(hr, c.hr);
        if (c.result) {
            EXPECT_EQ(show(result), c.result);
        }
        if (c.hr == DISP_E_TYPEMISMATCH) {
            // The index counts in the reversed array. In Join("n", "twelve") the bad second
            // argument is rgvarg[0], so 0 is expected. The same holds for 70000, which is above
            // 32767, the largest short.
            EXPECT_EQ(argErr, c.argErr);
        }
        // Frees the text of a BSTR result; after a failed call the variant is expected to own
        // nothing.
        VariantClear(&result);
    }
}

TEST(DispatchTable, NamedPutReachesTheSetterInUtf8)
{
    Sample s;
    // The two bytes C3 A2 are one character, U+00E2, which travels as a single UTF-16 unit in the
    // BSTR. The setter must get the two bytes back. The call also shows that the result, exception
    // and index pointers may be null.
    Args a({_variant_t("Ch\xC3\xA2teau")});
    ASSERT_EQ(Sample::Table().Invoke(&s, 2, DISPATCH_PROPERTYPUT, a.make(true), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(s.name, "Ch\xC3\xA2teau");
}

TEST(DispatchTable, FailuresComeBackAsExceptionsWithTheirDescription)
{
    struct Case {
        DISPID id;
        HRESULT scode;
        const char* description;
    } cases[] = {
        {3, E_ACCESSDENIED, "The sample failed."},  // a thrown _com_error with its error record
        {4, E_ACCESSDENIED, "Access is denied."},   // a failed HRESULT: the table's text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Sample s;
        EXCEPINFO excep;
        VARIANT result;
        VariantInit(&result);
        // Null parameters are accepted for a member without arguments. Invoke's own answer is the
        // general DISP_E_EXCEPTION, while the member's code is found in scode.
        ASSERT_EQ(Sample::Table().Invoke(&s, c.id, DISPATCH_METHOD, nullptr, &result, &excep, nullptr), DISP_E_EXCEPTION);
        EXPECT_EQ(excep.scode, c.scode);
        EXPECT_EQ(vt::com::BstrToUtf8(excep.bstrDescription), c.description);
        // After DISP_E_EXCEPTION the strings in the EXCEPINFO belong to the caller.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
}

TEST(DispatchTable, SuccessCodesOfHresultMembersAreInvokesAnswer)
{
    // An HRESULT is a failure when its top bit is set, so 0, 1 and 3 are all successes. They must
    // come back unchanged, not folded into S_OK.
    for (long code : {0L, 1L, 3L}) {
        SCOPED_TRACE(code);
        Sample s;
        Args a({_variant_t(code)});
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(Sample::Table().Invoke(&s, 8, DISPATCH_METHOD, a.make(false), &result, nullptr, nullptr),
                  static_cast<HRESULT>(code));
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
}

TEST(DispatchTable, ByReferenceArgumentsMustMatchExactlyAndAreWrittenThrough)
{
    Sample s;
    short first = 5;
    VARIANT ref;
    VariantInit(&ref);
    // Built by hand, since the argument must point at the caller's own variable. The variant only
    // borrows that address, so there is nothing to clear.
    ref.vt = VT_BYREF | VT_I2;
    ref.piVal = &first;
    // Points at ref itself, so the changes to ref further down are seen by the second call without
    // filling p again.
    DISPPARAMS p{&ref, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Sample::Table().Invoke(&s, 5, DISPATCH_METHOD, &p, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(show(result), "i4:10");
    // The caller's 5 has become the 0 that Fetch wrote through the pointer.
    EXPECT_EQ(first, 0);

    LONG wide = 5;
    // By value a long could be converted to a short, but by reference the member would write
    // through a pointer of the wrong width. The call must fail before the member runs, which the
    // unchanged 5 shows.
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &wide;
    UINT argErr = 99;
    EXPECT_EQ(Sample::Table().Invoke(&s, 5, DISPATCH_METHOD, &p, &result, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(wide, 5);
}

TEST(DispatchTable, NamesAreFoundInAnyCase)
{
    struct Case {
        const char16_t* name;
        // "Joins" begins with the known name "Join", so this row shows that whole names are
        // compared.
        DISPID id;
        HRESULT hr;
    } cases[] = {
        {u"Join", 1, S_OK}, {u"JOIN", 1, S_OK}, {u"name", 2, S_OK}, {u"fEtCh", 5, S_OK}, {u"Joins", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vt::com::Utf16ToUtf8(c.name, vt::com::OleStrLen(c.name)));
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        // A value that no row expects: for the unknown name it shows that DISPID_UNKNOWN is
        // written even though the call fails.
        DISPID id = 1234;
        EXPECT_EQ(Sample::Table().GetIDsOfNames(names, 1, &id), c.hr);
        EXPECT_EQ(id, c.id);
    }
}

} // namespace
