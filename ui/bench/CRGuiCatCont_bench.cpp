// CRGuiCatCont_bench.cpp: the product view of a manufacturer with 1,000 products: SetMfg, the
// layout and the paint, then the 1,000 pictures arriving one by one, each followed by the
// relayout it posts and a paint; against one layout and paint of the same view whose pictures
// are all there before it is first laid out, in the same run. Cards keep their layout while
// neither their width nor their picture changes, so a picture costs one card's layout and the
// paint. Prints the medians and the ratio. A view that did not show every card or picture
// fails the benchmark.
#include "ui/CRGuiCatCont.h"
#include "ui/CRGuiCatProd.h"
#include "ui/CRGuiImgQrv.h"
#include "ui/CRGuiImgStore.h"

#include "portal/CQrvMem.h"
#include "portal/CQrvMemMfg.h"
#include "widgets/CRGuiRoot.h"

#include "platform/imagekit/CxImage.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCards = 1000;
constexpr int kWidth = 900, kHeight = 700;

// A 60 x 80 24-bit BMP in two colours.
std::string Bmp()
{
    const int w = 60, h = 80, stride = (w * 3 + 3) & ~3;
    std::string b(54 + stride * h, '\0');
    auto put32 = [&](size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<unsigned>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b[54 + y * stride + x * 3 + (x < w / 2 ? 0 : 2)] = static_cast<char>(200);
    return b;
}

std::vector<CxImage*> Pictures(const std::string& bytes)
{
    std::vector<CxImage*> out;
    for (int i = 0; i < kCards; ++i) {
        auto* image = new CxImage;
        image->Decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                      CXIMAGE_FORMAT_UNKNOWN);
        out.push_back(image);
    }
    return out;
}

// A manufacturer with one product group of 1,000 products (five values each) and three shared
// values. The products name no picture, so nothing is downloaded: the pictures are handed to
// the cards by the benchmark.
CQrvMemMfg* Manufacturer()
{
    auto* mfg = new CQrvMemMfg;
    mfg->name = "Doorworks";
    auto* pmdata = new CQrvMemCont(QRVMEM_PMDATA);
    mfg->AddChild(pmdata);
    auto* group = new CQrvMemPmGroup;
    pmdata->AddChild(group);
    auto* products = new CQrvMemCont(QRVMEM_PRODUCT);
    group->AddChild(products);
    auto* shared = new CQrvMemCont(QRVMEM_SHARED);
    group->AddChild(shared);
    auto value = [](const char* name, const std::string& text) {
        auto* v = new CQrvMemPropVal;
        v->name = name;
        v->desc = name;
        v->dispValue = text.c_str();
        return v;
    };
    for (int i = 0; i < kCards; ++i) {
        auto* p = new CQrvMemPmNode;
        p->model = ("F-" + std::to_string(100 + i)).c_str();
        for (const char* name : {"Width", "Height", "Material", "Colour", "Fire rating"})
            p->AddChild(value(name, std::string(name) + " of model " + std::to_string(i)));
        products->AddChild(p);
    }
    shared->AddChild(value("Finish", "Primed"));
    shared->AddChild(value("Hardware", "Lever set, three hinges"));
    shared->AddChild(value("Warranty", "Ten years"));
    return mfg;
}

struct Env {
    HINSTANCE module = nullptr;
    CWnd host;
    CRGuiRoot* root = nullptr;
    std::string bmp = Bmp();
    bool ok = false;
    Env()
    {
        module = ::LoadResourceModule(VT_UI_RESOURCES);
        if (!module)
            return;
        AfxSetResourceHandle(module);
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = "VtCatContBench";
        ::RegisterClass(&wc);
        host.CreateEx(0, "VtCatContBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
        root = new CRGuiRoot;
        RECT r = {0, 0, kWidth, kHeight};
        root->Create(&host, r, 100);
        ok = root->m_hWnd != nullptr;
    }
    ~Env()
    {
        delete root;
        if (host.m_hWnd)
            host.DestroyWindow();
        CRGuiImgStore::Release();
    }
};

Env& TheEnv()
{
    static Env env;
    return env;
}

std::vector<double> g_arrive, g_base;

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

bool AllPictures(CRGuiCatCont* view)
{
    if (view->CardCount() != kCards)
        return false;
    for (int i = 0; i < kCards; ++i)
        if (!view->CardGet(i)->PictureGet()->ImageGet() || view->CardGet(i)->PictureGet()->m_cx != 60)
            return false;
    return true;
}

void PicturesArriving(benchmark::State& state)
{
    Env& env = TheEnv();
    if (!env.ok) {
        state.SkipWithError("the window was not made");
        return;
    }
    for (auto _ : state) {
        std::vector<CxImage*> pictures = Pictures(env.bmp);
        auto* view = new CRGuiCatCont(nullptr);
        env.root->Add(view);
        const auto a = std::chrono::steady_clock::now();
        view->SetMfg(Manufacturer(), "N-DOORS");
        env.root->RecalcLayout();
        env.root->Invalidate();
        vt::win32::test::PumpMessages();
        for (int i = 0; i < kCards; ++i) {
            view->CardGet(i)->PictureGet()->OnImageLoaded(pictures[i]);
            vt::win32::test::PumpMessages(); // the posted relayout, then the paint
        }
        const auto b = std::chrono::steady_clock::now();
        const bool arrived = AllPictures(view);
        env.root->RemoveAll();
        if (!arrived) {
            state.SkipWithError("the view did not show every card with its picture");
            return;
        }

        // The baseline: the same view with every picture there before its first layout.
        std::vector<CxImage*> present = Pictures(env.bmp);
        auto* full = new CRGuiCatCont(nullptr);
        full->SetMfg(Manufacturer(), "N-DOORS");
        for (int i = 0; i < kCards; ++i)
            full->CardGet(i)->PictureGet()->OnImageLoaded(present[i]);
        const auto c = std::chrono::steady_clock::now();
        env.root->Add(full);
        env.root->RecalcLayout();
        env.root->Invalidate();
        vt::win32::test::PumpMessages();
        const auto d = std::chrono::steady_clock::now();
        const bool shown = AllPictures(full);
        env.root->RemoveAll();
        if (!shown) {
            state.SkipWithError("the baseline view did not show every card with its picture");
            return;
        }
        state.counters["arrive_ms"] = Ms(a, b);
        state.counters["base_ms"] = Ms(c, d);
        g_arrive.push_back(Ms(a, b));
        g_base.push_back(Ms(c, d));
    }
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void PicturesArrivingRatio(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const double arrive = Median(g_arrive), base = Median(g_base);
    if (arrive <= 0 || base <= 0) {
        state.SkipWithError("no successful round to compare");
        return;
    }
    std::printf("\nproduct view of %d cards: SetMfg, layout and paint, then %d pictures each with its relayout and "
                "paint %.2f ms; one layout and paint with every picture present %.2f ms (medians of %zu); ratio %.1f\n",
                kCards, kCards, arrive, base, g_arrive.size(), arrive / base);
    state.counters["ratio"] = arrive / base;
}

BENCHMARK(PicturesArriving)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PicturesArrivingRatio)->Iterations(1);

} // namespace
