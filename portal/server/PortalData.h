// PortalData.h: the loopback portal's data (catalogue, projects, accounts) loaded from its data
// folder with libxml2, and the replies built from it. Read-only once loaded; reply building
// takes one lock, so that the libxml2 documents are used by one request at a time.
#pragma once

#include <libxml/tree.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace portal {

struct Account {
    std::string name, password;
    std::set<std::string> systems;
};

// The filter of a request (p[i] and v[i] pairs): a property's product description (the
// propDefn's productDesc, which names a product's prop by its desc) -> value.
using Filter = std::map<std::string, std::string>;

class PortalData {
public:
    ~PortalData();
    // Loads catalogue.xml, projects.xml and accounts.xml of the folder; false with a message.
    bool Load(const std::string& folder, std::string& error);

    const std::string& ImageFolder() const { return m_images; }
    // The systems of the catalogue, code -> description, in document order.
    const std::vector<std::pair<std::string, std::string>>& Systems() const { return m_systems; }
    bool HasSystem(const std::string& code) const;
    const Account* FindUser(const std::string& name) const;
    const Account& PortalAccount() const { return m_portal; }
    // Whether some user with that password works in the system.
    bool UserWithPassword(const std::string& password, const std::string& system) const;

    // The discovery reply for a user (no systems for an unknown one); bases are made from
    // origin ("http://127.0.0.1:<port>").
    std::string Discovery(const std::string& user, const std::string& origin);
    // fetch.do by xpath: the nodes the expression selects, each without its content, under
    // copies of the first one's ancestors. A bad expression gives a queryFailure.
    std::string FetchXpath(const std::string& xpath);
    // fetch.do by node id: the node with its own content and its child nodes down to depth
    // levels, elements whose name matches exclude left out, under copies of its ancestors;
    // the catalogue's lists (filtered), units, images and history beside it.
    std::string FetchNode(const std::string& id, int depth, const std::string& exclude, const Filter& filter);
    // fetch.do by manufacturer: the manufacturer with the product groups mapped to the node
    // (all when id is empty) and the products that match the filter.
    std::string FetchMfg(const std::string& id, const std::string& mfgName, const Filter& filter);
    // fetchProjects.do: every project without its instances, or the one numbered number with
    // them.
    std::string Projects(const std::string& number);
    // A dataset that registers a new project (a proj of status NEW): the portal makes the project
    // from the template its projTypeREF names (by name or id), with the template's instances, so
    // that a later fetchProjects.do of its number answers it. A number the portal holds already,
    // or a template it does not know, adds nothing. True when a project was added.
    bool RegisterNewProject(xmlDocPtr dataset);

private:
    std::mutex m_lock;
    xmlDocPtr m_catalogue = nullptr;
    xmlDocPtr m_projects = nullptr;
    std::string m_images;
    std::vector<std::pair<std::string, std::string>> m_systems;
    std::vector<Account> m_users;
    Account m_portal;
};

// A queryFailure reply.
std::string QueryFailure(const std::string& exception, const std::string& xpath = "");

} // namespace portal
