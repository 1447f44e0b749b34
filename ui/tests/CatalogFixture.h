// CatalogFixture.h: what the catalogue widgets' tests share: pictures made in memory (24-bit
// BMP bytes of flat colour blocks), a loopback portal on a data folder of its own (the shipped
// catalogue and pictures, plus the pictures a test adds), and waiting for portal replies while
// the user-interface thread handles its messages.
#pragma once

#include "testing/Guard.h"
#include "testing/PortalSinks.h"
#include "ui/tests/UiCoordFixture.h"

#include "coordination/CQrvResourceGuard.h"
#include "portal/CQrvWebQue.h"
#include "platform/imagekit/CxImage.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vt::ui::test {

// A w x h 24-bit BMP whose left half is `left` and right half `right` (COLORREF values).
inline std::string BmpBytes(int w, int h, COLORREF left, COLORREF right)
{
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + static_cast<uint32_t>(stride * h);
    std::string b(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = x < w / 2 ? left : right;
            const size_t at = 54 + static_cast<size_t>(y * stride + x * 3);
            b[at] = static_cast<char>(GetBValue(c));
            b[at + 1] = static_cast<char>(GetGValue(c));
            b[at + 2] = static_cast<char>(GetRValue(c));
        }
    }
    return b;
}

// The same picture decoded, for a widget to own.
inline CxImage* BmpImage(int w, int h, COLORREF left, COLORREF right)
{
    const std::string bytes = BmpBytes(w, h, left, right);
    auto* image = new CxImage;
    EXPECT_TRUE(image->Decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                              CXIMAGE_FORMAT_UNKNOWN));
    return image;
}

// A container filling what it is offered that offers its one child a fixed size (0: the
// child's choice) at its top left corner.
class Holder : public CRGuiCont {
public:
    Holder(int cx, int cy) : m_offerX(cx), m_offerY(cy) {}
    void CalcSize(int cx, int cy) override
    {
        if (GetCount())
            GetChild(0)->CalcSize(m_offerX, m_offerY);
        m_cx = cx;
        m_cy = cy;
    }
    int m_offerX, m_offerY;
};

// The catalogue helpers over a fixture that has a project database and a root (UiCoordTest or
// one of its kind).
template <class Base> class CatalogTestOf : public Base {
protected:
    // The portal on a data folder of its own, the user discovered.
    void StartCatalogPortal(const std::string& catalogue = std::string())
    {
        data = std::make_unique<vt::testing::TempDir>();
        namespace fs = std::filesystem;
        const fs::path shipped = vt::testing::SourceFile("portal/server/catalogue");
        fs::copy(shipped, data->path(), fs::copy_options::recursive);
        if (!catalogue.empty())
            std::ofstream(data->path() + "/catalogue.xml", std::ios::trunc) << catalogue;
        this->StartPortal({"--data", data->path()});
        this->ExpectProgress();
        CQrvResourceGuard guard(GetResourceModule());
        ASSERT_TRUE(WebQueGet()->UserDiscover());
    }
    // A picture file the portal serves under catalog_images/.
    void AddImage(const std::string& name, const std::string& bytes)
    {
        std::ofstream(data->path() + "/images/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Handles the user-interface thread's messages until done() holds (the guard of Guard.h at
    // most).
    static bool WaitUntil(const std::function<bool()>& done)
    {
        for (const auto until = vt::testing::GuardDeadline(); std::chrono::steady_clock::now() < until;) {
            PumpMessages();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // Handles messages until every request queued so far has been served and its result
    // delivered or dropped (vt::testing::QueueServed): a reply that should not come would have
    // come by then.
    static bool Settle()
    {
        PumpMessages(); // what the user interface posted may add a request
        return vt::testing::QueueServed();
    }

    COLORREF Pixel(int x, int y) { return GetWindowPixel(this->root->m_hWnd, x, y); }

    std::unique_ptr<vt::testing::TempDir> data;
};

using CatalogTest = CatalogTestOf<UiCoordTest>;

} // namespace vt::ui::test
