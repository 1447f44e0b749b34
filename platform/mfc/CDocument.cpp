// CDocument.cpp: the document's path and title.
#include "platform/mfc/CDocument.h"

#include <string>

// Keeps the path and titles the document with what follows the last slash or backslash:
// "a\b/c.txt" gives "c.txt".
void CDocument::SetPathName(LPCTSTR pathName, BOOL addToMRU)
{
    (void)addToMRU;
    std::string path = pathName ? pathName : "";
    m_strPathName = path.c_str();
    size_t slash = path.find_last_of("\\/");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    m_strTitle = title.c_str();
}
