// AfxParseURL.cpp: URLs split with libcurl's URL parser.
#include "platform/inet/AfxParseURL.h"

#include <curl/curl.h>

#include <cstdlib>
#include <string>

namespace {

// One part of the parsed URL ("" when it has none).
std::string Part(CURLU* url, CURLUPart which, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text)
        return std::string();
    // libcurl allocates the text, so it is copied before curl_free releases it.
    std::string out(text);
    curl_free(text);
    return out;
}

} // namespace

BOOL AfxParseURL(LPCTSTR url, DWORD& serviceType, CString& server, CString& object, INTERNET_PORT& port)
{
    serviceType = AFX_INET_SERVICE_UNK;
    server.Empty();
    object.Empty();
    port = INTERNET_INVALID_PORT_NUMBER;
    if (!url || !*url)
        return FALSE;
    CURLU* parsed = curl_url();
    if (!parsed)
        return FALSE;
    BOOL ok = FALSE;
    // The flag lets schemes through that libcurl has no support for, so that they end as
    // AFX_INET_SERVICE_UNK instead of a parse failure.
    if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        std::string scheme = Part(parsed, CURLUPART_SCHEME);
        std::string host = Part(parsed, CURLUPART_HOST);
        std::string path = Part(parsed, CURLUPART_PATH);
        std::string query = Part(parsed, CURLUPART_QUERY);
        std::string portText = Part(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if (!host.empty()) {
            serviceType = scheme == "http" ? AFX_INET_SERVICE_HTTP
                                           : (scheme == "https" ? AFX_INET_SERVICE_HTTPS : AFX_INET_SERVICE_UNK);
            server = CString(host);
            object = CString((path.empty() ? std::string("/") : path) + (query.empty() ? "" : "?" + query));
            // With CURLU_DEFAULT_PORT an https URL that names no port yields 443.
            port = static_cast<INTERNET_PORT>(std::strtoul(portText.c_str(), nullptr, 10));
            ok = TRUE;
        }
    }
    curl_url_cleanup(parsed);
    return ok;
}
