// RoadSettings.h: the settings the CAD host with the plug-in reads when the road starts it (and
// a test that runs the host as the road runs it): the user-master site and the portal account of
// a loopback portal, the project database and the entity-mapping file on the data drive, the
// folder the host loads its applications from; and the road's door mapping stored in that
// entity-mapping file. They are written into the settings VELLUMTIDE_REGISTRY names, on the data
// drive VELLUMTIDE_HOME names, as the programs started afterwards read them.
#pragma once

#include <string>

namespace vt::road {

// The project database and the entity-mapping file the settings name (on the data drive C:).
extern const char kRoadProjectFile[];
extern const char kRoadMapFile[];

// Points the settings at the loopback portal listening on 127.0.0.1:port: the user-master site,
// the portal account named in <share>/portal/accounts.xml, the trace log (a POSIX path), the
// project database (unless one is named already) and the entity-mapping file, and the folder of
// the plug-in, where the host finds its applications. "" or the reason. `master` receives the
// user-master address and `portalUser` the portal account's name.
std::string PointSettingsAtPortal(int port, const std::string& share, const std::string& plugins,
                                  const std::string& trace, std::string& master, std::string& portalUser);

// Stores the mapping DOOR of the shipped <share>/road/doors.entmap in the entity-mapping file the
// settings name, unless that file holds it already; `stored` tells which. "" or the reason.
std::string StoreDoorMapping(const std::string& share, bool& stored);

} // namespace vt::road
