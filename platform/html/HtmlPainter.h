// HtmlPainter.h: the litehtml container of the HTML view: fonts, text (with the selection
// shown), backgrounds (colour, repeated and placed pictures), borders of every style, rounded
// corners and the clipping of overflowing boxes through the window stand-in's GDI and the
// image kit; style sheets and pictures read from files at once or taken from what the worker
// fetched (the rest is listed as pending). A recording pass collects the page's text runs
// instead of drawing. Internal to platform/html: the only file set that sees litehtml.
#pragma once

#include <litehtml/litehtml.h>

#include "platform/html/HtmlSelection.h"
#include "platform/imagekit/CxImage.h"
#include "platform/win32/types.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vt::html {

constexpr size_t kMaxPageBytes = 4u << 20;
constexpr size_t kMaxSheetBytes = 1u << 20;
constexpr size_t kMaxImageBytes = 8u << 20;
constexpr int kMaxImportDepth = 4;
// The background of selected text.
constexpr COLORREF kSelectionBack = RGB(0x33, 0x66, 0xCC);

// The view's own default style sheet (litehtml ships none).
extern const char* const kMasterCss;

// Reads at most `cap` bytes of a file; false with a reason when it cannot be read or is
// larger.
bool ReadFileCapped(const std::string& posix, size_t cap, std::string& out, std::string& error);

class HtmlPainter : public litehtml::document_container {
public:
    HtmlPainter() = default;
    ~HtmlPainter();

    // Set before each build of a document.
    std::string m_baseUrl;
    BOOL m_webPage = FALSE;                          // an http(s) page: no file resource
    std::map<std::string, std::string>* m_fetched = nullptr; // what the worker brought
    std::set<std::string> m_failed;                  // resources that could not be had
    std::vector<std::string> m_pending;              // http resources still to fetch
    std::vector<std::string>* m_log = nullptr;
    std::map<std::string, int> m_sheetDepth;         // imported sheets and their depth
    int m_width = 0, m_height = 0;
    std::string m_clicked;                           // a link clicked during a mouse event
    HDC m_measureDC = nullptr;
    // Set around each document draw.
    HDC m_drawDC = nullptr;             // the DC drawn into (clips are set on it)
    int m_scroll = 0;                   // the page's y at the top of the view
    HtmlSelection* m_selection = nullptr;
    BOOL m_recording = FALSE;           // collect text runs into m_selection, draw nothing

    // The width of the first `bytes` bytes of a run in its font.
    int MeasureRun(const TextRun& run, size_t bytes) const;

    void ResetBuild();

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    // The bytes of a resource: from a file, from the fetched set, or listed as pending.
    bool GetResource(const std::string& url, size_t cap, std::string& out);
    const CxImage* ImageOf(const std::string& url);
    std::string m_baseForBuild;
    std::map<std::string, std::unique_ptr<CxImage>> m_images;
    std::vector<HFONT> m_fonts;
    // A picture scaled to a tile size and repeated to at least 64 pixels along the axes it
    // repeats on, premultiplied; kept per picture, size and repeat.
    struct Tile {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
    };
    const Tile* TileOf(const std::string& url, const CxImage& image, int width, int height, BOOL repeatX, BOOL repeatY);
    std::map<std::string, Tile> m_tiles;
    std::vector<BOOL> m_clips; // per set_clip: whether it saved the DC
};

} // namespace vt::html
