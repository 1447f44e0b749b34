// interfaces_test.cpp: the text forms of GUIDs.
#include "platform/com/interfaces.h"

#include <gtest/gtest.h>

namespace {

// The last eight bytes are written in stored order, two before the fourth dash and six after it,
// so 0x82, 0xFF, 0x00, 0xA0 and on become 82FF-00A0C91BC942.
const CLSID kDoorway = {0x336AB16E, 0x9104, 0x11D1, {0x82, 0xFF, 0x00, 0xA0, 0xC9, 0x1B, 0xC9, 0x42}};

TEST(GuidText, WritesBracesAndUpperCaseAndReadsEitherCase)
{
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(kDoorway, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{336AB16E-9104-11D1-82FF-00A0C91BC942}");
    // The text belongs to the caller, so it is freed before the next call overwrites the pointer.
    CoTaskMemFree(text);
    ASSERT_EQ(StringFromIID(IID_IDispatch, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{00020400-0000-0000-C000-000000000046}");
    CoTaskMemFree(text);

    // The text takes 38 characters: 32 hex digits, 4 dashes and 2 braces. The terminating zero
    // makes 39, and the returned length counts it.
    OLECHAR buf[39];
    EXPECT_EQ(StringFromGUID2(kDoorway, buf, 39), 39);
    EXPECT_EQ(std::u16string(buf), u"{336AB16E-9104-11D1-82FF-00A0C91BC942}");
    EXPECT_EQ(StringFromGUID2(kDoorway, buf, 38), 0) << "no room for the zero";

    struct Case {
        const char16_t* text;
        HRESULT hr;
    } cases[] = {
        {u"{336ab16e-9104-11d1-82ff-00a0c91bc942}", S_OK},
        {u"336AB16E-9104-11D1-82FF-00A0C91BC942", S_OK},
        {u"{336AB16E-9104-11D1-82FF-00A0C91BC94}", CO_E_CLASSSTRING},
        {u"tessacom.Doorway", CO_E_CLASSSTRING},
        {u"", CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vt::com::Utf16ToUtf8(c.text, vt::com::OleStrLen(c.text)));
        CLSID got = GUID_NULL;
        EXPECT_EQ(CLSIDFromString(c.text, &got), c.hr);
        // Holds in both directions: a failed parse must not leave the class id behind.
        EXPECT_EQ(got == kDoorway, c.hr == S_OK);
    }
}

} // namespace
