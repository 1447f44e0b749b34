// PortalData.cpp: loading the loopback portal's data and building its XML replies with
// libxml2 (no network, no DTD, no entity expansion).
#include "PortalData.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cctype>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

namespace portal {

namespace {

// XML_PARSE_NOBLANKS drops ignorable whitespace nodes, so the indentation of the data files does
// not reach the replies. NOERROR and NOWARNING silence libxml2's own messages; Load reports a
// failed file through its error argument instead.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// Counted in bytes. FetchNode tests it before std::regex compiles the pattern, so an overlong one
// costs no compile time.
constexpr size_t kMaxPatternLength = 200;
constexpr size_t kMaxXpathLength = 2000;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// A missing attribute and an empty one both come back as "", so callers cannot tell them apart.
// xmlGetProp returns an allocated copy, which has to be released with xmlFree.
std::string Attr(xmlNodePtr node, const char* name)
{
    xmlChar* v = xmlGetProp(node, X(name));
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

// Accepts null and nodes that are not elements and answers false for them, so sibling loops can
// call it without testing the node first.
bool Named(xmlNodePtr node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

// Needs a non-null node; callers check that it is an element before asking for its name.
std::string Name(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

// Lets Doc free a whole reply tree on every return path. A node attached to the document belongs
// to it and must not be freed separately.
struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

std::string Serialize(xmlDocPtr doc)
{
    // libxml2 allocates the buffer. The text is copied out by its reported length before xmlFree
    // releases it.
    xmlChar* buf = nullptr;
    int len = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &len, "UTF-8");
    std::string out(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
    xmlFree(buf);
    return out;
}

// A new reply document whose root element copies the attributes of source's.
Doc NewReply(xmlNodePtr sourceRoot, xmlNodePtr& root)
{
    Doc doc(xmlNewDoc(X("1.0")));
    // The last argument 2 copies a node's attributes and namespaces but not its children, while 1
    // copies the whole subtree. The copy functions below rely on this difference.
    root = xmlDocCopyNode(sourceRoot, doc.get(), 2);
    xmlDocSetRootElement(doc.get(), root);
    return doc;
}

// Copies of node's ancestors below the document's root element, outermost first, appended
// under parent; answers the innermost copy (parent itself when there are none).
xmlNodePtr CopyAncestors(xmlNodePtr node, xmlNodePtr parent, xmlDocPtr doc)
{
    std::vector<xmlNodePtr> chain;
    // The walk stops below the root element, whose parent is the document and not an element. For
    // root/a/b/node the chain is b, a; for a direct child of the root it is empty and parent is
    // returned unchanged.
    for (xmlNodePtr a = node->parent; a && a->type == XML_ELEMENT_NODE && a->parent &&
                                      a->parent->type == XML_ELEMENT_NODE;
         a = a->parent)
        chain.push_back(a);
    // The chain was collected from the inside out, so it is walked backwards to nest the outermost
    // copy first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        parent = xmlAddChild(parent, xmlDocCopyNode(*it, doc, 2));
    return parent;
}

// Whether a list item carrying a filter attribute ("PROP:VALUE;...") passes the request's
// filter: every property the request gives must have the item's value.
bool ItemPasses(xmlNodePtr item, const Filter& filter)
{
    // With the item filter "A:1;B:2", a request giving A=1 passes, one giving B=3 fails, and one
    // giving C=9 passes because the item says nothing about C. An item without the attribute
    // passes.
    std::string spec = Attr(item, "filter");
    std::stringstream in(spec);
    std::string pair;
    while (std::getline(in, pair, ';')) {
        // The first colon splits the pair, so "A:1:2" means property A with the value "1:2". A
        // piece without a colon is ignored.
        size_t colon = pair.find(':');
        if (colon == std::string::npos)
            continue;
        auto f = filter.find(pair.substr(0, colon));
        if (f != filter.end() && f->second != pair.substr(colon + 1))
            return false;
    }
    return true;
}

// A deep copy of src without the elements whose name exclude matches, without list items the
// filter rejects, and without the items' filter attributes.
xmlNodePtr CopyFiltered(xmlNodePtr src, xmlDocPtr doc, const std::regex* exclude, const Filter& filter)
{
    // Only the descendants are tested against exclude and filter. The caller decides about src
    // itself, which is copied in any case.
    xmlNodePtr copy = xmlDocCopyNode(src, doc, 2);
    if (Named(src, "item"))
        xmlUnsetProp(copy, X("filter"));
    for (xmlNodePtr c = src->children; c; c = c->next) {
        // Text and CDATA are kept, since they are element content; comments and processing
        // instructions are dropped.
        if (c->type != XML_ELEMENT_NODE) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
                xmlAddChild(copy, xmlDocCopyNode(c, doc, 1));
            continue;
        }
        // regex_match must cover the whole name: "graph" does not exclude an element called
        // graphic, but "graph.*" does. A null exclude leaves out nothing.
        if (exclude && std::regex_match(Name(c), *exclude))
            continue;
        if (Named(c, "item") && !ItemPasses(c, filter))
            continue;
        xmlAddChild(copy, CopyFiltered(c, doc, exclude, filter));
    }
    return copy;
}

// A breakdown node with its own content and its child nodes down to depth levels.
xmlNodePtr CopyNode(xmlNodePtr src, xmlDocPtr doc, int depth, const std::regex* exclude, const Filter& filter)
{
    // Works on a breakdown node, where sub-nodes sit inside a "children" element. Everything else
    // in the node goes through CopyFiltered, and text directly under the node is not copied.
    xmlNodePtr copy = xmlDocCopyNode(src, doc, 2);
    for (xmlNodePtr c = src->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || (exclude && std::regex_match(Name(c), *exclude)))
            continue;
        if (!Named(c, "children")) {
            xmlAddChild(copy, CopyFiltered(c, doc, exclude, filter));
            continue;
        }
        // At depth 0 the "children" element is left out altogether. At depth 1 the direct child
        // nodes appear with their own content, but their "children" elements are left out in turn,
        // because each level of recursion passes depth - 1.
        if (depth <= 0)
            continue;
        xmlNodePtr children = xmlAddChild(copy, xmlDocCopyNode(c, doc, 2));
        for (xmlNodePtr n = c->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && !(exclude && std::regex_match(Name(n), *exclude)))
                xmlAddChild(children, CopyNode(n, doc, depth - 1, exclude, filter));
        }
    }
    return copy;
}

// Searches depth first in document order, through node, its following siblings and all their
// descendants. To search below one element, pass its children pointer; null gives null. A match
// that keeps answering false turns the search into a walk over every element, which is how Load
// collects the systems.
xmlNodePtr FindElement(xmlNodePtr node, const std::function<bool(xmlNodePtr)>& match)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (match(node))
            return node;
        if (xmlNodePtr found = FindElement(node->children, match))
            return found;
    }
    return nullptr;
}

// The value of the product's (or its group's shared) property of that description, and
// whether it has one.
bool ProductValue(xmlNodePtr pmn, xmlNodePtr group, const std::string& desc, std::string& value)
{
    // Compares with the desc attribute because the keys of a Filter are product descriptions.
    auto matches = [&](xmlNodePtr n) { return Named(n, "prop") && Attr(n, "desc") == desc; };
    // The product's own property is looked up first, so it overrides a shared one with the same
    // description. When neither exists, value is left as it was and the answer is false, which
    // FetchMfg takes as no reason to drop the product.
    if (xmlNodePtr p = FindElement(pmn->children, matches)) {
        value = Attr(p, "dispValue");
        return true;
    }
    for (xmlNodePtr s = group->children; s; s = s->next) {
        if (Named(s, "shared")) {
            if (xmlNodePtr p = FindElement(s->children, matches)) {
                value = Attr(p, "dispValue");
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::string QueryFailure(const std::string& exception, const std::string& xpath)
{
    Doc doc(xmlNewDoc(X("1.0")));
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, X("queryFailure"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    // The date is a fixed text, so the same failure gives the same reply each time.
    xmlNewProp(root, X("date"), X("2026-01-15T09:00:00Z"));
    // The message is stored as attribute text and escaped on output, so quotes or angle brackets
    // in it do not break the reply.
    xmlNewProp(root, X("exception"), X(exception.c_str()));
    xmlNewProp(root, X("xpath"), X(xpath.c_str()));
    return Serialize(doc.get());
}

// xmlFreeDoc accepts null, so this also works when Load was not called or stopped before the
// second file.
PortalData::~PortalData()
{
    xmlFreeDoc(m_catalogue);
    xmlFreeDoc(m_projects);
}

bool PortalData::Load(const std::string& folder, std::string& error)
{
    auto read = [&](const char* name, xmlDocPtr& doc, const char* rootName) {
        std::string path = folder + "/" + name;
        // The document is stored before its root is checked, so even one with the wrong root has
        // an owner: the destructor frees the two members, and Load frees accounts itself.
        doc = xmlReadFile(path.c_str(), nullptr, kParseOptions);
        if (!doc || !Named(xmlDocGetRootElement(doc), rootName)) {
            error = path + ": not a readable " + rootName + " document";
            return false;
        }
        return true;
    };
    xmlDocPtr accounts = nullptr;
    // The || stops at the first file that fails, so error names that file and the later ones are
    // not read.
    if (!read("catalogue.xml", m_catalogue, "pmcatalog") || !read("projects.xml", m_projects, "aecdatamodel") ||
        !read("accounts.xml", accounts, "accounts")) {
        xmlFreeDoc(accounts);
        return false;
    }
    for (xmlNodePtr a = xmlDocGetRootElement(accounts)->children; a; a = a->next) {
        if (!Named(a, "user") && !Named(a, "portal"))
            continue;
        Account acc{Attr(a, "name"), Attr(a, "password"), {}};
        // The systems attribute is a list separated by whitespace: "S1 S2" gives the set {S1, S2},
        // and repeated codes collapse.
        std::stringstream systems(Attr(a, "systems"));
        for (std::string s; systems >> s;)
            acc.systems.insert(s);
        // Users add up in document order, while a later portal element replaces an earlier one.
        if (Named(a, "portal"))
            m_portal = acc;
        else
            m_users.push_back(acc);
    }
    xmlFreeDoc(accounts);
    // Without this check the portal account would keep empty fields, and PortalServer::Handle,
    // which compares a request's name and password with it, would accept empty values.
    if (m_portal.name.empty()) {
        error = folder + "/accounts.xml: no portal account";
        return false;
    }
    // The lambda answers false for each element, so FindElement visits the whole catalogue and
    // finds systems at any level.
    FindElement(xmlDocGetRootElement(m_catalogue), [&](xmlNodePtr n) {
        if (Named(n, "system"))
            m_systems.emplace_back(Attr(n, "sysID"), Attr(n, "desc"));
        return false;
    });
    m_images = folder + "/images";
    return true;
}

bool PortalData::HasSystem(const std::string& code) const
{
    for (const auto& s : m_systems) {
        if (s.first == code)
            return true;
    }
    return false;
}

// The pointer refers into m_users, which Load fills and the other methods leave alone, so it stays
// valid as long as the PortalData object does and Load is not run again. Names compare exactly,
// including case; of duplicates the first wins.
const Account* PortalData::FindUser(const std::string& name) const
{
    for (const Account& a : m_users) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

bool PortalData::UserWithPassword(const std::string& password, const std::string& system) const
{
    for (const Account& a : m_users) {
        // An empty password is refused outright, otherwise an account without a password attribute
        // would match it.
        if (!password.empty() && a.password == password && a.systems.count(system))
            return true;
    }
    return false;
}

std::string PortalData::Discovery(const std::string& user, const std::string& origin)
{
    // Takes no lock: it reads the account and system lists that Load copied out, not the shared
    // libxml2 documents.
    Doc doc(xmlNewDoc(X("1.0")));
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, X("discovery"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, X("username"), X(user.c_str()));
    const Account* account = FindUser(user);
    if (!account)
        return Serialize(doc.get());
    xmlNodePtr u = xmlNewChild(root, nullptr, X("user"), nullptr);
    xmlNodePtr privileges = xmlNewChild(u, nullptr, X("privileges"), nullptr);
    xmlNewProp(xmlNewChild(privileges, nullptr, X("priv"), nullptr), X("name"), X("catalogue"));
    // Goes through the catalogue's systems, not the account's, so the reply keeps catalogue order
    // and a code that the catalogue lacks is left out.
    for (const auto& s : m_systems) {
        if (!account->systems.count(s.first))
            continue;
        xmlNodePtr sys = xmlNewChild(root, nullptr, X("sys"), nullptr);
        xmlNewProp(sys, X("sysID"), X(s.first.c_str()));
        xmlNewProp(sys, X("desc"), X(s.second.c_str()));
        // These paths must agree with how PortalServer::Handle splits a request path; system S1
        // gets origin + "/app/S1/".
        xmlNewProp(sys, X("appURI"), X((origin + "/app/" + s.first + "/").c_str()));
        xmlNewProp(sys, X("portalURI"), X((origin + "/portal/" + s.first + "/").c_str()));
        xmlNewProp(sys, X("expirationDate"), X("2030-12-31"));
        xmlNewProp(sys, X("features"), X("catalogue,specifications"));
    }
    return Serialize(doc.get());
}

std::string PortalData::FetchXpath(const std::string& xpath)
{
    if (xpath.size() > kMaxXpathLength)
        return QueryFailure("Expression too long");
    // Held until the reply text is built, because the evaluation and the copying both read
    // m_catalogue.
    std::lock_guard<std::mutex> lock(m_lock);
    xmlXPathContextPtr ctx = xmlXPathNewContext(m_catalogue);
    xmlXPathObjectPtr result = ctx ? xmlXPathEvalExpression(X(xpath.c_str()), ctx) : nullptr;
    std::string reply;
    // An expression that parses but yields a number, string or boolean, such as count(//item), is
    // answered as a bad expression too.
    if (!result || result->type != XPATH_NODESET) {
        reply = QueryFailure("Bad expression", xpath);
    } else {
        xmlNodePtr root = nullptr;
        Doc doc = NewReply(xmlDocGetRootElement(m_catalogue), root);
        xmlNodeSetPtr set = result->nodesetval;
        xmlNodePtr under = nullptr;
        // An expression that selects nothing can leave the node set null. The reply is then the
        // root element with its attributes.
        for (int i = 0; set && i < set->nodeNr; ++i) {
            xmlNodePtr n = set->nodeTab[i];
            // Selected attributes and text are skipped, and so is the catalogue root, since
            // NewReply has already put it in the reply.
            if (n->type != XML_ELEMENT_NODE || n == xmlDocGetRootElement(m_catalogue))
                continue;
            if (!under)
                under = CopyAncestors(n, root, doc.get());
            xmlAddChild(under, xmlDocCopyNode(n, doc.get(), 2));
        }
        reply = Serialize(doc.get());
    }
    // The result holds pointers into m_catalogue, and freeing it does not free those nodes. Both
    // free functions accept null, which covers a failed evaluation.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return reply;
}

std::string PortalData::FetchNode(const std::string& id, int depth, const std::string& exclude, const Filter& filter)
{
    // Compiled before the lock is taken, so a bad pattern is answered without waiting for other
    // requests. An empty exclude leaves the pointer null, meaning no exclusion.
    std::unique_ptr<std::regex> pattern;
    if (!exclude.empty()) {
        if (exclude.size() > kMaxPatternLength)
            return QueryFailure("Pattern too long");
        try {
            pattern = std::make_unique<std::regex>(exclude);
        } catch (const std::regex_error&) {
            return QueryFailure("Bad pattern \"" + exclude + "\"");
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    xmlNodePtr catRoot = xmlDocGetRootElement(m_catalogue);
    // The first match in document order wins if an snID occurs twice.
    xmlNodePtr node = FindElement(catRoot->children, [&](xmlNodePtr n) {
        return (Named(n, "node") || Named(n, "root")) && Attr(n, "snID") == id;
    });
    if (!node)
        return QueryFailure("Node \"" + id + "\" not found");
    xmlNodePtr root = nullptr;
    Doc doc = NewReply(catRoot, root);
    xmlNodePtr under = CopyAncestors(node, root, doc.get());
    xmlAddChild(under, CopyNode(node, doc.get(), depth, pattern.get(), filter));
    // Appended to the reply root after the breakdown. The null pattern means that excludePattern
    // does not thin out these sections, but the filter still applies to their list items.
    for (xmlNodePtr s = catRoot->children; s; s = s->next) {
        if (Named(s, "globalList") || Named(s, "unitofmeasure") || Named(s, "graphic") || Named(s, "changeHistory"))
            xmlAddChild(root, CopyFiltered(s, doc.get(), nullptr, filter));
    }
    return Serialize(doc.get());
}

std::string PortalData::FetchMfg(const std::string& id, const std::string& mfgName, const Filter& filter)
{
    std::lock_guard<std::mutex> lock(m_lock);
    xmlNodePtr catRoot = xmlDocGetRootElement(m_catalogue);
    xmlNodePtr root = nullptr;
    Doc doc = NewReply(catRoot, root);
    xmlNodePtr mfg = FindElement(catRoot->children, [&](xmlNodePtr n) {
        return Named(n, "mfg") && Attr(n, "name") == mfgName;
    });
    if (mfg) {
        xmlNodePtr under = CopyAncestors(mfg, root, doc.get());
        // From here on all removal happens in this copy, so m_catalogue stays whole for later
        // requests.
        xmlNodePtr copy = xmlAddChild(under, CopyFiltered(mfg, doc.get(), nullptr, filter));
        // Drop the groups not mapped to the node and the products the filter rejects.
        xmlNodePtr pmdata = nullptr;
        // If there are several pmdata children, the last one is used.
        for (xmlNodePtr c = copy->children; c; c = c->next)
            pmdata = Named(c, "pmdata") ? c : pmdata;
        for (xmlNodePtr g = pmdata ? pmdata->children : nullptr; g;) {
            // The successor is read before g may be freed; the same holds for after in the product
            // loop.
            xmlNodePtr next = g->next;
            bool mapped = id.empty() || FindElement(g->children, [&](xmlNodePtr n) {
                                            return Named(n, "map") && Attr(n, "snREF") == id;
                                        });
            if (!mapped) {
                xmlUnlinkNode(g);
                xmlFreeNode(g);
                g = next;
                continue;
            }
            for (xmlNodePtr section = g->children; section; section = section->next) {
                if (!Named(section, "product"))
                    continue;
                for (xmlNodePtr p = section->children; p;) {
                    xmlNodePtr after = p->next;
                    // A product goes as soon as one requested property has a different value. With
                    // A=1 and B=2 requested, a product with A=1 and no B stays, and one with A=1
                    // and B=3 is removed.
                    for (const auto& d : filter) {
                        std::string value;
                        if (ProductValue(p, g, d.first, value) && value != d.second) {
                            xmlUnlinkNode(p);
                            xmlFreeNode(p);
                            // p no longer exists, so the remaining properties must not be tested
                            // on it.
                            break;
                        }
                    }
                    p = after;
                }
            }
            g = next;
        }
    }
    return Serialize(doc.get());
}

std::string PortalData::Projects(const std::string& number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    xmlNodePtr projRoot = xmlDocGetRootElement(m_projects);
    xmlNodePtr root = nullptr;
    Doc doc = NewReply(projRoot, root);
    for (xmlNodePtr section = projRoot->children; section; section = section->next) {
        if (!Named(section, "project"))
            continue;
        xmlNodePtr project = xmlAddChild(root, xmlDocCopyNode(section, doc.get(), 2));
        for (xmlNodePtr p = section->children; p; p = p->next) {
            if (!Named(p, "proj"))
                continue;
            // The overview takes each project's attributes and metadata; a given number takes the
            // whole project. An unknown number leaves the "project" sections empty and is not
            // reported as a failure.
            if (number.empty()) {
                xmlNodePtr copy = xmlAddChild(project, xmlDocCopyNode(p, doc.get(), 2));
                for (xmlNodePtr c = p->children; c; c = c->next) {
                    if (Named(c, "metadata"))
                        xmlAddChild(copy, xmlDocCopyNode(c, doc.get(), 1));
                }
            } else if (Attr(p, "projectNumber") == number) {
                xmlAddChild(project, xmlDocCopyNode(p, doc.get(), 1));
            }
        }
    }
    return Serialize(doc.get());
}

bool PortalData::RegisterNewProject(xmlDocPtr dataset)
{
    xmlNodePtr proj = FindElement(xmlDocGetRootElement(dataset),
                                  [](xmlNodePtr n) { return Named(n, "proj") && Attr(n, "status") == "NEW"; });
    if (!proj)
        return false;
    // The dataset belongs to the caller and is read before the lock; the strings are copies, so
    // nothing in m_projects points back into it.
    const std::string number = Attr(proj, "projectNumber"), type = Attr(proj, "projTypeREF");
    if (number.empty() || type.empty())
        return false;
    // This changes m_projects after loading, so it needs the same lock as Projects. Finding a
    // duplicate and adding the project happen under one hold, so two uploads of one number cannot
    // both add it.
    std::lock_guard<std::mutex> lock(m_lock);
    xmlNodePtr section = nullptr, templ = nullptr;
    for (xmlNodePtr s = xmlDocGetRootElement(m_projects)->children; s; s = s->next) {
        if (!Named(s, "project"))
            continue;
        section = section ? section : s;
        // The scan goes on after a template is found, because a project with the same number may
        // still follow.
        for (xmlNodePtr p = s->children; p; p = p->next) {
            if (!Named(p, "proj"))
                continue;
            if (Attr(p, "projectNumber") == number)
                return false;
            std::string kind = Attr(p, "type");
            // "Template" and "TEMPLATE" count as well. The cast to unsigned char is needed because
            // tolower is undefined for negative values.
            for (char& c : kind)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!templ && kind == "template" && (Attr(p, "name") == type || Attr(p, "projID") == type))
                templ = p;
        }
    }
    if (!section || !templ)
        return false;
    // All refusals lie above this line, so a refused dataset leaves m_projects unchanged and no
    // loose node behind.
    xmlNodePtr made = xmlNewNode(nullptr, X("proj"));
    const std::string id = "P-" + number;
    // Number 1042 gets the projID "P-1042". projTypeREF stores the template's projID even when the
    // dataset named the template by its name.
    const std::pair<const char*, std::string> attrs[] = {
        {"projID", id}, {"name", Attr(proj, "name")}, {"type", "PROJECT"}, {"activeSystem", Attr(proj, "activeSystem")},
        {"projTypeREF", Attr(templ, "projID")}, {"projectNumber", number}, {"status", "OPEN"}};
    for (const auto& [name, value] : attrs)
        xmlNewProp(made, X(name), X(value.c_str()));
    for (xmlNodePtr c = templ->children; c; c = c->next) {
        if (Named(c, "instance"))
            xmlAddChild(made, xmlDocCopyNode(c, m_projects, 1));
    }
    // Attaching the node hands it to m_projects, which frees it with the document. It goes into
    // the first "project" section, wherever the template was found.
    xmlAddChild(section, made);
    return true;
}

} // namespace portal
