// CQrvWebItemImg_test.cpp: catalogue images: each fixture fetched from the loopback portal
// reaches its widget decoded to its size on the user-interface thread; empty, cut and garbage
// bytes give no image and no message; names are percent-encoded in the URL.
#include "portal/CQrvWebItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/imagekit/CxImage.h"
#include "platform/mfc/CStdioFile.h"
#include "portal/CQrvWebQue.h"
#include "portal/tests/PortalDialogFixture.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"

namespace {

using vt::testing::PumpUntil;

// Stands in for a widget and keeps what it was handed. The call count is needed beside the image
// because a null image is a valid delivery: zero calls means nothing has come yet, one call with
// null means the fetch gave no picture.
class RecordingImageSink : public CQrvImageSink {
public:
    void OnImageLoaded(CxImage* loaded) override
    {
        ++calls;
        // The sink takes ownership of the image it receives.
        image.reset(loaded);
        thread = std::this_thread::get_id();
    }
    int calls = 0;
    std::unique_ptr<CxImage> image;
    std::thread::id thread;
};

class WebItemImg : public vt::testing::PortalDialogFixture {
protected:
    // Reads the picture from the portal's own catalogue folder, so the bytes are those the server
    // would send.
    std::string Fixture(const char* name)
    {
        return vt::testing::ReadFileBytes(vt::testing::SourceFile(std::string("portal/server/catalogue/images/") + name));
    }
    // Decodes bytes as a downloaded reply.
    std::unique_ptr<CxImage> DecodeBytes(const std::string& bytes)
    {
        // The file is overwritten on each call and opened as binary, so that no line-end
        // translation alters the picture data. The caller owns the image that Decode returns.
        const std::string path = dir.file("reply.bin");
        EXPECT_TRUE(vt::testing::WriteFileBytes(path, bytes));
        CStdioFile file(path.c_str(), CFile::modeRead | CFile::typeBinary);
        return std::unique_ptr<CxImage>(CQrvWebItemImg::Decode(&file, "reply"));
    }
};

TEST_F(WebItemImg, EachCatalogueImageReachesItsWidgetDecoded)
{
    Discover();
    struct Case {
        const char* name;
        DWORD width, height;
    };
    // One picture of each format, JPEG, BMP and GIF, with different sizes so that a mix-up would
    // show.
    const Case cases[] = {{"door-flush.jpg", 16, 12}, {"finish-oak.bmp", 4, 3}, {"window-casement.gif", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImageSink sink;
        WebQueGet()->Add(new CQrvWebItemImg(&sink, c.name, "ARCH"));
        // The sink is local to the round and the request points to it, so the round waits for the
        // delivery. Pumping messages is what lets the result reach this thread, which the last
        // check confirms.
        ASSERT_TRUE(PumpUntil([&] { return sink.calls > 0; }));
        ASSERT_NE(sink.image, nullptr);
        EXPECT_EQ(sink.image->GetWidth(), c.width);
        EXPECT_EQ(sink.image->GetHeight(), c.height);
        EXPECT_EQ(sink.thread, std::this_thread::get_id());
    }
}

TEST_F(WebItemImg, AnUnknownImageHandsTheWidgetNoImage)
{
    Discover();
    RecordingImageSink sink;
    // A failed fetch must still call the widget, with null. The space in the name is sent as %20,
    // and the portal logs it decoded.
    WebQueGet()->Add(new CQrvWebItemImg(&sink, "no such.png", "ARCH"));
    ASSERT_TRUE(PumpUntil([&] { return sink.calls > 0; }));
    EXPECT_EQ(sink.image, nullptr);
    const auto requests = Requests("catalog_images/no such.png", 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("status=404"), std::string::npos) << requests[0];
}

TEST_F(WebItemImg, BytesThatAreNoPictureGiveNoImageAndNoMessage)
{
    const std::string jpeg = Fixture("door-flush.jpg");
    // Makes sure the shortened cases really cut the picture: above 100 bytes, both the half and
    // the first 20 bytes are incomplete.
    ASSERT_GT(jpeg.size(), 100u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut short", jpeg.substr(0, jpeg.size() / 2)},
        {"garbage", std::string(300, '\x5a')},
        {"header only", jpeg.substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeBytes(c.bytes), nullptr);
    }
    // The undamaged bytes go through the same helper and do decode, so the nulls above come from
    // the damage and not from the way the bytes are read.
    auto whole = DecodeBytes(jpeg);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), 16u);
    // Nothing was shown (the script fails on any message box); the failures are traced.
    EXPECT_NE(Trace().find("could not be decoded"), std::string::npos);
}

TEST_F(WebItemImg, NamesArePercentEncodedInTheUrl)
{
    struct Case {
        const char* name;
        const char* path;
    };
    // The slash stays, so names may include a folder. The percent sign itself becomes %25, or a
    // name with %d in it would be misread as an escape. Other characters are encoded byte by byte:
    // \xC3\xA9 gives %C3%A9 and a tab %09.
    const Case cases[] = {
        {"door flush.jpg", "door%20flush.jpg"},
        {"a#b?c%d.png", "a%23b%3Fc%25d.png"},
        {"doors/oak.jpg", "doors/oak.jpg"},
        {"caf\xC3\xA9\t.gif", "caf%C3%A9%09.gif"},
        {"plain-name_1.bmp", "plain-name_1.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No sink is needed because the request is never queued; only its address is built.
        CQrvWebItemImg item(nullptr, c.name, "ARCH");
        CString url;
        EXPECT_EQ(item.BuildUrl("http://host/portal/ARCH/", url), CQrvWebItem::FETCH_FILE);
        EXPECT_EQ(url.str(), std::string("http://host/portal/ARCH/catalog_images/") + c.path);
    }
}

} // namespace
