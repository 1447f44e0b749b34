// HtmlUrl.cpp: address classification, file paths, resolution and masking.
#include "platform/html/HtmlUrl.h"

#include "platform/win32/path_map.h"

#include <algorithm>
#include <cctype>

namespace vt::html {

namespace {

// Sorts addresses by their prefix and rewrites them as text, without touching the network or the
// disk itself. ResolveUrl makes a link absolute against its page, ClassifyUrl tells its kind,
// MayLoad compares the kinds of page and target, and FilePathOf yields the path to open. MaskUrl
// and EscapeHtml prepare text for display.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && Lower(s.substr(0, n)) == prefix;
}

bool IsWindowsPath(const std::string& s)
{
    return (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') ||
           (s.size() >= 2 && s[0] == '\\' && s[1] == '\\');
}

} // namespace

UrlKind ClassifyUrl(const std::string& url)
{
    if (url.empty())
        return UrlKind::Empty;
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"))
        return UrlKind::Http;
    if (StartsWithNoCase(url, "file:") || url[0] == '/' || IsWindowsPath(url))
        return UrlKind::File;
    if (StartsWithNoCase(url, "about:"))
        return UrlKind::About;
    return UrlKind::Other;
}

bool FilePathOf(const std::string& url, std::string& posix)
{
    std::string p = url;
    if (StartsWithNoCase(p, "file:")) {
        p = p.substr(5);
        size_t slashes = 0;
        while (slashes < p.size() && (p[slashes] == '/' || p[slashes] == '\\'))
            ++slashes;
        p = p.substr(slashes);
        // file:///C:/x and file://C:\x are Windows paths; file:///home/x is a POSIX one.
        if (!IsWindowsPath(p))
            p = "/" + p;
    }
    const size_t cut = p.find_first_of("?#");
    if (cut != std::string::npos)
        p = p.substr(0, cut);
    if (p.empty())
        return false;
    if (p[0] == '/') {
        posix = p;
        return true;
    }
    return vt::win32::MapWindowsPath(p, posix);
}

std::string ResolveUrl(const std::string& base, const std::string& rel)
{
    if (rel.empty())
        return base;
    if (rel[0] == '#')
        return base;
    const size_t colon = rel.find(':');
    const size_t slash = rel.find('/');
    // The colon must come before any slash, so a/b:c stays relative, and after index 1, so the
    // drive in C:\x is no scheme.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash) && colon > 1)
        return rel; // it has a scheme of its own
    if (IsWindowsPath(rel))
        return rel;
    if (base.empty())
        return rel;
    std::string b = base;
    // Cut first, or a slash inside the query would be taken for the end of the folder.
    const size_t cut = b.find_first_of("?#");
    if (cut != std::string::npos)
        b = b.substr(0, cut);
    const size_t scheme = b.find("://");
    if (rel[0] == '/') {
        if (ClassifyUrl(b) == UrlKind::Http && scheme != std::string::npos) {
            const size_t hostEnd = b.find('/', scheme + 3);
            return (hostEnd == std::string::npos ? b : b.substr(0, hostEnd)) + rel;
        }
        return ClassifyUrl(b) == UrlKind::File && StartsWithNoCase(b, "file:") ? "file://" + rel : rel;
    }
    const size_t last = b.find_last_of("/\\");
    const size_t minimum = scheme == std::string::npos ? 0 : scheme + 3;
    if (last == std::string::npos || last < minimum)
        return b + "/" + rel;
    return b.substr(0, last + 1) + rel;
}

// `target` should be resolved first: a bare /x counts as a file even when it comes from a web
// page.
bool MayLoad(const std::string& page, const std::string& target)
{
    return !(ClassifyUrl(page) == UrlKind::Http && ClassifyUrl(target) == UrlKind::File);
}

std::string MaskUrl(const std::string& url)
{
    std::string out = url;
    for (const char* key : {"value(password)=", "password="}) {
        const size_t klen = std::char_traits<char>::length(key);
        size_t at = 0;
        // Lowering keeps the length, so offsets found in the lowered copy also fit `out`.
        while ((at = Lower(out).find(key, at)) != std::string::npos) {
            const size_t start = at + klen;
            size_t end = out.find_first_of("&#", start);
            if (end == std::string::npos)
                end = out.size();
            out.replace(start, end - start, "***");
            // Continues after the mask, so the search moves on and later occurrences are masked
            // too.
            at = start + 3;
        }
    }
    return out;
}

// Each input character is handled once, so the ampersands of the added entities are not escaped
// again.
std::string EscapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace vt::html
