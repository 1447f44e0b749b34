// CRGuiImgStore_test.cpp: the store's sizes at two resolutions, sprite rectangles, drawing a
// sprite from bitmap 517, and a resource module without the bitmap.
#include "ui/tests/UiFixture.h"

#include "foundation/CRTraceLog.h"
#include "testing/TempDir.h"

#include "platform/win32/sysparams.h"

#include <fstream>
#include <sstream>

namespace vt::ui::test {
namespace {

class ImgStore : public UiTest {};

TEST_F(ImgStore, SizesFollowTheResolutionReadWhenTheStoreIsMade)
{
    // From 96 to 120 the sizes grow by 1.25 and are rounded to nearest: 140 becomes 175, 18
    // becomes 22.5 and so 23, 13 becomes 16.25 and so 16. Size 0 is not scaled.
    struct Case {
        int dpi;
        int size21, size13, size4, size2, size0;
    } cases[] = {
        {96, 140, 18, 240, 13, 16},
        {120, 175, 23, 300, 16, 16}, // 22.5 rounds up; 16.25 down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The sizes are computed when Get makes the store, so the old store has to go and the
        // resolution has to be set before that call.
        CRGuiImgStore::Release();
        vt::win32::SetScreenDpi(c.dpi);
        CRGuiImgStore* store = CRGuiImgStore::Get();
        // Set back at once, so that the checks below show that the store keeps the sizes it was
        // made with.
        vt::win32::SetScreenDpi(96);
        EXPECT_EQ(store->m_sizes[21], c.size21);
        EXPECT_EQ(store->m_sizes[13], c.size13);
        EXPECT_EQ(store->m_sizes[4], c.size4);
        EXPECT_EQ(store->m_sizes[2], c.size2);
        EXPECT_EQ(store->m_sizes[0], c.size0);
        EXPECT_EQ(CRGuiImgStore::Get()->m_sizes[21], c.size21) << "a later change of the resolution is not followed";
    }
}

TEST_F(ImgStore, SpriteRectIsCentredInWhatIsLargerAndKeepsWhatIsNot)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    // Each axis is handled on its own: where the target is larger, half the spare space, rounded
    // down, goes before the sprite. In 10 x 12 at 3,4 a 9 x 9 sprite moves by (10 - 9) / 2 = 0 and
    // (12 - 9) / 2 = 1, to 3,5. Where the target is smaller, its own edges are kept.
    struct Case {
        const char* name;
        int sprite;
        RECT in, want;
    } cases[] = {
        {"9x9 in 20x20", 34, {0, 0, 20, 20}, {5, 5, 14, 14}},
        {"9x9 in 10x12 at 3,4", 40, {3, 4, 13, 16}, {3, 5, 12, 14}},
        {"16x13 in 10x30: width kept", 12, {0, 0, 10, 30}, {0, 8, 10, 21}},
        {"200x40 in 100x20: both kept", 47, {0, 0, 100, 20}, {0, 0, 100, 20}},
        {"unknown sprite", 56, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at zero, so the unknown sprite passes only if the rectangle is really copied to
        // the output.
        RECT out{};
        store->GetSpriteRect(c.sprite, &c.in, &out);
        EXPECT_EQ(out.left, c.want.left);
        EXPECT_EQ(out.top, c.want.top);
        EXPECT_EQ(out.right, c.want.right);
        EXPECT_EQ(out.bottom, c.want.bottom);
    }
}

TEST_F(ImgStore, TablesHoldTheLookOfTheApplication)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    // A COLORREF has blue in its high byte, so 0x0066FF is red 255, green 102, blue 0, an orange.
    EXPECT_EQ(store->m_colors[10], 0x0066FFu);
    EXPECT_EQ(store->m_colors[29], 0x2019CEu);
    EXPECT_EQ(store->m_colors[37], 0x000000u);
    EXPECT_DOUBLE_EQ(store->m_props[12], 347.0 / 702);
    struct Case {
        int sprite, width, height;
    } sizes[] = {{0, 12, 12}, {14, 19, 14}, {26, 3, 13}, {33, 23, 11}, {44, 9, 9}, {45, 198, 54}, {52, 19, 181}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.sprite);
        EXPECT_EQ(store->SpriteWidth(c.sprite), c.width);
        EXPECT_EQ(store->SpriteHeight(c.sprite), c.height);
    }
}

// A widget that draws one sprite into its rectangle.
class SpriteField : public CRGui {
public:
    explicit SpriteField(int sprite) : m_sprite(sprite) {}
    // Takes whatever it is offered, so the field's rectangle is the whole cell and any centring
    // seen is the store's work.
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        CRGuiImgStore::Get()->DrawImage(m_sprite, &r, m_root);
    }
    int m_sprite;
};

TEST_F(ImgStore, DrawsTheSpriteCentredFromTheSheet)
{
    MakeRoot(60, 60);
    auto* row = new TestRow({20, 40}, 20);
    row->Add(new SpriteField(40)); // orange square with a white dot, 9 x 9
    row->Add(new SpriteField(46)); // a pressed face, cut to 40 x 20
    root->Add(row);
    Layout();
    Keep("imgstore-sprites");
    // The 9 x 9 sprite in the 20 x 20 cell starts at (20 - 9) / 2 = 5, so 5,5 is its first pixel,
    // 9,9 its centre and 4,4 just outside it.
    EXPECT_EQ(Pixel(5, 5), RGB(255, 128, 0)) << "the square's corner at the centred place";
    EXPECT_EQ(Pixel(9, 9), RGB(255, 255, 255)) << "its dot";
    EXPECT_EQ(Pixel(4, 4), RGB(255, 255, 255)) << "nothing outside the sprite";
    EXPECT_NE(Pixel(40, 2), RGB(255, 255, 255)) << "the face fills its cell";
}

TEST_F(ImgStore, WithoutItsBitmapTheStoreDrawsNothingAndSaysSoOnce)
{
    vt::testing::TempDir dir;
    const std::string log = dir.path() + "/trace.txt";
    CRTraceLog::Get()->SetPath(log.c_str());
    HINSTANCE bare = vt::win32::LoadResourceModuleFromText("STRINGTABLE\nBEGIN\n 1, \"x\"\nEND\n", "bare.rc");
    ASSERT_NE(bare, nullptr);
    // The store looks for its bitmap in the current resource module, so the switch has to come
    // before the drawing first asks for it.
    AfxSetResourceHandle(bare);
    MakeRoot(40, 40);
    root->Add(new SpriteField(40));
    Layout();
    EXPECT_FALSE(CRGuiImgStore::Get()->IsBitmapLoaded());
    EXPECT_EQ(Pixel(20, 20), RGB(255, 255, 255));
    // A second paint, which again finds no bitmap and must not add another trace line.
    root->Invalidate();
    PumpMessages();
    // The log is released before its file is read back.
    CRTraceLog::Release();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const size_t first = s.find("bitmap 517 could not be loaded");
    EXPECT_NE(first, std::string::npos) << s;
    EXPECT_EQ(s.find("bitmap 517", first + 1), std::string::npos) << "traced once";
    // The order matters: the widgets go first, then the store that found no bitmap, so that the
    // next Get loads a new one from the plug-in's resources. The bare module is freed only once it
    // is no longer the current one.
    delete root;
    root = nullptr;
    CRGuiImgStore::Release();
    AfxSetResourceHandle(PluginResources());
    FreeResourceModule(bare);
}

} // namespace
} // namespace vt::ui::test
