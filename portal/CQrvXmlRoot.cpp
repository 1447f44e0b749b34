// CQrvXmlRoot.cpp: reading a whole reply: the document's header, its sections, a failed
// query, and the user discovery record.
#include "portal/CQrvXmlRoot.h"

#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvXmlMfg.h"
#include "portal/CQrvXmlNode.h"
#include "portal/CQrvXmlProj.h"

namespace {

// R_SECTION_BASE is 12 and R_PROJECT is 12 + 32 = 44. The keys 12 to 43 are thereby reserved for
// sections, which leaves room for the container kinds 0 to 31. A kind of 32 would give 44 and be
// taken for R_PROJECT, so the gap must grow if the kinds do.
enum RootKey {
    R_ACTIVESYSTEM, R_CVREF, R_CATALOGDATE, R_CATALOGNAME, R_DEFAULTSYSTEMCODE, R_FORMATVERSION,
    R_IDPREFIX, R_IMAGEBASEURI, R_USAGE, R_IGNORED, R_SAMENODE, R_DISCOVERY, R_SECTION_BASE,
    R_PROJECT = R_SECTION_BASE + 32, R_SYSTEM, R_MFG, R_FUNCTION, R_UOM, R_IMAGE, R_HISTORY,
    R_MAPPING, R_PROJ, R_QUERYFAILURE,
};

// Section elements carry their container kind above this base.
constexpr int kSection = R_SECTION_BASE;

// One table serves every level this reader works on: header attributes, the document elements, the
// sections and the items inside sections. Whether an item is accepted at a given place is decided
// later by the current container, not by this table.
const CRKeyword kRootKeys[] = {
    {R_ACTIVESYSTEM, "activeSystem"},
    {R_CVREF, "cvREF"},
    {R_CATALOGDATE, "catalogDate"},
    {R_CATALOGNAME, "catalogName"},
    {R_DEFAULTSYSTEMCODE, "defaultSystemCode"},
    {R_FORMATVERSION, "formatVersion"},
    {R_IDPREFIX, "idPrefix"},
    {R_IMAGEBASEURI, "imageBaseURI"},
    {R_USAGE, "usage"},
    {R_IGNORED, "xmlns:xsi"},
    {R_IGNORED, "xsi:noNamespaceSchemaLocation"},
    {R_IGNORED, "targetDocument"},
    {R_IGNORED, "entityDocument"},
    {R_IGNORED, "processing"},
    {R_SAMENODE, "pmcatalog"},
    {R_SAMENODE, "aecdatamodel"},
    {R_DISCOVERY, "discovery"},
    {kSection + QRVMEM_PMBREAKDOWN, "pmbreakdown"},
    {kSection + QRVMEM_MFG, "manufacturer"},
    {kSection + QRVMEM_LISTS, "globalList"},
    {kSection + QRVMEM_UOM, "unitofmeasure"},
    {kSection + QRVMEM_GRAPHIC, "graphic"},
    {kSection + QRVMEM_HISTORY, "changeHistory"},
    {kSection + QRVMEM_DATAMAPPING, "datamapping"},
    {R_PROJECT, "project"},
    {R_SYSTEM, "system"},
    {R_MFG, "mfg"},
    {R_FUNCTION, "function"},
    {R_UOM, "uom"},
    {R_IMAGE, "image"},
    {R_HISTORY, "history"},
    {R_MAPPING, "mapping"},
    {R_PROJ, "proj"},
    {R_QUERYFAILURE, "queryFailure"},
    {0, nullptr},
};

enum QueryErrKey { Q_DATE, Q_EXCEPTION, Q_XPATH };
const CRKeyword kQueryErrKeys[] = {
    {Q_DATE, "date"}, {Q_EXCEPTION, "exception"}, {Q_XPATH, "xpath"}, {0, nullptr},
};

enum DiscoveryKey { D_USERNAME, D_USER, D_BILLING, D_PRIVILEGES, D_PRIV, D_SYS };
const CRKeyword kDiscoveryKeys[] = {
    {D_USERNAME, "username"}, {D_USER, "user"},   {D_BILLING, "billing"}, {D_PRIVILEGES, "privileges"},
    {D_PRIV, "priv"},         {D_SYS, "sys"},     {0, nullptr},
};

const CRKeyword kPrivKeys[] = {{0, "name"}, {0, nullptr}};

enum SysKey { S_SYSID, S_DESC, S_APPURI, S_PORTALURI, S_EXPIRATION, S_FEATURES };
const CRKeyword kSysKeys[] = {
    {S_SYSID, "sysID"},     {S_DESC, "desc"},                 {S_APPURI, "appURI"}, {S_PORTALURI, "portalURI"},
    {S_EXPIRATION, "expirationDate"}, {S_FEATURES, "features"}, {0, nullptr},
};

} // namespace

CQrvXmlRoot::CQrvXmlRoot(CQrvMemRoot* root, IXMLDOMNode* xml, CQrvMemCont* cont)
    : CQrvXmlReader(xml), current(cont), m_root(root)
{
}

// Only records the failure; it does not stop the walk. A later unknown name replaces the message,
// and QrvParseReply looks at the flag once reading is over.
void CQrvXmlRoot::Fail(const char* name)
{
    failed = TRUE;
    message.Format("Unexpected root property \"%s\"", name);
}

// Works in two steps: header texts and ignored names are settled first, in either form, and
// whatever remains needs an element. Nested readers of this same class handle the document element
// and the sections, all filling the one m_root.
void CQrvXmlRoot::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    const int key = Lookup(kRootKeys, name);
    if (key < 0) {
        Fail(name);
        return;
    }
    switch (key) {
    case R_ACTIVESYSTEM: Text(m_root->activeSystem, text); return;
    case R_CVREF: Text(m_root->ref, text); return;
    case R_CATALOGDATE: Text(m_root->catalogDate, text); return;
    case R_CATALOGNAME: Text(m_root->catalogName, text); return;
    case R_DEFAULTSYSTEMCODE: Text(m_root->defaultSystemCode, text); return;
    case R_FORMATVERSION: Text(m_root->formatVersion, text); return;
    case R_IDPREFIX: Text(m_root->idPrefix, text); return;
    case R_IMAGEBASEURI: Text(m_root->imageBaseURI, text); return;
    case R_USAGE: Text(m_root->usage, text); return;
    // Known names with nothing to store return here, so they never reach Fail.
    case R_IGNORED: return;
    default: break;
    }
    if (!xml)
        return; // an element's name arriving as an attribute
    switch (key) {
    // The nested reader gets no current container, so an item placed directly under the document
    // element, such as a system outside pmbreakdown, is skipped by ReadInto.
    case R_SAMENODE: {
        // A failure inside a section stays with the section's reader and is discarded.
        CQrvXmlRoot same(m_root, xml);
        same.Walk();
        return;
    }
    case R_DISCOVERY:
        ReadChild<CQrvXmlDiscovery, CQrvMemDiscovery>(m_root, xml);
        return;
    // Project elements share one container: the first creates it and later ones find it again. The
    // other sections, in the default case, get a new container for each element.
    case R_PROJECT: {
        CQrvMemCont* projects = m_root->FindCont(QRVMEM_PROJECT);
        if (!projects) {
            projects = new CQrvMemCont(QRVMEM_PROJECT);
            m_root->AddChild(projects);
        }
        CQrvXmlRoot section(m_root, xml, projects);
        section.Walk();
        return;
    }
    // From here to R_PROJ each item is tied to one section kind. An mfg inside graphic, for
    // example, finds a container of the wrong kind and is dropped without failing the reply.
    case R_SYSTEM: ReadInto<CQrvXmlSystem, CQrvMemSystem>(current, QRVMEM_PMBREAKDOWN, xml); return;
    case R_MFG: ReadInto<CQrvXmlMfg, CQrvMemMfg>(current, QRVMEM_MFG, xml); return;
    case R_FUNCTION: ReadInto<CQrvXmlFunction, CQrvMemFunction>(current, QRVMEM_LISTS, xml); return;
    case R_UOM: ReadInto<CQrvXmlUom, CQrvMemUom>(current, QRVMEM_UOM, xml); return;
    case R_IMAGE: ReadInto<CQrvXmlImage, CQrvMemImage>(current, QRVMEM_GRAPHIC, xml); return;
    case R_HISTORY: ReadInto<CQrvXmlHistory, CQrvMemHistory>(current, QRVMEM_HISTORY, xml); return;
    case R_MAPPING: ReadInto<CQrvXmlNmap, CQrvMemNmap>(current, QRVMEM_DATAMAPPING, xml); return;
    case R_PROJ: ReadInto<CQrvXmlProj, CQrvMemProj>(current, QRVMEM_PROJECT, xml); return;
    // The flag and the message go to the reader that met the element, so the reply fails only when
    // that is the top reader. The flag is set before the details are read, so a queryFailure
    // without an exception still fails, with message left as it was.
    case R_QUERYFAILURE: {
        failed = TRUE;
        CQrvXmlQueryErr err(this, xml);
        err.Walk();
        return;
    }
    default: {
        // A section container of the kind the key carries, appended to the document root.
        auto* section = new CQrvMemCont(key - R_SECTION_BASE);
        m_root->AddChild(section);
        // Passing the section as current is what lets ReadInto accept its items. Subtracting the
        // base has just undone the table's addition, so the container's kind equals the one the
        // items ask for.
        CQrvXmlRoot reader(m_root, xml, section);
        reader.Walk();
        return;
    }
    }
}

// Here m_root is the root reader, not the document: the texts land in its public fields, from
// which QrvParseReply takes the error.
void CQrvXmlQueryErr::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kQueryErrKeys, name)) {
    case Q_DATE: Text(m_root->date, text); break;
    case Q_EXCEPTION: Text(m_root->message, text); break;
    case Q_XPATH: Text(m_root->xpath, text); break;
    default: break;
    }
}

// Only username is a text field; the other names are containers or records and are ignored when
// they arrive as attributes.
void CQrvXmlDiscovery::OnValue(const char* name, const char* text, IXMLDOMNode* xml)
{
    const int key = Lookup(kDiscoveryKeys, name);
    if (key == D_USERNAME) {
        Text(m_target->username, text);
        return;
    }
    if (key < 0 || !xml)
        return;
    switch (key) {
    // A user element adds no node: its username, privileges and systems go into the same discovery
    // record. The nested reader has no current container, so a priv directly inside user is
    // skipped.
    case D_USER: {
        CQrvXmlDiscovery same(m_target, xml);
        same.Walk();
        break;
    }
    // The container is handed to the nested reader as its current one, the only place where a priv
    // is accepted. Each privileges element makes its own container.
    case D_PRIVILEGES: {
        auto* privileges = new CQrvMemCont(QRVMEM_PRIVILEGES);
        m_target->AddChild(privileges);
        CQrvXmlDiscovery reader(m_target, xml, privileges);
        reader.Walk();
        break;
    }
    case D_PRIV: ReadInto<CQrvXmlPriv, CQrvMemPriv>(m_current, QRVMEM_PRIVILEGES, xml); break;
    // Systems need no enclosing element. The first sys creates the shared container and later ones
    // join it, so a record without systems has no such container.
    case D_SYS: {
        CQrvMemCont* systems = m_target->FindCont(QRVMEM_SYS);
        if (!systems) {
            systems = new CQrvMemCont(QRVMEM_SYS);
            m_target->AddChild(systems);
        }
        ReadChild<CQrvXmlSys, CQrvMemSys>(systems, xml);
        break;
    }
    default: break; // billing: skipped with everything in it
    }
}

void CQrvXmlPriv::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    // The table's only name has the value 0 and an unknown name gives -1, so the comparison must
    // be with 0 and not a plain truth test.
    if (Lookup(kPrivKeys, name) == 0)
        Text(m_target->name, text);
}

// Every field is kept as the text received; the expiration date is not parsed or checked here.
void CQrvXmlSys::OnValue(const char* name, const char* text, IXMLDOMNode*)
{
    switch (Lookup(kSysKeys, name)) {
    case S_SYSID: Text(m_target->sysID, text); break;
    case S_DESC: Text(m_target->desc, text); break;
    case S_APPURI: Text(m_target->appURI, text); break;
    case S_PORTALURI: Text(m_target->portalURI, text); break;
    case S_EXPIRATION: Text(m_target->expirationDate, text); break;
    case S_FEATURES: Text(m_target->features, text); break;
    default: break;
    }
}

// The order is fixed: start the stream, walk it, end it, check the reader's flag, then link. Each
// failure deletes the partly filled document, so the caller never receives an incomplete one.
CQrvMemRoot* QrvParseReply(const char* reply, CString& error)
{
    auto* root = new CQrvMemRoot;
    // The reply is read forward only: a reply of tens of megabytes would take many times its
    // size as a tree, and each element is needed only while the model takes its values.
    CQrvXmlRoot reader(root, nullptr);
    if (!reader.StreamText(reply, error)) {
        delete root;
        return nullptr;
    }
    reader.Walk();
    // Because the text is read during the walk, an error far into the reply can show up only after
    // the model has been partly filled. This check comes before the reader's flag, so a stream
    // error takes precedence over an unexpected name or a failed query.
    if (!reader.EndStream(error)) {
        delete root;
        return nullptr;
    }
    if (reader.failed) {
        error = reader.message;
        delete root;
        return nullptr;
    }
    // Linking waits until everything is read, since a reference may name something that comes
    // later in the reply, such as a history record listed after the node that refers to it.
    root->Link();
    return root;
}
