// HtmlPainter.cpp: litehtml drawn through GDI: fonts from LOGFONT (generic families mapped
// to the DejaVu faces), text and its selection, backgrounds with rounded corners and repeated
// pictures, borders of every style, clips of overflowing boxes, list bullets; resources read
// with their caps, an http page kept away from files.
#include "platform/html/HtmlPainter.h"

#include "platform/html/HtmlShapes.h"
#include "platform/html/HtmlUrl.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstdio>

namespace vt::html {

// Serves as litehtml's container: it answers for fonts, text widths, pictures and style sheets
// while a document is built, and paints through GDI when it is drawn. GetResource never waits: an
// http address not yet fetched goes into m_pending, and the caller fetches it and builds the
// document again, each build starting with ResetBuild. Drawing has two modes: with m_recording
// set, text is only collected as runs for the selection and nothing is painted. Boxes, clips and
// borders with round corners all take the extent of each pixel row from RowInside.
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

// Reads a file of at most `cap` bytes; one of exactly `cap` still passes. The size is tested
// before the append, so with a cap of 100000 the second full block of 65536 is refused and `out`
// comes back empty.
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

// Deletes the fonts that litehtml has not given back through delete_font.
HtmlPainter::~HtmlPainter()
{
    for (HFONT font : m_fonts)
        ::DeleteObject(font);
}

// To be called before each build, after m_baseUrl is set. Without emptying m_sheetDepth, the
// sheets of a rebuild would be refused as imported twice. Decoded pictures and failed addresses
// are kept, so a rebuild neither decodes nor requests them again.
void HtmlPainter::ResetBuild()
{
    m_tiles.clear();
    m_pending.clear();
    m_sheetDepth.clear();
    m_baseForBuild = m_baseUrl;
}

// Returns true only with the bytes in `out`. False can mean failed, refused, too large or not
// fetched yet; in the last case the address is noted in m_pending.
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
                // Worker and view accept anything up to the picture limit, so a style sheet meets
                // its smaller limit here. The address stays in m_fetched and is therefore not
                // requested again.
                if (it->second.size() > cap)
                    return false;
                out = it->second;
                return true;
            }
        }
        // Several elements can name one address; it is asked for once per round.
        if (std::find(m_pending.begin(), m_pending.end(), url) == m_pending.end())
            m_pending.push_back(url);
        return false;
    }
    return false;
}

// Decodes a picture at first use and keeps it in m_images, which owns it. A null result can be
// temporary, while the bytes are still to be fetched, so it is not cached here.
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
        // Bytes that cannot be decoded will not improve, so the address counts as failed and is
        // not decoded again at each request.
        m_failed.insert(url);
        return nullptr;
    }
    return (m_images[url] = std::move(image)).get();
}

litehtml::uint_ptr HtmlPainter::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                            litehtml::font_style italic, unsigned int decoration,
                                            litehtml::font_metrics* fm)
{
    // Only the first family of the list is used, without its quotes and blanks: from "Courier
    // New", monospace comes Courier New, which becomes DejaVu Sans Mono. Names are compared with
    // upper and lower case as written.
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
    // A negative height asks GDI for the character height, which is what a CSS font size means; a
    // positive one would be the cell height including internal leading.
    lf.lfHeight = -size;
    lf.lfWeight = weight;
    lf.lfItalic = italic == litehtml::fontStyleItalic ? 1 : 0;
    lf.lfUnderline = (decoration & litehtml::font_decoration_underline) ? 1 : 0;
    lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) ? 1 : 0;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    HFONT font = ::CreateFontIndirect(&lf);
    if (!font)
        return 0;
    // The list owns the font from here on, until delete_font or the destructor removes it.
    m_fonts.push_back(font);
    if (fm && m_measureDC) {
        HGDIOBJ old = ::SelectObject(m_measureDC, font);
        TEXTMETRIC tm{};
        ::GetTextMetrics(m_measureDC, &tm);
        ::SelectObject(m_measureDC, old);
        fm->height = tm.tmHeight;
        fm->ascent = tm.tmAscent;
        fm->descent = tm.tmDescent;
        // TEXTMETRIC has no x-height, so half the ascent stands in for it.
        fm->x_height = tm.tmAscent / 2;
        // litehtml skips drawing blanks unless told otherwise; with a line under or through the
        // text, they are needed to keep the line unbroken between words.
        fm->draw_spaces = lf.lfUnderline || lf.lfStrikeOut;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void HtmlPainter::delete_font(litehtml::uint_ptr hFont)
{
    HFONT font = reinterpret_cast<HFONT>(hFont);
    // Deletes only fonts still in the list, so no handle is deleted twice, here or by the
    // destructor.
    auto it = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (it != m_fonts.end()) {
        m_fonts.erase(it);
        ::DeleteObject(font);
    }
}

// Layout widths come from the measuring DC rather than the screen DC, so text can be laid out
// outside a paint.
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

// Width of the first `bytes` bytes of a run, measured the same way as text_width so that highlight
// edges agree with the layout. A count past the end is cut to the run's length.
int HtmlPainter::MeasureRun(const TextRun& run, size_t bytes) const
{
    if (!m_measureDC || bytes == 0)
        return 0;
    HGDIOBJ old = ::SelectObject(m_measureDC, run.font);
    SIZE size{};
    ::GetTextExtentPoint32(m_measureDC, run.text.c_str(), static_cast<int>(std::min(bytes, run.text.size())), &size);
    ::SelectObject(m_measureDC, old);
    return size.cx;
}

void HtmlPainter::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                            litehtml::web_color color, const litehtml::position& pos)
{
    if (!text || !*text)
        return;
    // While recording there is no DC to draw on. The run keeps a copy of the text but only the
    // handle of the font, so it is valid no longer than the document that owns the font.
    if (m_recording) {
        if (m_selection) {
            TextRun run;
            run.text = text;
            run.font = reinterpret_cast<HFONT>(hFont);
            run.x = pos.x;
            run.y = pos.y;
            run.width = MeasureRun(run, run.text.size());
            run.height = pos.height;
            m_selection->AddRun(std::move(run));
        }
        return;
    }
    HDC dc = reinterpret_cast<HDC>(hdc);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(hFont));
    ::SetTextColor(dc, RGB(color.red, color.green, color.blue));
    ::SetBkMode(dc, TRANSPARENT);
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    ::TextOut(dc, pos.x, pos.y, text, length);
    // The selected part again, white on the highlight.
    size_t from, to;
    // Runs were recorded at scroll 0, in page coordinates, while pos is a client position, so the
    // scroll is added to find the run being drawn.
    const int index = m_selection ? m_selection->RunAt(pos.x, pos.y + m_scroll) : -1;
    if (index >= 0 && m_selection->SelectedPart(index, &from, &to)) {
        const TextRun& run = m_selection->Runs()[static_cast<size_t>(index)];
        // For "hello" with from 1 and to 3, the highlight starts after the width of "h" and ends
        // after the width of "hel"; then only "el" is drawn again.
        const int x0 = pos.x + MeasureRun(run, from), x1 = pos.x + MeasureRun(run, to);
        const int height = pos.height > 0 ? pos.height : run.height;
        int right = x1;
        // Selected on into the next word of the line: the space between is highlighted too.
        size_t nextFrom, nextTo;
        const std::vector<TextRun>& runs = m_selection->Runs();
        if (to == run.text.size() && static_cast<size_t>(index) + 1 < runs.size() &&
            m_selection->SelectedPart(index + 1, &nextFrom, &nextTo) && nextFrom == 0) {
            const TextRun& next = runs[static_cast<size_t>(index) + 1];
            // The next run must be on the same line, its top above the middle of this one, and
            // must start to the right of its end. With this run at x 10, 30 wide, and the next at
            // 44, the highlight is 34 wide and covers the gap of 4.
            if (next.y < run.y + run.height / 2 && next.x > run.x + run.width)
                right = pos.x + (next.x - run.x);
        }
        RECT r = {x0, pos.y, right, pos.y + height};
        HBRUSH brush = ::CreateSolidBrush(kSelectionBack);
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
        ::SetTextColor(dc, RGB(255, 255, 255));
        ::TextOut(dc, x0, pos.y, text + from, static_cast<int>(to - from));
    }
    ::SelectObject(dc, old);
}

// Points at 96 dpi, rounded down: 12 gives 16 and 10 gives 13. The resolution in
// get_media_features is the same 96.
int HtmlPainter::pt_to_px(int pt) const
{
    return pt * 96 / 72;
}

int HtmlPainter::get_default_font_size() const
{
    // Matches the font size of body in kMasterCss.
    return 16;
}

const litehtml::tchar_t* HtmlPainter::get_default_font_name() const
{
    return "DejaVu Sans";
}

namespace {

void FillColour(HDC dc, int x, int y, int cx, int cy, COLORREF c)
{
    if (cx <= 0 || cy <= 0)
        return;
    RECT r = {x, y, x + cx, y + cy};
    HBRUSH brush = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// Alpha 0 paints nothing; any other value paints the solid colour, as a GDI brush has no
// transparency.
void Fill(HDC dc, int x, int y, int cx, int cy, const litehtml::web_color& c)
{
    if (c.alpha != 0)
        FillColour(dc, x, y, cx, cy, RGB(c.red, c.green, c.blue));
}

bool Round(const litehtml::border_radiuses& r)
{
    return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_right_x > 0 || r.bottom_left_x > 0;
}

// Fills the box with rounded corners, row by row (rows alike go as one rectangle).
void FillRounded(HDC dc, const litehtml::position& box, const litehtml::border_radiuses& r, const litehtml::web_color& c)
{
    if (c.alpha == 0)
        return;
    if (!Round(r)) {
        Fill(dc, box.x, box.y, box.width, box.height, c);
        return;
    }
    int runTop = box.y, runLeft = 0, runRight = 0;
    // Runs one row past the box, so that the last group of rows is flushed too. For rows 10 to 13
    // with the extents 12-18, 10-20, 10-20 and 12-18, three rectangles are filled: row 10, rows
    // 11-12 and row 13.
    for (int y = box.y; y <= box.y + box.height; ++y) {
        int left = 0, right = 0;
        const bool inside = y < box.y + box.height && RowInside(box, r, y, &left, &right);
        if (inside && y > runTop && left == runLeft && right == runRight)
            continue;
        if (y > runTop && runRight > runLeft)
            Fill(dc, runLeft, runTop, runRight - runLeft, y - runTop, c);
        runTop = y;
        runLeft = inside ? left : 0;
        runRight = inside ? right : 0;
    }
}

// Narrows the DC's clip to the box with rounded corners (the parts of the corner rows
// outside the curve are cut away).
void ClipRounded(HDC dc, const litehtml::position& box, const litehtml::border_radiuses& r, BOOL clipX, BOOL clipY)
{
    // An axis that is not clipped gets limits far outside the window, so the intersection leaves
    // it as it was.
    const int big = 1 << 28;
    ::IntersectClipRect(dc, clipX ? box.x : -big, clipY ? box.y : -big, clipX ? box.x + box.width : big,
                        clipY ? box.y + box.height : big);
    // Corners are cut only when both axes are clipped; with one axis open there is no corner to
    // round.
    if (!clipX || !clipY || !Round(r))
        return;
    for (int y = box.y; y < box.y + box.height; ++y) {
        int left = 0, right = 0;
        // A row wholly outside the shape is taken out across the full box width; other rows lose
        // only the parts left and right of the curve.
        if (!RowInside(box, r, y, &left, &right)) {
            ::ExcludeClipRect(dc, box.x, y, box.x + box.width, y + 1);
            continue;
        }
        if (left > box.x)
            ::ExcludeClipRect(dc, box.x, y, left, y + 1);
        if (right < box.x + box.width)
            ::ExcludeClipRect(dc, right, y, box.x + box.width, y + 1);
    }
}

} // namespace

void HtmlPainter::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    if (m_recording)
        return;
    // The bullet is a square of half the marker's height, centred in it: a marker of 8 by 8 at 20,
    // 100 gives a square of 4 at 22, 102.
    const int s = marker.pos.height > 2 ? marker.pos.height / 2 : marker.pos.height;
    Fill(reinterpret_cast<HDC>(hdc), marker.pos.x + (marker.pos.width - s) / 2, marker.pos.y + (marker.pos.height - s) / 2,
         s, s, marker.color);
}

void HtmlPainter::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    // The picture itself is not needed yet. The call has it decoded, or noted in m_pending, while
    // the document is being built. An address inside a style sheet is relative to that sheet,
    // given as baseurl.
    ImageOf(ResolveUrl(baseurl && *baseurl ? baseurl : m_baseForBuild, src ? src : ""));
}

void HtmlPainter::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    // A picture that is still to come has size 0 by 0; the rebuild after its round lays the page
    // out with the real size.
    const CxImage* image = ImageOf(ResolveUrl(baseurl && *baseurl ? baseurl : m_baseForBuild, src ? src : ""));
    sz.width = image ? static_cast<int>(image->GetWidth()) : 0;
    sz.height = image ? static_cast<int>(image->GetHeight()) : 0;
}

// Gives the picture scaled to its painted size. A small repeating picture is copied several times
// into one tile, so that a large area needs fewer blits. The caller must pass sizes above 0, since
// the next two lines divide by them.
const HtmlPainter::Tile* HtmlPainter::TileOf(const std::string& url, const CxImage& image, int width, int height,
                                             BOOL repeatX, BOOL repeatY)
{
    // Rounds up to as many copies as reach 64 pixels: a width of 10 takes (64 + 9) / 10 = 7
    // copies, a tile 70 wide; from 64 on one copy is enough.
    const int kx = repeatX && width < 64 ? (64 + width - 1) / width : 1;
    const int ky = repeatY && height < 64 ? (64 + height - 1) / height : 1;
    // One picture can be painted at several sizes and repeats, so these are part of the key.
    const std::string key = url + "|" + std::to_string(width) + "x" + std::to_string(height) + "|" +
                            std::to_string(kx) + "x" + std::to_string(ky);
    auto it = m_tiles.find(key);
    if (it != m_tiles.end())
        return &it->second;
    // Counted in long long so that large sizes do not overflow before the limit of 32 * 2^20
    // pixels is tested.
    const long long pixels = static_cast<long long>(width) * kx * height * ky;
    if (width <= 0 || height <= 0 || pixels > (32LL << 20))
        return nullptr;
    Tile& t = m_tiles[key];
    t.width = width * kx;
    t.height = height * ky;
    t.pixels.resize(static_cast<size_t>(pixels));
    const long iw = static_cast<long>(image.GetWidth()), ih = static_cast<long>(image.GetHeight());
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            t.pixels[static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)] =
                image.GetPixelArgb(static_cast<long>(x % width) * iw / width, static_cast<long>(y % height) * ih / height);
    return &t;
}

void HtmlPainter::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    if (m_recording)
        return;
    HDC dc = reinterpret_cast<HDC>(hdc);
    const litehtml::position box = ClampBox(bg.clip_box);
    const litehtml::position border = ClampBox(bg.border_box);
    // The radii belong to the border box; a background clipped to an inner box follows the
    // inner curve.
    litehtml::borders inset;
    // How far the clip box lies inside the border box on each side, never below 0. A box that
    // starts 3 pixels further right gives a left inset of 3, by which InnerRadii adapts the
    // corners.
    inset.left.width = std::max(box.x - border.x, 0);
    inset.top.width = std::max(box.y - border.y, 0);
    inset.right.width = std::max(border.x + border.width - (box.x + box.width), 0);
    inset.bottom.width = std::max(border.y + border.height - (box.y + box.height), 0);
    const litehtml::border_radiuses radii =
        InnerRadii(FitRadii(ClampRadii(bg.border_radius), border.width, border.height), inset);
    // The colour goes down first: it shows through transparent parts of the picture, and stands
    // alone while the picture is not available.
    FillRounded(dc, box, radii, bg.color);
    if (bg.image.empty() || box.width <= 0 || box.height <= 0)
        return;
    const std::string url = ResolveUrl(bg.baseurl.empty() ? m_baseForBuild : bg.baseurl, bg.image);
    const CxImage* image = ImageOf(url);
    const int w = bg.image_size.width, h = bg.image_size.height;
    if (!image || w <= 0 || h <= 0)
        return;
    const BOOL repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const BOOL repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    const Tile* tile = TileOf(url, *image, w, h, repeatX, repeatY);
    if (!tile)
        return;
    ::SaveDC(dc);
    ClipRounded(dc, box, radii, TRUE, TRUE);
    // Taken after ClipRounded, so the visible area is already limited to the box, and only tiles
    // that can show are drawn.
    RECT visible{};
    ::GetClipBox(dc, &visible);
    // Tiles on the grid of the placed picture that meet what is visible of the box.
    const int px = ClampLength(bg.position_x), py = ClampLength(bg.position_y);
    const int x0 = repeatX ? FirstTile(px, tile->width, visible.left) : px;
    const int y0 = repeatY ? FirstTile(py, tile->height, visible.top) : py;
    // Without repetition the end is one past the start, so the loop runs exactly once on that
    // axis.
    const int x1 = repeatX ? visible.right : px + 1;
    const int y1 = repeatY ? visible.bottom : py + 1;
    for (int y = y0; y < y1; y += tile->height)
        for (int x = x0; x < x1; x += tile->width)
            vt::win32::StretchPremultipliedPixels(dc, x, y, tile->width, tile->height, tile->pixels.data(), tile->width,
                                                  tile->height, tile->width);
    ::RestoreDC(dc, -1);
}

void HtmlPainter::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& given, const litehtml::position& box, bool)
{
    const litehtml::position p = ClampBox(box);
    if (m_recording || p.width <= 0 || p.height <= 0)
        return;
    HDC dc = reinterpret_cast<HDC>(hdc);
    litehtml::borders b = ClampBorders(given);
    b.radius = FitRadii(b.radius, p.width, p.height);
    const litehtml::position inner = InnerBox(p, b);
    const litehtml::border_radiuses innerRadii = InnerRadii(b.radius, b);
    RECT visible{};
    ::GetClipBox(dc, &visible);
    // Only visible rows are walked, so a border around a very tall box costs no more than the
    // window's height.
    const int top = std::max(p.y, static_cast<int>(visible.top));
    const int bottom = std::min(p.y + p.height, static_cast<int>(visible.bottom));
    // Indexed by the value of Side below, so the order here has to follow that enum.
    const litehtml::border* edges[] = {&b.top, &b.right, &b.bottom, &b.left};
    // Row by row: the ring between the outer and the inner curve, pixel runs of one colour
    // each filled at once.
    for (int y = top; y < bottom; ++y) {
        int outL, outR;
        if (!RowInside(p, b.radius, y, &outL, &outR))
            continue;
        // Where the inner box misses the row, as in the top and bottom edge, the first part spans
        // the whole row and the second is empty. Otherwise, with 0 to 100 outside and 5 to 95
        // inside, the parts are 0-5 and 95-100.
        int inL = outR, inR = outR;
        if (!RowInside(inner, innerRadii, y, &inL, &inR))
            inL = inR = outR;
        const int parts[2][2] = {{outL, std::min(inL, outR)}, {std::max(inR, outL), outR}};
        for (const auto& part : parts) {
            const int from = std::max(part[0], static_cast<int>(visible.left));
            const int to = std::min(part[1], static_cast<int>(visible.right));
            int runStart = from;
            COLORREF runColour = 0;
            bool runPainted = false;
            // Goes one step past the end; at x == to nothing is painted, which flushes the last
            // run of equal pixels.
            for (int x = from; x <= to; ++x) {
                COLORREF c = 0;
                bool painted = false;
                if (x < to) {
                    const Side side = SideOf(p, b, x, y);
                    const litehtml::border& e = *edges[static_cast<int>(side)];
                    const bool horizontal = side == Side::Top || side == Side::Bottom;
                    // Measured from the box and not from the visible area, so a pattern along the
                    // edge stays in place when the page is scrolled. `across` counts inwards from
                    // the outer edge, where it is 0.
                    const int along = horizontal ? x - p.x : y - p.y;
                    const int across = side == Side::Top      ? y - p.y
                                       : side == Side::Bottom ? p.y + p.height - 1 - y
                                       : side == Side::Left   ? x - p.x
                                                              : p.x + p.width - 1 - x;
                    painted = BorderPixel(e, side, along, across, &c);
                }
                if (x < to && painted == runPainted && (!painted || c == runColour))
                    continue;
                if (runPainted)
                    FillColour(dc, runStart, y, x - runStart, 1, runColour);
                runStart = x;
                runPainted = painted;
                runColour = c;
            }
        }
    }
}

void HtmlPainter::set_caption(const litehtml::tchar_t*) {}

void HtmlPainter::set_base_url(const litehtml::tchar_t* base_url)
{
    // A base address may itself be relative, so it is resolved against the page's address. An
    // empty one leaves the base as it is.
    if (base_url && *base_url)
        m_baseForBuild = ResolveUrl(m_baseUrl, base_url);
}

// litehtml reads <link rel="stylesheet"> itself, through import_css.
void HtmlPainter::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void HtmlPainter::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    // Only notes the address, already made absolute; the view picks it up after litehtml has
    // returned from the mouse event.
    m_clicked = ResolveUrl(m_baseForBuild, url ? url : "");
}

void HtmlPainter::set_cursor(const litehtml::tchar_t*) {}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters stay intact. Other
// transforms leave the text as it is.
void HtmlPainter::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    for (char& c : text) {
        if (tt == litehtml::text_transform_uppercase && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (tt == litehtml::text_transform_lowercase && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

// Hands litehtml the text of a style sheet. The text stays empty when the sheet is refused, failed
// or not fetched yet; in the last case it comes with a later build.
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
    // This also ends circles: when sheet A imports B and B imports A, the second request for A is
    // refused.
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
    // Noted before the bytes are known, so a sheet that is still pending also counts as imported
    // in this build.
    m_sheetDepth[resolved] = depth;
    std::string css;
    if (GetResource(resolved, kMaxSheetBytes, css)) {
        text = css;
        // Sheets imported by this one arrive with its address as their base, which resolves their
        // names and lets m_sheetDepth find the parent's depth.
        baseurl = resolved;
    }
}

// litehtml passes no DC for clips, so m_drawDC is used, which the view sets only during a paint.
void HtmlPainter::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                           bool valid_y)
{
    const BOOL saved = m_drawDC && !m_recording;
    // An entry is pushed even when nothing is saved, so each del_clip finds the entry of its own
    // set_clip and restores the DC only if that one saved it.
    m_clips.push_back(saved);
    if (!saved)
        return;
    ::SaveDC(m_drawDC);
    const litehtml::position box = ClampBox(pos);
    ClipRounded(m_drawDC, box, FitRadii(ClampRadii(radius), box.width, box.height), valid_x, valid_y);
}

void HtmlPainter::del_clip()
{
    if (m_clips.empty())
        return;
    if (m_clips.back() && m_drawDC)
        ::RestoreDC(m_drawDC, -1);
    m_clips.pop_back();
}

// The size the view has stored before building or laying out, with the scroll bar's strip already
// taken off the width.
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
    // Null leaves it to litehtml to create its own element for the tag.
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
