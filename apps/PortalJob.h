// PortalJob.h: the main job's portal steps: the loopback portal started on a free port with
// the shipped catalogue, the user check and discovery against it, the system tree stored as
// the sample project's menu tree, and the sample project uploaded as a new project; each step
// printed. The portal is stopped before it returns.
//
// LoopbackPortal is the portal of the main road: started the same way, with the datasets it
// accepts kept; while it lives the data manager talks to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CQrvProjInfo;

namespace vt::mainjob {

class LoopbackPortal {
public:
    LoopbackPortal();
    // Frees the catalogue client's queue and stops the portal.
    ~LoopbackPortal();
    LoopbackPortal(const LoopbackPortal&) = delete;
    LoopbackPortal& operator=(const LoopbackPortal&) = delete;

    // Starts it, points the user-master address at it and fills in the catalogue's accounts
    // where none is set; false with the reason printed on standard error. With makeProjects a
    // new project registered with a template as its type is made from it by the portal.
    bool Start(bool makeProjects = false);
    // The names of the datasets it accepted so far (sorted), and one dataset's text.
    std::vector<std::string> Uploads() const;
    std::string Upload(const std::string& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The sample project (stored in the project database) gets the first active system found.
// 0 when every step succeeded, else 1 (the reason printed on standard error).
int RunPortalJob(CQrvProjInfo& sample);

} // namespace vt::mainjob
