// CHttpFile.h: an HTTP request and its reply. From CInternetSession::OpenURL it comes already
// sent; from CHttpConnection::OpenRequest it is sent by SendRequest. Then QueryInfo reads the
// reply's status and headers and the CInternetFile calls read its body.
//
// Error contract: SendRequest answers FALSE, sets the thread's last error and fills the
// optional CInternetException (wininet.h codes) when no reply arrived; a reply of any status
// is a success, its status read with QueryInfoStatusCode. QueryInfo answers FALSE with
// ERROR_HTTP_HEADER_NOT_FOUND for a header the reply lacks, ERROR_HTTP_INVALID_QUERY_REQUEST
// for a level it does not know, ERROR_INTERNET_INCORRECT_HANDLE_STATE before the request was
// sent, ERROR_INSUFFICIENT_BUFFER (with the size needed, terminator included) for a buffer
// too small; its outputs are untouched on failure.
#pragma once

#include <memory>

#include "platform/inet/CInternetException.h"
#include "platform/inet/CInternetFile.h"
#include "platform/inet/HttpTransfer.h"
#include "platform/inet/wininet.h"

class CHttpFile : public CInternetFile {
    DECLARE_DYNAMIC(CHttpFile)
public:
    CHttpFile(CInternetSession* session, DWORD_PTR context, const CString& url, vt::inet::HttpTransfer::Request request);
    ~CHttpFile() override;

    // Sends the request with the extra header lines (CR LF separated; a length of 0 or -1
    // reads them up to their terminating zero) and the optional body, and returns once the
    // reply's headers are in. A request is sent once.
    BOOL SendRequest(LPCTSTR headers = nullptr, DWORD headersLength = 0, LPVOID optional = nullptr,
                     DWORD optionalLength = 0, CInternetException* error = nullptr);

    // A header of the reply by level (HTTP_QUERY_*): the index-th occurrence when index is
    // given (it then moves on by one). HTTP_QUERY_STATUS_CODE, _STATUS_TEXT, _VERSION and
    // _RAW_HEADERS_CRLF answer the status line and the whole header block.
    BOOL QueryInfo(DWORD level, CString& value, LPDWORD index = nullptr) const;
    // The same, as a number (HTTP_QUERY_FLAG_NUMBER may be given or not); FALSE with
    // ERROR_HTTP_INVALID_QUERY_REQUEST when the value is not a decimal number.
    BOOL QueryInfo(DWORD level, DWORD& value, LPDWORD index = nullptr) const;
    // The same into a buffer of *length bytes; *length := the text's length (without the
    // terminator) on success. With HTTP_QUERY_CUSTOM the buffer holds the header's name.
    BOOL QueryInfo(DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index = nullptr) const;
    BOOL QueryInfoStatusCode(DWORD& status) const;

    // Sends the prepared request: the wininet.h code, ERROR_SUCCESS once the headers are in.
    DWORD Send();

private:
    BOOL Lookup(DWORD level, const std::string& customName, std::string& value, LPDWORD index) const;

    std::unique_ptr<vt::inet::HttpTransfer::Request> m_pending; // until sent
};
