// CDocument.h: a document of the framework, as far as the CAD host's documents expose one: the
// file it was read from or saved to (empty for a new, unsaved document) and its title.
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override = default;

    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path; the title becomes the path's file name (with its extension).
    virtual void SetPathName(LPCTSTR pathName, BOOL addToMRU = TRUE);
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR title) { m_strTitle = title ? title : ""; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

protected:
    CString m_strPathName;
    CString m_strTitle;
    BOOL m_bModified = FALSE;
};
