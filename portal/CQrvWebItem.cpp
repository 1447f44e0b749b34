// CQrvWebItem.cpp: the request kinds: their URLs, fetch kinds, address reports and
// completions.
#include "portal/CQrvWebItem.h"

#include <vector>

#include "datastore/CQrvDBaseProj.h"
#include "platform/imagekit/CxImage.h"
#include "foundation/CRTraceLog.h"
#include "foundation/SysText.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebQue.h"

namespace {

// Builds the URL of each kind of portal request and turns the reply into a result. The queue's
// worker calls BuildUrl, fetches in the way its return value asks for, then calls OnDnldCmplt or
// OnError with the queue's lock held. Results go to the progress dialog through m_dlg or, for
// lists and images, through the queue to a sink. A cancel clears m_dlg under that same lock, so
// code running on the worker tests and uses the pointer inside it. The system tree alone answers 0
// from OnDnldCmplt, to be run a second time.
const char kInProgress[] = "Download in progress...";

CString Encoded(const char* text)
{
    CString out;
    UrlEncode(text ? text : "", out);
    return out;
}

CString UserIdEncoded()
{
    return Encoded(ProjDBaseGet()->UserIDGet());
}

} // namespace

CQrvWebItem::CQrvWebItem(int baseKind, const char* sysCode) : m_baseKind(baseKind), m_sysCode(sysCode ? sysCode : "")
{
}

CQrvWebItem::~CQrvWebItem() = default;

void CQrvWebItem::ReportStatus(int code, const char* text)
{
    // The queue lock keeps a cancel (which forgets the dialog) from crossing the report.
    if (m_que) {
        // Serve already holds this lock when it calls OnDnldCmplt or OnError, so the lock must let
        // the same thread enter it again.
        CQrvWebQueLock lock(m_que->Lock());
        if (m_dlg)
            m_dlg->SetStatus(code, text);
    } else if (m_dlg) {
        // A request that was never queued has no ticket for Cancel to find, so the dialog is used
        // without a lock.
        m_dlg->SetStatus(code, text);
    }
}

void CQrvWebItem::SetAddress(const char* url)
{
    // Masked before the dialog sees it, because several kinds append the credentials to the URL
    // before they call this.
    const CString shown = QrvMaskSecrets(url);
    if (m_que) {
        CQrvWebQueLock lock(m_que->Lock());
        if (!m_dlg)
            return;
        m_dlg->SetAddress(shown);
        m_dlg->SetStatus(CQrvWebDlg::STATUS_PROGRESS, kInProgress);
    } else if (m_dlg) {
        m_dlg->SetAddress(shown);
        m_dlg->SetStatus(CQrvWebDlg::STATUS_PROGRESS, kInProgress);
    }
}

int CQrvWebItem::GetStatus()
{
    return m_status;
}

void CQrvWebItem::OnCancel() {}

// Serve comes here when there is no base address, the fetch failed or the log-on retries are used
// up. A cancelled request does not get this call.
void CQrvWebItem::OnError()
{
    ReportStatus(CQrvWebDlg::STATUS_ERROR, "Unable to get response from server");
}

// Called after a refused request has been counted as retried and just before the new log-on goes
// in at the head of the queue. The request itself stays queued, so a kind has nothing it must do
// here.
void CQrvWebItem::OnLogonNeeded() {}

void CQrvWebItem::ReportComplete()
{
    ReportStatus(CQrvWebDlg::STATUS_COMPLETE, "Complete");
}

void CQrvWebItem::TraceBadXml(const char* context, const char* reply)
{
    CRTraceLog* log = CRTraceLog::Get();
    log->Printf("%s", context ? context : "");
    log->Printf("\n------------- Begin Bad XML ---------------------\n");
    // The reply is passed as an argument, not as the format, so percent signs in it are printed as
    // they are.
    log->Printf("%s", reply ? reply : "");
    log->Printf("\n------------- End Bad XML ----------------------\n");
}

void CQrvWebItem::CQrvWebItemDnldCmpltMemRoot(const char* reply)
{
    // After a cancel the reply is not even parsed, since nobody would take the document.
    if (!m_dlg)
        return;
    CString error;
    if (CQrvMemRoot* doc = CQrvWebQue::ParseReply(reply, error)) {
        // The document is handed over before the status says complete, so whoever reacts to the
        // status finds the result in place.
        m_dlg->SetResultDoc(doc);
        ReportComplete();
        return;
    }
    ReportStatus(CQrvWebDlg::STATUS_ERROR, error);
    TraceBadXml("CQrvWebItemDnldCmpltMemRoot()", reply);
}

namespace {

// The completion shared by the kinds whose result is one node of the reply: the node goes to
// the dialog (which then owns the document); otherwise the error, the trace and the
// document freed.
void NodeResult(CQrvWebItem* item, CQrvMemRoot* doc, CQrvMem* node, const CString& error, const char* context,
                const char* reply)
{
    if (node) {
        if (item->m_dlg) {
            // The node lies inside doc, so doc must not be deleted on this path.
            item->m_dlg->SetResultNode(node);
            item->ReportComplete();
        } else {
            // The dialog was cancelled while the reply was on its way: nobody takes the node, so
            // its document is freed here.
            delete doc;
        }
        return;
    }
    item->ReportStatus(CQrvWebDlg::STATUS_ERROR, error);
    item->TraceBadXml(context, reply);
    // Reached either with no document, where error holds the reader's message and the delete does
    // nothing, or with a document that lacks the wanted node.
    delete doc;
}

} // namespace

// User discovery.

CQrvWebItemActvSys::CQrvWebItemActvSys() : CQrvWebItem(BASE_USERMASTER, "") {}

int CQrvWebItemActvSys::BuildUrl(const char* base, CString& url)
{
    url.Format("%suserDiscovery.do?username=%s", base, UserIdEncoded().GetString());
    SetAddress(url);
    return FETCH_TEXT;
}

int CQrvWebItemActvSys::OnDnldCmplt(const char* reply, CStdioFile*)
{
    CQrvWebItemDnldCmpltMemRoot(reply);
    return 1;
}

// Log-on.

int CQrvWebItemLogin::BuildUrl(const char* base, CString& url)
{
    url.Format("%slogon.do", base);
    // The address has no query yet, so the credentials start one with '?'. SetAddress is not
    // called, so a log-on shows nothing in a dialog.
    if (m_que)
        m_que->AppendCredentials(m_baseKind, url);
    return FETCH_TEXT;
}

// Any reply that was fetched counts as done. A refusal does not get this far: Serve turns a
// refused log-on into a failure.
int CQrvWebItemLogin::OnDnldCmplt(const char*, CStdioFile*)
{
    return 1;
}

// Dynamic lists.

CQrvWebItemDynList::CQrvWebItemDynList(CQrvDynListSink* sink, const char* nodeId, const char* filter,
                                       const char* sysCode)
    : CQrvWebItem(BASE_PORTAL, sysCode), m_sink(sink), m_nodeId(nodeId ? nodeId : ""), m_filter(filter ? filter : "")
{
}

int CQrvWebItemDynList::BuildUrl(const char* base, CString& url)
{
    // The filter brings its own '&' and '=' separators and so is not encoded here; the values in
    // it have to arrive already encoded.
    url.Format("%sfetch.do?activeSystem=%s&format=xml&elt=sysnode&idref=%s%s", base, Encoded(m_sysCode).GetString(),
               Encoded(m_nodeId).GetString(), m_filter.GetString());
    if (m_que)
        m_que->AppendCredentials(m_baseKind, url);
    return FETCH_TEXT_GZIP;
}

int CQrvWebItemDynList::OnDnldCmplt(const char* reply, CStdioFile*)
{
    CString error;
    CQrvMemRoot* doc = CQrvWebQue::ParseReply(reply, error);
    if (!doc)
        TraceBadXml(Context(), reply);
    // Posted even when doc is null, so that the sink hears of an unreadable reply too. PostDynList
    // takes over the document and frees it if the request was cancelled.
    if (m_que)
        m_que->PostDynList(this, m_sink, doc);
    else
        delete doc;
    return 1;
}

void CQrvWebItemDynList::OnError()
{
    if (m_que)
        m_que->PostDynList(this, m_sink, nullptr);
}

// Manufacturer and product groups.

CQrvWebItemMfgPmGrp::CQrvWebItemMfgPmGrp(const char* nodeId, const char* mfgName, const char* filter,
                                         const char* sysCode)
    : CQrvWebItem(BASE_PORTAL, sysCode), m_nodeId(nodeId ? nodeId : ""), m_mfgName(mfgName ? mfgName : ""),
      m_filter(filter ? filter : "")
{
}

int CQrvWebItemMfgPmGrp::BuildUrl(const char* base, CString& url)
{
    url.Format("%sfetch.do?format=xml&resolveRefs=true&query=catalog&idref=%s&mfgName=%s%s", base,
               Encoded(m_nodeId).GetString(), Encoded(m_mfgName).GetString(), m_filter.GetString());
    if (m_que)
        m_que->AppendCredentials(m_baseKind, url);
    SetAddress(url);
    return FETCH_TEXT_GZIP;
}

int CQrvWebItemMfgPmGrp::OnDnldCmplt(const char* reply, CStdioFile*)
{
    CString error;
    CQrvMemRoot* doc = CQrvWebQue::ParseReply(reply, error);
    CQrvMem* mfg = doc ? doc->FindMfg(m_mfgName) : nullptr;
    // Replaces the message only when the reply was readable; otherwise the reader's own error is
    // kept.
    if (doc && !mfg)
        error.Format("Manufacturer \"%s\" not found in XML", m_mfgName.GetString());
    NodeResult(this, doc, mfg, error, "CQrvWebItemMfgPnGrp", reply);
    return 1;
}

// One node with its properties.

CQrvWebItemNodeProp::CQrvWebItemNodeProp(const char* nodeId, const char* sysCode)
    : CQrvWebItem(BASE_PORTAL, sysCode), m_nodeId(nodeId ? nodeId : "")
{
}

int CQrvWebItemNodeProp::BuildUrl(const char* base, CString& url)
{
    url.Format("%sfetch.do?format=xml&elt=sysnode&depth=1&idref=%s", base, Encoded(m_nodeId).GetString());
    if (m_que)
        m_que->AppendCredentials(m_baseKind, url);
    SetAddress(url);
    return FETCH_TEXT;
}

// Unlike the base method it shows nothing for a request outside a queue, and it takes its wording
// from m_statusText, which the code that queues the request can change beforehand.
void CQrvWebItemNodeProp::SetAddress(const char* url)
{
    const CString shown = QrvMaskSecrets(url);
    if (!m_que)
        return;
    CQrvWebQueLock lock(m_que->Lock());
    if (m_dlg) {
        m_dlg->SetAddress(shown);
        m_dlg->SetStatus(CQrvWebDlg::STATUS_PROGRESS, m_statusText);
    }
}

int CQrvWebItemNodeProp::OnDnldCmplt(const char* reply, CStdioFile*)
{
    CString error;
    CQrvMemRoot* doc = CQrvWebQue::ParseReply(reply, error);
    // An id that belongs to something other than a CQrvMemNode gives null here and is reported as
    // not found.
    CQrvMem* node = doc ? dynamic_cast<CQrvMemNode*>(doc->IndexGet(m_nodeId)) : nullptr;
    if (doc && !node)
        error.Format("Node \"%s\" not found in XML", m_nodeId.GetString());
    NodeResult(this, doc, node, error, "CQrvWebItemNodeProp", reply);
    return 1;
}

// Project list.

CQrvWebItemProjList::CQrvWebItemProjList(const char* sysCode) : CQrvWebItem(BASE_APP, sysCode) {}

int CQrvWebItemProjList::BuildUrl(const char* base, CString& url)
{
    url.Format("%sfetchProjects.do?username=%s&fetchTemplateData=false", base, UserIdEncoded().GetString());
    SetAddress(url);
    return FETCH_TEXT_GZIP;
}

int CQrvWebItemProjList::OnDnldCmplt(const char* reply, CStdioFile*)
{
    CQrvWebItemDnldCmpltMemRoot(reply);
    return 1;
}

// System tree.

CQrvWebItemSysTree::CQrvWebItemSysTree(const char* sysCode) : CQrvWebItem(BASE_PORTAL, sysCode) {}

int CQrvWebItemSysTree::BuildUrl(const char* base, CString& url)
{
    int fetch;
    const char* step;
    // An empty m_rootId marks the first step, a small query for the top node under the system.
    // Once OnDnldCmplt has stored the id, the same request builds the second URL, which asks for
    // everything below that node.
    if (m_rootId.IsEmpty()) {
        CString xpath;
        xpath.Format("/pmcatalog/pmbreakdown/system[@sysID='%s']/root/children/node", m_sysCode.GetString());
        url.Format("%sfetch.do?format=xml&elt=sysnode&xpath=%s", base, Encoded(xpath).GetString());
        fetch = FETCH_TEXT;
        step = "Root ID Download in progress...";
    } else {
        url.Format("%sfetch.do?format=xml&elt=sysnode&depth=99&idref=%s&excludePattern=%s", base,
                   Encoded(m_rootId).GetString(), Encoded(".*propDefn.*").GetString());
        // The whole tree is the large reply of the two, so only this step accepts gzip.
        fetch = FETCH_TEXT_GZIP;
        step = "Tree Download in progress...";
    }
    // Must follow the format calls above, which overwrite url, and come before the masking, so
    // that the address shown matches the one fetched.
    if (m_que)
        m_que->AppendCredentials(m_baseKind, url);
    const CString shown = QrvMaskSecrets(url);
    if (m_que) {
        CQrvWebQueLock lock(m_que->Lock());
        if (m_dlg) {
            m_dlg->SetAddress(shown);
            m_dlg->SetStatus(CQrvWebDlg::STATUS_PROGRESS, step);
        }
    }
    return fetch;
}

int CQrvWebItemSysTree::OnDnldCmplt(const char* reply, CStdioFile*)
{
    CString error;
    CQrvMemRoot* doc = CQrvWebQue::ParseReply(reply, error);
    if (m_rootId.IsEmpty()) {
        // Walks breakdown, first system, first node; a missing or differently typed link makes the
        // rest null and ends in the error below.
        CQrvMemCont* breakdown = doc ? doc->FindCont(QRVMEM_PMBREAKDOWN) : nullptr;
        auto* system = breakdown ? dynamic_cast<CQrvMemSystem*>(breakdown->GetChild(0)) : nullptr;
        auto* root = system ? dynamic_cast<CQrvMemNode*>(system->GetChild(0)) : nullptr;
        // The id is copied out because root dies with doc a few lines further down.
        if (root)
            m_rootId = root->id;
        if (doc)
            error = "Root node not found in XML";
        delete doc;
        // Answering 0 keeps the request at the head of the queue, where BuildUrl now finds
        // m_rootId set. A root with an empty id counts as not found, which prevents the first step
        // from repeating without end.
        if (!m_rootId.IsEmpty())
            return 0; // the second step runs next
        ReportStatus(CQrvWebDlg::STATUS_ERROR, error);
        TraceBadXml("CQrvWebItemSysTree, looking for root", reply);
        return 1;
    }
    CQrvMem* node = doc ? dynamic_cast<CQrvMemNode*>(doc->IndexGet(m_rootId)) : nullptr;
    if (doc && !node)
        error = "Root Node not found in XML";
    NodeResult(this, doc, node, error, "CQrvWebItemSysTree, getting entire tree", reply);
    return 1;
}

// Template project.

CQrvWebItemTmplt::CQrvWebItemTmplt(const char* projNumber)
    : CQrvWebItem(BASE_USERMASTER, ""), m_projNumber(projNumber ? projNumber : "")
{
}

int CQrvWebItemTmplt::BuildUrl(const char* base, CString& url)
{
    url.Format("%sfetchProjects.do?username=%s&projNumber=%s&instInclude=true", base, UserIdEncoded().GetString(),
               Encoded(m_projNumber).GetString());
    SetAddress(url);
    return FETCH_TEXT_GZIP;
}

int CQrvWebItemTmplt::OnDnldCmplt(const char* reply, CStdioFile*)
{
    CString ignored, error;
    error.Format("Project \"%s\" not found", m_projNumber.GetString());
    // The reader's message is dropped: an unreadable reply and a reply without the project both
    // report that the project was not found.
    CQrvMemRoot* doc = CQrvWebQue::ParseReply(reply, ignored);
    CQrvMemCont* projects = doc ? doc->FindCont(QRVMEM_PROJECT) : nullptr;
    CQrvMem* proj = projects ? dynamic_cast<CQrvMemProj*>(projects->GetChild(0)) : nullptr;
    NodeResult(this, doc, proj, error, "CQrvWebItemTmplt", reply);
    return 1;
}

// Catalogue image.

CQrvWebItemImg::CQrvWebItemImg(CQrvImageSink* sink, const char* imageName, const char* sysCode)
    : CQrvWebItem(BASE_PORTAL, sysCode), m_sink(sink), m_name(imageName ? imageName : "")
{
}

// Encodes byte by byte into two upper-case hex digits. For example "a b#1.gif" becomes
// "a%20b%231.gif", since the blank is 0x20 and '#' is 0x23, while '/' passes through and keeps
// folders in the path.
CString CQrvWebItemImg::EncodeName(const char* name)
{
    static const char kHex[] = "0123456789ABCDEF";
    CString out;
    for (const char* p = name ? name : ""; *p; ++p) {
        // Without the unsigned cast a byte such as 0xE9 could be negative, and the shift below
        // would index outside kHex; as it is, it gives "%E9".
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F || c == '#' || c == '?' || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int CQrvWebItemImg::BuildUrl(const char* base, CString& url)
{
    url.Format("%scatalog_images/%s", base, EncodeName(m_name).GetString());
    if (m_que)
        m_que->AppendCredentials(m_baseKind, url);
    return FETCH_FILE;
}

// Gathers the file in memory and decodes it from there; the caller owns the image returned and
// keeps ownership of the file.
CxImage* CQrvWebItemImg::Decode(CStdioFile* file, const char* name)
{
    if (!file)
        return nullptr;
    std::vector<BYTE> bytes;
    BYTE block[8192];
    for (;;) {
        const UINT n = file->Read(block, sizeof block);
        if (n == 0)
            break;
        // Only the n bytes just read are added, as the last block is usually short: with full
        // reads, 20000 bytes arrive as 8192, 8192 and 3616.
        bytes.insert(bytes.end(), block, block + n);
    }
    if (bytes.empty())
        return nullptr; // nothing came: no image, nothing to say
    auto* image = new CxImage;
    // The format is left for the image kit to detect from the bytes, and a picture without width
    // or height is treated as a failed decode.
    if (!image->Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_UNKNOWN) ||
        image->GetWidth() == 0 || image->GetHeight() == 0) {
        // Traced before the delete, because the error text comes from the image object.
        CRTraceLog::Get()->Printf("CQrvWebItemImg: image \"%s\" could not be decoded: %s\n", name ? name : "",
                                  image->GetLastError());
        delete image;
        return nullptr;
    }
    return image;
}

// The file stays with Serve, which closes and deletes it after this returns; only the decoded
// image is passed on.
int CQrvWebItemImg::OnDnldCmplt(const char*, CStdioFile* file)
{
    // Spares the decoding when the result would be thrown away anyway.
    if (m_cancelled)
        return 1;
    CxImage* image = Decode(file, m_name);
    // A null image is posted as well, which is how the sink learns that the picture could not be
    // read.
    if (m_que)
        m_que->PostImage(this, m_sink, image); // frees it when the request was cancelled meanwhile
    else
        delete image;
    return 1;
}

// Replaces the dialog report of the base class, since this kind answers to a sink.
void CQrvWebItemImg::OnError()
{
    if (m_que)
        m_que->PostImage(this, m_sink, nullptr);
}
