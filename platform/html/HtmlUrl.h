// HtmlUrl.h: the pure part of the HTML view's addressing: which kind of address a text is,
// how a file address becomes a POSIX path, how a relative address resolves against a base,
// and the masking of credentials (password=, value(password)=) wherever an address is shown.
#pragma once

#include <string>

namespace vt::html {

enum class UrlKind { File, Http, About, Other, Empty };

// "file:" or a plain path (POSIX or Windows form) is a file; http: and https: are the web.
UrlKind ClassifyUrl(const std::string& url);
// The POSIX path of a file address: file:///p, file://C:\p, file:///C:/p, a plain POSIX or
// Windows path (through the path mapping). False when it cannot be mapped.
bool FilePathOf(const std::string& url, std::string& posix);
// `rel` against `base`: absolute addresses stay; "/x" keeps the base's scheme and host;
// otherwise the base's folder is joined. A fragment-only address keeps the base.
std::string ResolveUrl(const std::string& base, const std::string& rel);
// Whether a page at `page` may load or open `target`: a web page never reaches a file.
bool MayLoad(const std::string& page, const std::string& target);
// The address with the values of password= and value(password)= replaced by ***.
std::string MaskUrl(const std::string& url);
// Text made safe to place in a page (&, <, >, ").
std::string EscapeHtml(const std::string& text);

} // namespace vt::html
