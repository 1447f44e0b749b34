// PortalJob.h: the main job's portal steps: the loopback portal started on a free port with
// the shipped catalogue, the user check and discovery against it, the system tree stored as
// the sample project's menu tree, and the sample project uploaded as a new project; each step
// printed. The portal is stopped before it returns.
#pragma once

class CQrvProjInfo;

namespace vt::mainjob {

// The sample project (stored in the project database) gets the first active system found.
// 0 when every step succeeded, else 1 (the reason printed on standard error).
int RunPortalJob(CQrvProjInfo& sample);

} // namespace vt::mainjob
