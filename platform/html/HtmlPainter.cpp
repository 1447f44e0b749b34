// HtmlPainter.cpp: litehtml drawn through GDI: fonts from LOGFONT (generic families mapped
// to the DejaVu faces), text, solid backgrounds and pictures, solid borders, list bullets;
// resources read with their caps, an http page kept away from files.
#include "platform/html/HtmlPainter.h"

#include "platform/html/HtmlUrl.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstdio>

namespace vt::html {

const char* const kMasterCss = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre { display: block; }
head, script, style, title, link, meta, noscript, iframe, object, embed, applet, input, select, textarea,
button { display: none; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
col { display: table-column; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
body { margin: 8px; color: black; background-color: white; font-family: sans-serif; font-size: 16px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4, h5, h6 { margin: 1.12em 0; font-weight: bold; }
p, blockquote, ul, ol, dl, pre { margin: 1em 0; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
b, strong { font-weight: bold; }
i, em, cite, var { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a:link { color: #0000cc; text-decoration: underline; cursor: pointer; }
a { color: #0000cc; }
hr { border: 1px inset; margin: 0.5em auto; }
img { display: inline-block; }
br { display: block; }
center { text-align: center; }
)css";

bool ReadFileCapped(const std::string& posix, size_t cap, std::string& out, std::string& error)
{
    FILE* f = std::fopen(posix.c_str(), "rb");
    if (!f) {
        error = "the file cannot be opened";
        return false;
    }
    out.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (out.size() + n > cap) {
            std::fclose(f);
            error = "the file is too large";
            out.clear();
            return false;
        }
        out.append(buffer, n);
    }
    std::fclose(f);
    return true;
}

HtmlPainter::~HtmlPainter()
{
    for (HFONT font : m_fonts)
        ::DeleteObject(font);
}

void HtmlPainter::ResetBuild()
{
    m_pending.clear();
    m_sheetDepth.clear();
    m_baseForBuild = m_baseUrl;
}

bool HtmlPainter::GetResource(const std::string& url, size_t cap, std::string& out)
{
    if (m_failed.count(url))
        return false;
    const UrlKind kind = ClassifyUrl(url);
    if (kind == UrlKind::File) {
        if (m_webPage || !MayLoad(m_baseUrl, url)) {
            // A web page never reaches a local file.
            m_failed.insert(url);
            if (m_log)
                m_log->push_back("refused " + MaskUrl(url));
            return false;
        }
        std::string path, error;
        if (!FilePathOf(url, path) || !ReadFileCapped(path, cap, out, error)) {
            m_failed.insert(url);
            return false;
        }
        return true;
    }
    if (kind == UrlKind::Http) {
        if (m_fetched) {
            auto it = m_fetched->find(url);
            if (it != m_fetched->end()) {
                if (it->second.size() > cap)
                    return false;
                out = it->second;
                return true;
            }
        }
        if (std::find(m_pending.begin(), m_pending.end(), url) == m_pending.end())
            m_pending.push_back(url);
        return false;
    }
    return false;
}

const CxImage* HtmlPainter::ImageOf(const std::string& url)
{
    auto it = m_images.find(url);
    if (it != m_images.end())
        return it->second.get();
    std::string bytes;
    if (!GetResource(url, kMaxImageBytes, bytes))
        return nullptr;
    auto image = std::make_unique<CxImage>();
    if (!image->Decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                       CXIMAGE_FORMAT_UNKNOWN)) {
        m_failed.insert(url);
        return nullptr;
    }
    return (m_images[url] = std::move(image)).get();
}

litehtml::uint_ptr HtmlPainter::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                            litehtml::font_style italic, unsigned int decoration,
                                            litehtml::font_metrics* fm)
{
    std::string face = faceName ? faceName : "";
    const size_t comma = face.find(',');
    if (comma != std::string::npos)
        face = face.substr(0, comma);
    while (!face.empty() && (face.front() == ' ' || face.front() == '"' || face.front() == '\''))
        face.erase(face.begin());
    while (!face.empty() && (face.back() == ' ' || face.back() == '"' || face.back() == '\''))
        face.pop_back();
    if (face == "monospace" || face == "Courier New" || face == "Courier")
        face = "DejaVu Sans Mono";
    else if (face == "serif" || face == "Times New Roman" || face == "Times")
        face = "DejaVu Serif";
    else if (face.empty() || face == "sans-serif")
        face = "DejaVu Sans";
    LOGFONT lf{};
    lf.lfHeight = -size;
    lf.lfWeight = weight;
    lf.lfItalic = italic == litehtml::fontStyleItalic ? 1 : 0;
    lf.lfUnderline = (decoration & litehtml::font_decoration_underline) ? 1 : 0;
    lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) ? 1 : 0;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    HFONT font = ::CreateFontIndirect(&lf);
    if (!font)
        return 0;
    m_fonts.push_back(font);
    if (fm && m_measureDC) {
        HGDIOBJ old = ::SelectObject(m_measureDC, font);
        TEXTMETRIC tm{};
        ::GetTextMetrics(m_measureDC, &tm);
        ::SelectObject(m_measureDC, old);
        fm->height = tm.tmHeight;
        fm->ascent = tm.tmAscent;
        fm->descent = tm.tmDescent;
        fm->x_height = tm.tmAscent / 2;
        fm->draw_spaces = lf.lfUnderline || lf.lfStrikeOut;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void HtmlPainter::delete_font(litehtml::uint_ptr hFont)
{
    HFONT font = reinterpret_cast<HFONT>(hFont);
    auto it = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (it != m_fonts.end()) {
        m_fonts.erase(it);
        ::DeleteObject(font);
    }
}

int HtmlPainter::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont)
{
    if (!m_measureDC || !text)
        return 0;
    HGDIOBJ old = ::SelectObject(m_measureDC, reinterpret_cast<HFONT>(hFont));
    SIZE size{};
    ::GetTextExtentPoint32(m_measureDC, text, static_cast<int>(std::char_traits<char>::length(text)), &size);
    ::SelectObject(m_measureDC, old);
    return size.cx;
}

void HtmlPainter::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                            litehtml::web_color color, const litehtml::position& pos)
{
    HDC dc = reinterpret_cast<HDC>(hdc);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(hFont));
    ::SetTextColor(dc, RGB(color.red, color.green, color.blue));
    ::SetBkMode(dc, TRANSPARENT);
    ::TextOut(dc, pos.x, pos.y, text, static_cast<int>(std::char_traits<char>::length(text)));
    ::SelectObject(dc, old);
}

int HtmlPainter::pt_to_px(int pt) const
{
    return pt * 96 / 72;
}

int HtmlPainter::get_default_font_size() const
{
    return 16;
}

const litehtml::tchar_t* HtmlPainter::get_default_font_name() const
{
    return "DejaVu Sans";
}

namespace {

void Fill(HDC dc, int x, int y, int cx, int cy, const litehtml::web_color& c)
{
    if (cx <= 0 || cy <= 0 || c.alpha == 0)
        return;
    RECT r = {x, y, x + cx, y + cy};
    HBRUSH brush = ::CreateSolidBrush(RGB(c.red, c.green, c.blue));
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

} // namespace

void HtmlPainter::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    const int s = marker.pos.height > 2 ? marker.pos.height / 2 : marker.pos.height;
    Fill(reinterpret_cast<HDC>(hdc), marker.pos.x + (marker.pos.width - s) / 2, marker.pos.y + (marker.pos.height - s) / 2,
         s, s, marker.color);
}

void HtmlPainter::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    ImageOf(ResolveUrl(baseurl && *baseurl ? baseurl : m_baseForBuild, src ? src : ""));
}

void HtmlPainter::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    const CxImage* image = ImageOf(ResolveUrl(baseurl && *baseurl ? baseurl : m_baseForBuild, src ? src : ""));
    sz.width = image ? static_cast<int>(image->GetWidth()) : 0;
    sz.height = image ? static_cast<int>(image->GetHeight()) : 0;
}

void HtmlPainter::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    HDC dc = reinterpret_cast<HDC>(hdc);
    Fill(dc, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height, bg.color);
    if (bg.image.empty())
        return;
    const CxImage* image = ImageOf(ResolveUrl(bg.baseurl.empty() ? m_baseForBuild : bg.baseurl, bg.image));
    if (image && bg.image_size.width > 0 && bg.image_size.height > 0)
        image->Draw(dc, bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
}

void HtmlPainter::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool)
{
    HDC dc = reinterpret_cast<HDC>(hdc);
    auto shown = [](const litehtml::border& e) {
        return e.width > 0 && e.style != litehtml::border_style_none && e.style != litehtml::border_style_hidden;
    };
    if (shown(b.top))
        Fill(dc, p.x, p.y, p.width, b.top.width, b.top.color);
    if (shown(b.bottom))
        Fill(dc, p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width, b.bottom.color);
    if (shown(b.left))
        Fill(dc, p.x, p.y, b.left.width, p.height, b.left.color);
    if (shown(b.right))
        Fill(dc, p.x + p.width - b.right.width, p.y, b.right.width, p.height, b.right.color);
}

void HtmlPainter::set_caption(const litehtml::tchar_t*) {}

void HtmlPainter::set_base_url(const litehtml::tchar_t* base_url)
{
    if (base_url && *base_url)
        m_baseForBuild = ResolveUrl(m_baseUrl, base_url);
}

// litehtml reads <link rel="stylesheet"> itself, through import_css.
void HtmlPainter::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void HtmlPainter::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    m_clicked = ResolveUrl(m_baseForBuild, url ? url : "");
}

void HtmlPainter::set_cursor(const litehtml::tchar_t*) {}

void HtmlPainter::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    for (char& c : text) {
        if (tt == litehtml::text_transform_uppercase && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (tt == litehtml::text_transform_lowercase && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void HtmlPainter::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    text.clear();
    const std::string base = baseurl.empty() ? m_baseForBuild : baseurl;
    // An @import gives the address as written: url(...) and quotes come off.
    std::string target = url;
    if (target.rfind("url(", 0) == 0 && !target.empty() && target.back() == ')')
        target = target.substr(4, target.size() - 5);
    while (!target.empty() && (target.front() == '"' || target.front() == '\'' || target.front() == ' '))
        target.erase(target.begin());
    while (!target.empty() && (target.back() == '"' || target.back() == '\'' || target.back() == ' '))
        target.pop_back();
    const std::string resolved = ResolveUrl(base, target);
    // The depth of a sheet is one more than that of the sheet importing it (the page: 0).
    auto parent = m_sheetDepth.find(base);
    const int depth = parent == m_sheetDepth.end() ? 1 : parent->second + 1;
    if (m_sheetDepth.count(resolved)) {
        if (m_log)
            m_log->push_back("refused " + MaskUrl(resolved) + ": imported twice");
        return;
    }
    if (depth > kMaxImportDepth) {
        if (m_log)
            m_log->push_back("refused " + MaskUrl(resolved) + ": imports nested too deep");
        return;
    }
    m_sheetDepth[resolved] = depth;
    std::string css;
    if (GetResource(resolved, kMaxSheetBytes, css)) {
        text = css;
        baseurl = resolved;
    }
}

void HtmlPainter::set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) {}

void HtmlPainter::del_clip() {}

void HtmlPainter::get_client_rect(litehtml::position& client) const
{
    client.x = 0;
    client.y = 0;
    client.width = m_width;
    client.height = m_height;
}

std::shared_ptr<litehtml::element> HtmlPainter::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                               const std::shared_ptr<litehtml::document>&)
{
    return nullptr;
}

void HtmlPainter::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = m_width;
    media.height = m_height;
    media.device_width = m_width;
    media.device_height = m_height;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void HtmlPainter::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture = "";
}

} // namespace vt::html
