// RoadPortal.h: the road's portal steps and its loopback portal for the data-manager steps.
//
// The portal steps (after the host steps, in the data-manager steps' folder: RoadOwnData.h): a
// sample project stored once (later runs find it again), the loopback portal started on a free
// port with the shipped catalogue, the user check and discovery against it, the system tree
// stored as the sample project's menu tree, the sample project uploaded as a new project and its
// dataset found among those the portal kept; each step printed. The portal is stopped before
// it returns.
//
// LoopbackPortal is such a portal for a step of its own: the program started with its standard
// input on a pipe (closing it stops the program), the datasets it accepts kept in a folder of
// the data drive; while it lives the data manager talks to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vt::road {

struct OwnScenario;

class LoopbackPortal {
public:
    LoopbackPortal();
    // Frees the catalogue client's queue and stops the portal.
    ~LoopbackPortal();
    LoopbackPortal(const LoopbackPortal&) = delete;
    LoopbackPortal& operator=(const LoopbackPortal&) = delete;

    // Starts it, points the user-master address at it and fills in the catalogue's accounts
    // where none is set; "" or the reason. With makeProjects a new project registered with a
    // template as its type is made from it by the portal.
    std::string Start(bool makeProjects);
    // The names of the datasets it accepted so far (sorted), and one dataset's text.
    std::vector<std::string> Uploads() const;
    std::string Upload(const std::string& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Runs the portal steps; "" when each succeeded, else the reason.
std::string PortalSteps(const std::string& runFolder, const OwnScenario& scenario);

} // namespace vt::road
