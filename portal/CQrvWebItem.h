// CQrvWebItem.h: portal requests. Each kind knows its base address (0 user-master, 1 the
// system's application site, 2 its portal site), builds its URL from it, says how the reply is
// fetched (0 a file, 1 text, 2 text with gzip accepted) and handles the reply.
//
// The request queue owns a request from CQrvWebQue::Add on and calls its operations on the
// worker thread; completions, errors and log-on notices run under the queue's lock. A request
// reports to the progress dialog that queued it (m_dlg) or, for the kinds that widgets queue,
// to a sink on the user-interface thread (CQrvDynListSink): every ending of such a request that
// was not cancelled reaches its sink once, with the reply document or with none.
#pragma once

#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/CString.h"

class CQrvMem;
class CQrvMemRoot;
class CxImage;
class CQrvWebDlg;
class CQrvWebQue;

// What a widget that fills a list from the portal implements. Called on the user-interface
// thread; doc is null when the request failed; the document is freed when the call returns.
class CQrvDynListSink {
public:
    virtual ~CQrvDynListSink() = default;
    virtual void OnDynListLoaded(CQrvMemRoot* doc) = 0;
};

// What a widget that shows a catalogue image implements. Called on the user-interface thread;
// image is null when the request failed or the bytes were not a picture; otherwise the sink
// takes ownership of it.
class CQrvImageSink {
public:
    virtual ~CQrvImageSink() = default;
    virtual void OnImageLoaded(CxImage* image) = 0;
};

class CQrvWebItem {
public:
    enum { FETCH_FILE = 0, FETCH_TEXT = 1, FETCH_TEXT_GZIP = 2 };
    enum { BASE_USERMASTER = 0, BASE_APP = 1, BASE_PORTAL = 2 };

    CQrvWebItem(int baseKind, const char* sysCode);
    virtual ~CQrvWebItem();
    CQrvWebItem(const CQrvWebItem&) = delete;
    CQrvWebItem& operator=(const CQrvWebItem&) = delete;

    // The URL relative to base (which ends with "/"); answers the fetch kind.
    virtual int BuildUrl(const char* base, CString& url) = 0;
    // With an owner dialog: shows the URL (passwords masked) and status 1 "Download in
    // progress...".
    virtual void SetAddress(const char* url);
    virtual int GetStatus();
    virtual void OnCancel();
    // The reply text (fetch kinds 1, 2) or the downloaded file (0); 1 done, 0 run again.
    virtual int OnDnldCmplt(const char* reply, CStdioFile* file) = 0;
    // With an owner dialog: status 3 "Unable to get response from server".
    virtual void OnError();
    virtual void OnLogonNeeded();

    // With an owner dialog: status 2 "Complete".
    void ReportComplete();
    // With an owner dialog: that status. Safe while the dialog is being cancelled.
    void ReportStatus(int code, const char* text);
    // The bad-reply trace: the context, then the reply between two marker lines.
    void TraceBadXml(const char* context, const char* reply);
    // The document completion of the discovery and project-list kinds: the reply's document
    // becomes the dialog's result; without a document status 3 with the reader's error.
    void CQrvWebItemDnldCmpltMemRoot(const char* reply);

    int m_status = -1;
    int m_baseKind;
    BOOL m_cancelled = FALSE;
    CString m_sysCode;
    CQrvWebDlg* m_dlg = nullptr;

    // Set by the queue: the queue, the request's ticket and the log-ons made for it after it
    // was refused (bounded).
    CQrvWebQue* m_que = nullptr;
    long long m_ticket = 0;
    int m_logonRetries = 0;
};

// The user's active systems from the user-master site.
class CQrvWebItemActvSys : public CQrvWebItem {
public:
    CQrvWebItemActvSys();
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;
};

// A log-on to one site; its reply is not examined.
class CQrvWebItemLogin : public CQrvWebItem {
public:
    CQrvWebItemLogin(int baseKind, const char* sysCode) : CQrvWebItem(baseKind, sysCode) {}
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;
};

// A node with its value lists, filtered by other values of the page, for a widget.
class CQrvWebItemDynList : public CQrvWebItem {
public:
    CQrvWebItemDynList(CQrvDynListSink* sink, const char* nodeId, const char* filter, const char* sysCode);
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;
    // Hands the sink no document.
    void OnError() override;

    CQrvDynListSink* m_sink;
    CString m_nodeId;
    CString m_filter; // "&p[i]=...&v[i]=..." pairs, appended unchanged

protected:
    // The trace context of a reply that cannot be read.
    virtual const char* Context() const { return "CQrvWebItemDynList"; }
};

class CQrvWebItemDynListCat : public CQrvWebItemDynList {
public:
    using CQrvWebItemDynList::CQrvWebItemDynList;

protected:
    const char* Context() const override { return "CQrvWebItemDynListCat"; }
};

class CQrvWebItemDynListSch : public CQrvWebItemDynList {
public:
    using CQrvWebItemDynList::CQrvWebItemDynList;

protected:
    const char* Context() const override { return "CQrvWebItemDynListSch"; }
};

// A manufacturer with its product groups for a node; the result node is the manufacturer.
class CQrvWebItemMfgPmGrp : public CQrvWebItem {
public:
    CQrvWebItemMfgPmGrp(const char* nodeId, const char* mfgName, const char* filter, const char* sysCode);
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;

    CString m_nodeId, m_mfgName, m_filter;
};

// One node with its properties; the result node is that node.
class CQrvWebItemNodeProp : public CQrvWebItem {
public:
    CQrvWebItemNodeProp(const char* nodeId, const char* sysCode);
    int BuildUrl(const char* base, CString& url) override;
    // Shows the URL and status 1 with the status text.
    void SetAddress(const char* url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;

    CString m_nodeId;
    CString m_statusText = "Download in Progress...";
};

// The system's project list; the result document is the whole reply.
class CQrvWebItemProjList : public CQrvWebItem {
public:
    explicit CQrvWebItemProjList(const char* sysCode);
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;
};

// A system's whole breakdown, in two steps: the root node's id, then the tree below it
// without property definitions. The result node is the root node.
class CQrvWebItemSysTree : public CQrvWebItem {
public:
    explicit CQrvWebItemSysTree(const char* sysCode);
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;

    CString m_rootId; // empty in the first step
};

// A template project with its page instances; the result node is the project.
class CQrvWebItemTmplt : public CQrvWebItem {
public:
    explicit CQrvWebItemTmplt(const char* projNumber);
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;

    CString m_projNumber;
};

// A catalogue image from the system's portal site, decoded from memory by the image kit and
// handed to the widget's sink. The name goes into the URL with blanks, '#', '?', '%', control
// and non-ASCII bytes percent-encoded ('/' kept). A failure traces its reason and hands the
// sink no image; nothing is shown to the user from the worker.
class CQrvWebItemImg : public CQrvWebItem {
public:
    CQrvWebItemImg(CQrvImageSink* sink, const char* imageName, const char* sysCode);
    int BuildUrl(const char* base, CString& url) override;
    int OnDnldCmplt(const char* reply, CStdioFile* file) override;
    // Hands the sink no image.
    void OnError() override;

    // The decoded picture of the downloaded bytes, or null (reason traced).
    static CxImage* Decode(CStdioFile* file, const char* name);
    // The image name as a URL path.
    static CString EncodeName(const char* name);

    CQrvImageSink* m_sink;
    CString m_name;
};
