// wininet.h: the constants of the internet stand-in: access types, request flags, header query
// levels, options, status notices and the error codes that its calls report.
//
// Error codes (CInternetException::m_dwError and the thread's last error):
// - transport: ERROR_INTERNET_TIMEOUT (a connect or read time-out), ERROR_INTERNET_CANNOT_CONNECT
//   (nothing listens, or the connection was refused), ERROR_INTERNET_NAME_NOT_RESOLVED,
//   ERROR_INTERNET_INVALID_URL, ERROR_INTERNET_UNRECOGNIZED_SCHEME (only http and https are
//   spoken), ERROR_INTERNET_OPERATION_CANCELLED (CInternetSession::Cancel or Close),
//   ERROR_INTERNET_CONNECTION_RESET / _ABORTED (the peer went away mid-reply),
//   ERROR_HTTP_INVALID_SERVER_RESPONSE, ERROR_HTTP_REDIRECT_FAILED (too many redirects),
//   ERROR_INTERNET_SEC_CERT_ERRORS (a server certificate that does not verify),
//   ERROR_INTERNET_SECURITY_CHANNEL_ERROR (TLS failed otherwise), ERROR_FILE_TOO_LARGE (a reply
//   larger than the session's cap);
// - HTTP replies, for CInternetSession::OpenURL only (a request sent through a connection
//   answers every status and leaves it to QueryInfoStatusCode): 401 and 403 give
//   INET_E_SECURITY_PROBLEM, the log-on-needed code; 404 and 410 give INET_E_OBJECT_NOT_FOUND;
//   every other status of 400 or more gives INET_E_DOWNLOAD_FAILURE.
#pragma once

#include "platform/win32/types.h"

typedef WORD INTERNET_PORT;
typedef void* HINTERNET;

// Access types of a session.
#define INTERNET_OPEN_TYPE_PRECONFIG 0 // the proxy of the environment (http_proxy, no_proxy ...)
#define INTERNET_OPEN_TYPE_DIRECT 1    // no proxy at all
#define INTERNET_OPEN_TYPE_PROXY 3     // the proxy named to the session

#define INTERNET_INVALID_PORT_NUMBER 0 // the scheme's default port
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

// Request flags. Nothing is cached, so the cache flags are accepted and change nothing; HTTP
// carries bytes as they are, so the two transfer types read alike.
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_DONT_CACHE INTERNET_FLAG_NO_CACHE_WRITE
#define INTERNET_FLAG_SECURE 0x00800000          // a connection's request goes over https
#define INTERNET_FLAG_TRANSFER_ASCII 0x00000001
#define INTERNET_FLAG_TRANSFER_BINARY 0x00000002

// Header query levels (CHttpFile::QueryInfo, HttpQueryInfo).
#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_DATE 9
#define HTTP_QUERY_LAST_MODIFIED 11
#define HTTP_QUERY_VERSION 18
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_CONTENT_ENCODING 29
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_SET_COOKIE 43
#define HTTP_QUERY_CUSTOM 65535                 // the header named in the caller's buffer
#define HTTP_QUERY_FLAG_NUMBER 0x20000000       // answer the value as a DWORD
#define HTTP_QUERY_MODIFIER_FLAGS_MASK 0xF0000000
#define HTTP_QUERY_HEADER_MASK 0x0000FFFF

// Session options (CInternetSession::SetOption / QueryOption), in milliseconds. A request
// fails with ERROR_INTERNET_TIMEOUT when connecting takes longer than the connect time-out,
// or when no byte moves either way for longer than the receive time-out while the caller
// waits (for the reply's headers, or in a read).
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_DATA_RECEIVE_TIMEOUT 8

// Status notices (CInternetSession::OnStatusCallback), in the order a request gives them.
#define INTERNET_STATUS_SENDING_REQUEST 30
#define INTERNET_STATUS_RESPONSE_RECEIVED 41
#define INTERNET_STATUS_REQUEST_COMPLETE 100

// Error codes (see the contract above).
#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INVALID_OPTION 12009L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_SEC_CERT_ERRORS 12055L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_INVALID_QUERY_REQUEST 12154L
#define ERROR_HTTP_REDIRECT_FAILED 12156L
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157L
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif

// HTTP replies that OpenURL turns into failures.
#define INET_E_OBJECT_NOT_FOUND 0x800C0006L
#define INET_E_DOWNLOAD_FAILURE 0x800C0008L
#define INET_E_SECURITY_PROBLEM 0x800C000EL // log-on needed: the reply was 401 or 403

// The service of a URL split by AfxParseURL.
#define AFX_INET_SERVICE_UNK 0x1000
#define AFX_INET_SERVICE_HTTP 3
#define AFX_INET_SERVICE_HTTPS 0x1010
