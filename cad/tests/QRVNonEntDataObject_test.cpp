// QRVNonEntDataObject_test.cpp: registration of the two custom drawing objects, a class of the
// same name refused, and their filing in DXF groups and in the binary filer.
#include "cad/QRVNonEntDataObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "cad/XqrvAcDbStringObject.h"
#include "platform/arx/AcDbFiler.h"

namespace {

// Each test runs with both custom classes registered, since SetUp calls their rxInit before the
// body. The tests then follow three paths: what the class dictionary holds, what happens when a
// different class occupies the name, and a round trip of the text through the DXF and binary
// filers. The DXF path goes through DxfCopy, which can alter the groups between writing and
// reading. Registration outlives a single test, so rxInit has to tolerate being called again.
class CustomObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        QRVNonEntDataObject::rxInit();
        XqrvAcDbStringObject::rxInit();
    }
};

TEST_F(CustomObjects, RegisteredAsTheirTablesSay)
{
    struct Case {
        AcRxClass* cls;
        const char* name;
        const char* dxf;
        const char* app;
    } cases[] = {
        {QRVNonEntDataObject::desc(), "QRVNonEntDataObject", "ASDKMYCLASS", "SAMP2"},
        {XqrvAcDbStringObject::desc(), "XqrvAcDbStringObject", "XQRVCADPLUGIN", "xqrvCADPlugin String Object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.cls, nullptr);
        EXPECT_EQ(acrxClassDictionary->at(c.name), c.cls);
        EXPECT_STREQ(c.cls->name(), c.name);
        EXPECT_STREQ(c.cls->parentName(), "AcDbObject");
        EXPECT_STREQ(c.cls->dxfName(), c.dxf);
        EXPECT_STREQ(c.cls->appName(), c.app);
        EXPECT_EQ(c.cls->proxyFlags(), 0);
        int maint = 0;
        // dwgVersion returns the drawing version and hands the maintenance version back through
        // its argument, so this call must come before maint is compared.
        EXPECT_EQ(c.cls->dwgVersion(maint), 25);
        EXPECT_EQ(maint, 76);
    }
    AcRxClass* before = QRVNonEntDataObject::desc();
    // SetUp runs rxInit before each test in the same process, so a repeated call must leave the
    // dictionary entry as the same pointer.
    QRVNonEntDataObject::rxInit(); // again: the class registered stays
    EXPECT_EQ(acrxClassDictionary->at("QRVNonEntDataObject"), before);
}

AcRxObject* MakeOther()
{
    return new AcDbObject;
}

TEST_F(CustomObjects, AnotherClassUnderTheNameEndsTheProgram)
{
    // The threadsafe style runs each death statement in a newly started copy of the test program.
    // Deleting and replacing the class happens only in that child, so the parent's registration
    // stays whole for the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            deleteAcRxClass(QRVNonEntDataObject::desc());
            newAcRxClass("QRVNonEntDataObject", "AcDbObject", 25, 76, 0, &MakeOther, "ASDKMYCLASS", "SAMP2");
            QRVNonEntDataObject::gpDesc = nullptr;
            QRVNonEntDataObject::rxInit();
        },
        "Class mismatch");
    EXPECT_DEATH(
        {
            deleteAcRxClass(XqrvAcDbStringObject::desc());
            newAcRxClass("XqrvAcDbStringObject", "AcDbObject", 25, 76, 0, &MakeOther, "OTHER", "Other");
            XqrvAcDbStringObject::gpDesc = nullptr;
            XqrvAcDbStringObject::rxInit();
        },
        "Class mismatch");
}

// The object's DXF groups, with `edit` applied, read into a fresh object of the class.
template <class T>
Acad::ErrorStatus DxfCopy(const T& from, T& to, const std::function<void(std::vector<vt::arx::DxfGroup>&)>& edit,
                          size_t* left = nullptr)
{
    // Three steps: write the source to one filer, copy its groups into a second one, and let the
    // target read that. The optional edit runs before the read, and passing nullptr gives an empty
    // function that is skipped. left receives the number of groups still unread after dxfInFields
    // returns, also when it failed.
    AcDbDxfFiler out;
    from.dxfOutFields(&out);
    AcDbDxfFiler in;
    in.groups() = out.groups();
    if (edit) edit(in.groups());
    Acad::ErrorStatus es = to.dxfInFields(&in);
    if (left) *left = in.vtRemaining();
    return es;
}

TEST_F(CustomObjects, DxfFilingWritesTheMarkerAndGroup300AndRefusesAnotherGroup)
{
    QRVNonEntDataObject data;
    data.SetValue("Größe ^ 100");
    AcDbDxfFiler out;
    ASSERT_EQ(data.dxfOutFields(&out), Acad::eOk);
    ASSERT_GE(out.groups().size(), 2u);
    const auto& g = out.groups();
    // Counted from the end because the base class may file groups of its own ahead of the marker.
    EXPECT_EQ(g[g.size() - 2].code, 100);
    EXPECT_EQ(g[g.size() - 2].text, "QRVNonEntDataObject");
    EXPECT_EQ(g.back().code, 300);
    EXPECT_EQ(g.back().text, "Größe ^ 100");

    QRVNonEntDataObject back;
    EXPECT_EQ(DxfCopy(data, back, nullptr), Acad::eOk);
    CString v;
    back.GetValue(v);
    EXPECT_STREQ(v, "Größe ^ 100");

    QRVNonEntDataObject wrong;
    size_t left = 0;
    // Only the last group's code changes, from 300 to 1, so the class marker is still accepted and
    // the refusal concerns the text group alone.
    EXPECT_EQ(DxfCopy(data, wrong, [](auto& groups) { groups.back().code = 1; }, &left), Acad::eInvalidDxfCode);
    EXPECT_EQ(left, 1u); // the item was pushed back
    wrong.GetValue(v);
    // v still held the text read from back, so the empty result shows both that GetValue
    // overwrites its argument and that the refused text was not stored.
    EXPECT_STREQ(v, "");

    XqrvAcDbStringObject text;
    text.SetString("Notiz");
    XqrvAcDbStringObject textBack, textWrong;
    EXPECT_EQ(DxfCopy(text, textBack, nullptr), Acad::eOk);
    char* copy = textBack.GetStringCopy();
    EXPECT_STREQ(copy, "Notiz");
    // GetStringCopy hands over a buffer that the caller must release with free, not delete.
    std::free(copy);
    EXPECT_EQ(DxfCopy(text, textWrong, [](auto& groups) { groups.back().code = 301; }, &left), Acad::eInvalidDxfCode);
    EXPECT_EQ(left, 1u);
    copy = textWrong.GetStringCopy();
    // A refused group leaves the object with the text it was constructed with, which is PLACER and
    // not an empty string.
    EXPECT_STREQ(copy, "PLACER");
    std::free(copy);
}

TEST_F(CustomObjects, BinaryFilingCarriesTheText)
{
    QRVNonEntDataObject data;
    // 70000 is above 65535, so a length kept in 16 bits would come back as 70000 - 65536 = 4464
    // and fail the check below.
    data.SetValue(std::string(70000, 'q').c_str());
    AcDbDwgFiler f;
    ASSERT_EQ(data.dwgOutFields(&f), Acad::eOk);
    f.rewind();
    QRVNonEntDataObject back;
    ASSERT_EQ(back.dwgInFields(&f), Acad::eOk);
    CString v;
    back.GetValue(v);
    EXPECT_EQ(v.GetLength(), 70000);

    // The cast gives both list elements the type const char*; a bare nullptr would stop the list's
    // type from being deduced. Null must come back as null, not as an empty string.
    for (const char* text : {"Notiz \xE2\x82\xAC", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(text ? text : "(null)");
        XqrvAcDbStringObject s;
        s.SetString(text);
        AcDbDwgFiler sf;
        ASSERT_EQ(s.dwgOutFields(&sf), Acad::eOk);
        sf.rewind();
        XqrvAcDbStringObject sb;
        ASSERT_EQ(sb.dwgInFields(&sf), Acad::eOk);
        char* copy = sb.GetStringCopy();
        if (text) {
            EXPECT_STREQ(copy, text);
        } else {
            EXPECT_EQ(copy, nullptr);
        }
        std::free(copy);
    }
}

} // namespace
