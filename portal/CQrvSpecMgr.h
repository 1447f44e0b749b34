// CQrvSpecMgr.h: the dataset uploads of one project and the address of its specification
// preview. Runs on the user-interface thread, synchronously, with a session of its own.
//
// An upload succeeds only when the request was sent, the portal answered with a 2xx status
// and the reply holds no "<queryFailure"; a failed worksheet upload keeps every SpecDirty
// flag and the page version, so that the next upload sends the same worksheets again. The
// connection uses the scheme and port of the system's application address.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CRCodec;
class CQrvPortalProject;

class CQrvSpecMgr {
public:
    explicit CQrvSpecMgr(CQrvPortalProject* project) : m_project(project) {}

    // TRUE once the project record is complete; asks for the missing information with the
    // project dialog until it is, FALSE when the user cancels.
    BOOL ProjInfoCheck();
    // Uploads the new-project dataset.
    BOOL ProjectAdd();
    // Uploads the dirty worksheets (TRUE without a request when there are none); on success
    // clears their SpecDirty and raises the page version.
    BOOL WksUpload();
    // Posts the encoded dataset to "lumo.do" of the project's active system.
    BOOL Upload(CRCodec& codec);
    // The preview page of the worksheet (empty when the project has no such worksheet, it has
    // no page, or the system's address cannot be had). Traced with the password masked.
    void UrlPreviewGet(const char* sheetId, CString& url);

private:
    CQrvPortalProject* m_project; // not owned
};
