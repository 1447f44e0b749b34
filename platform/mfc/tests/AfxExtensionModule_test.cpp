// AfxExtensionModule_test.cpp: an extension library's record initialised, listed while its
// library objects live, and ended.
#include "platform/mfc/AfxExtensionModule.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Makes distinct non-null handles from the addresses of static bytes, so the same n gives the same
// handle on every call. n must stay within 0..3.
HMODULE Handle(int n)
{
    static char anchors[4];
    return reinterpret_cast<HMODULE>(&anchors[n]);
}

// Compares addresses without dereferencing d, so a test can ask about a library object that has
// already been deleted.
bool Listed(const CDynLinkLibrary* d)
{
    const auto all = vt::mfc::ExtensionLibraries();
    return std::find(all.begin(), all.end(), d) != all.end();
}

TEST(AfxExtensionModule, InitialisedListedAndEnded)
{
    AFX_EXTENSION_MODULE record;
    ASSERT_TRUE(AfxInitExtensionModule(record, Handle(0)));
    EXPECT_TRUE(record.bInitialized);
    EXPECT_EQ(record.hModule, Handle(0));
    EXPECT_EQ(record.hResource, Handle(0)) << "the library's resources are its own";
    EXPECT_TRUE(AfxInitExtensionModule(record, Handle(0))) << "a second attach of the same module";

    // Construction alone puts the object in the list. It must come from the heap, because ending
    // the record deletes it; the test therefore never deletes it itself.
    auto* library = new CDynLinkLibrary(record);
    EXPECT_TRUE(Listed(library));
    EXPECT_EQ(library->m_hModule, Handle(0));
    EXPECT_EQ(library->m_pModule, &record);

    AFX_EXTENSION_MODULE other;
    ASSERT_TRUE(AfxInitExtensionModule(other, Handle(1)));
    auto* otherLibrary = new CDynLinkLibrary(other);

    AfxTermExtensionModule(record);
    EXPECT_FALSE(record.bInitialized);
    EXPECT_FALSE(Listed(library)) << "ending the record deletes its library objects";
    EXPECT_TRUE(Listed(otherLibrary)) << "another library's object stays";
    AfxTermExtensionModule(record); // nothing left to end

    // Deleted by hand before its record ends: the destructor takes the object off the list, which
    // leaves the later AfxTermExtensionModule(other) no object to delete.
    delete otherLibrary;
    EXPECT_FALSE(Listed(otherLibrary));
    AfxTermExtensionModule(other);
}

TEST(AfxExtensionModule, ANullModuleIsRefusedAndTheRecordUntouched)
{
    AFX_EXTENSION_MODULE record;
    EXPECT_FALSE(AfxInitExtensionModule(record, nullptr));
    EXPECT_FALSE(record.bInitialized);
    EXPECT_EQ(record.hModule, nullptr);
}

} // namespace
