// font.cpp: fonts from LOGFONT on pango, with a fontconfig configuration of our own that
// holds only the DejaVu faces of the system's font package and maps the faces the system
// names onto them; text metrics, measuring and drawing one line.
#include "platform/win32/gdi_impl.h"
#include "platform/win32/sysparams.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vt::win32::detail {

struct FontData {
    PangoFontDescription* desc = nullptr;
    bool underline = false;
    bool strikeOut = false;
    bool metricsDone = false;
    TextMetrics metrics{};
};

namespace {

// The faces the system asks for resolve to DejaVu; anything else falls back to DejaVu Sans.
const char kFontConfig[] = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern"><test name="family"><string>Tahoma</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>Arial</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>MS Sans Serif</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>Microsoft Sans Serif</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>MS Shell Dlg</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>MS Shell Dlg 2</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>System</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>Courier New</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans Mono</string></edit></match>
  <match target="pattern"><test name="family"><string>Times New Roman</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit></match>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
</fontconfig>
)";

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
};

struct Fonts {
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
};

std::recursive_mutex g_fontLock;
Fonts* g_fonts = nullptr;

// At process end the font machinery is taken down again: our context, font map and
// configuration, then what fontconfig keeps for the whole process (cairo's caches stay: it
// refuses to drop them while a font of another object is alive). Fontconfig keeps
// much of its data behind offsets instead of pointers, so a leak checker would otherwise
// report all of it as lost. A use after this (a static destructor drawing text) builds it
// again.
void FontsRelease()
{
    std::lock_guard<std::recursive_mutex> lock(g_fontLock);
    if (!g_fonts)
        return;
    g_object_unref(g_fonts->context);
    g_object_unref(g_fonts->map);
    // The font map's worker may still hold the configuration: the faces we added go in any case.
    FcConfigAppFontClear(g_fonts->config);
    FcConfigDestroy(g_fonts->config);
    delete g_fonts;
    g_fonts = nullptr;
    FcFini();
}

Fonts& Get()
{
    std::lock_guard<std::recursive_mutex> lock(g_fontLock);
    if (!g_fonts) {
        static const bool releaseAtExit = std::atexit(FontsRelease) == 0;
        (void)releaseAtExit;
        Fonts f;
        f.config = FcConfigCreate();
        FcConfigParseAndLoadFromMemory(f.config, reinterpret_cast<const FcChar8*>(kFontConfig), FcTrue);
        for (const char* file : kFontFiles)
            FcConfigAppFontAddFile(f.config, reinterpret_cast<const FcChar8*>(file));
        f.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(f.map), f.config);
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(f.map), 96.0);
        f.context = pango_font_map_create_context(f.map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(f.context, options);
        cairo_font_options_destroy(options);
        pango_context_set_language(f.context, pango_language_from_string("en"));
        g_fonts = new Fonts(f);
    }
    return *g_fonts;
}

PangoFontDescription* Describe(const LOGFONT& lf, int emPixels)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, lf.lfFaceName[0] ? lf.lfFaceName : "MS Shell Dlg");
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, static_cast<double>(std::max(emPixels, 1)) * PANGO_SCALE);
    return d;
}

// Ascent + descent per pixel of em size, for lfHeight given as a cell height.
double CellRatio(const LOGFONT& lf)
{
    PangoFontDescription* d = Describe(lf, 1000);
    PangoFontMetrics* m = pango_context_get_metrics(Get().context, d, nullptr);
    double ratio = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / (1000.0 * PANGO_SCALE);
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    return ratio > 0 ? ratio : 1.0;
}

FontData* Data(HFONT font)
{
    HFONT__* f = AsFont(font);
    if (!f)
        f = AsFont(DefaultDcFont());
    if (!f->data) {
        auto* d = new FontData;
        const LOGFONT& lf = f->lf;
        int em;
        if (lf.lfHeight < 0)
            em = -lf.lfHeight;
        else if (lf.lfHeight > 0)
            em = static_cast<int>(std::lround(lf.lfHeight / CellRatio(lf)));
        else
            em = MulDiv(8, vt::win32::ScreenDpi(), 72);
        d->desc = Describe(lf, em);
        d->underline = lf.lfUnderline != 0;
        d->strikeOut = lf.lfStrikeOut != 0;
        f->data = d;
    }
    return f->data;
}

PangoLayout* Layout(FontData* d, const std::string& utf8)
{
    PangoLayout* layout = pango_layout_new(Get().context);
    pango_layout_set_font_description(layout, d->desc);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    if (d->underline || d->strikeOut) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (d->underline)
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (d->strikeOut)
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    return layout;
}

} // namespace

void FreeFontData(FontData* data)
{
    if (!data)
        return;
    std::lock_guard<std::recursive_mutex> lock(g_fontLock);
    pango_font_description_free(data->desc);
    delete data;
}

TextMetrics FontMetrics(HFONT font)
{
    std::lock_guard<std::recursive_mutex> lock(g_fontLock);
    FontData* d = Data(font);
    if (!d->metricsDone) {
        PangoFontMetrics* m = pango_context_get_metrics(Get().context, d->desc, nullptr);
        TextMetrics tm;
        tm.ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
        tm.descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
        tm.height = tm.ascent + tm.descent;
        int em = static_cast<int>(pango_font_description_get_size(d->desc) / PANGO_SCALE);
        tm.internalLeading = std::max(tm.height - em, 0);
        tm.aveCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
        pango_font_metrics_unref(m);
        tm.maxCharWidth = std::max(TextWidth(font, "W"), tm.aveCharWidth);
        d->metrics = tm;
        d->metricsDone = true;
    }
    return d->metrics;
}

int TextWidth(HFONT font, const std::string& utf8)
{
    if (utf8.empty())
        return 0;
    std::lock_guard<std::recursive_mutex> lock(g_fontLock);
    PangoLayout* layout = Layout(Data(font), utf8);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

void DrawTextLine(Target& t, HFONT font, int x, int y, const std::string& utf8, COLORREF color, const RECT* clipRect)
{
    if (utf8.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(g_fontLock);
    Region clip = t.clip;
    if (clipRect)
        clip.intersect(*clipRect);
    if (clip.empty())
        return;
    FontData* d = Data(font);
    TextMetrics tm = FontMetrics(font);
    PangoLayout* layout = Layout(d, utf8);
    int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
    t.surface->markDirty();
    cairo_t* cr = cairo_create(t.surface->cairo());
    for (const RECT& r : clip.rects())
        cairo_rectangle(cr, t.origin.x + r.left, t.origin.y + r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
    if (t.mono) {
        uint32_t v = PixelFromColor(color);
        unsigned lum = ((v >> 16) & 0xFF) * 30 + ((v >> 8) & 0xFF) * 59 + (v & 0xFF) * 11;
        double c = lum >= 12750 ? 1.0 : 0.0;
        cairo_set_source_rgb(cr, c, c, c);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    } else {
        cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    }
    cairo_move_to(cr, t.origin.x + x, t.origin.y + y + tm.ascent - baseline);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    g_object_unref(layout);
    t.surface->flush();
}

std::string ToUtf8(const char* text, size_t length)
{
    // Well-formed UTF-8 only, as the text layout demands (it warns and may draw garbage
    // otherwise): no overlong forms, no surrogates, nothing past U+10FFFF. Each byte that does
    // not start a well-formed sequence is read as Latin-1; a NUL, which the layout cannot
    // hold, is drawn as U+FFFD.
    std::string out;
    out.reserve(length);
    auto byte = [&](size_t k) { return k < length ? static_cast<unsigned char>(text[k]) : 0u; };
    auto cont = [&](size_t k) { return k < length && (byte(k) & 0xC0) == 0x80; };
    size_t i = 0;
    while (i < length) {
        const unsigned c = byte(i);
        size_t n = 0;
        if (c >= 0x01 && c < 0x80) {
            n = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = cont(i + 1) ? 2 : 0;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // The second byte's range keeps out overlong forms (E0) and surrogates (ED).
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            n = i + 1 < length && byte(i + 1) >= lo && byte(i + 1) <= hi && cont(i + 2) ? 3 : 0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // Overlong forms (F0) and code points past U+10FFFF (F4) are kept out the same way.
            const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
            n = i + 1 < length && byte(i + 1) >= lo && byte(i + 1) <= hi && cont(i + 2) && cont(i + 3) ? 4 : 0;
        }
        if (n > 0) {
            out.append(text + i, n);
        } else if (c == 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        i += n > 0 ? n : 1;
    }
    return out;
}

} // namespace vt::win32::detail

namespace vt::win32 {

std::string ResolvedFontFace(const std::string& face)
{
    using namespace detail;
    std::lock_guard<std::recursive_mutex> lock(g_fontLock);
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    PangoFontDescription* d = Describe(lf, 12);
    PangoFont* font = pango_font_map_load_font(Get().map, Get().context, d);
    std::string result;
    if (font) {
        PangoFontDescription* got = pango_font_describe(font);
        result = pango_font_description_get_family(got);
        pango_font_description_free(got);
        g_object_unref(font);
    }
    pango_font_description_free(d);
    return result;
}

} // namespace vt::win32
