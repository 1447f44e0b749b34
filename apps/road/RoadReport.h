// RoadReport.h: what the project database holds after the road, as the report's text: every
// project, its worksheets with each page's values, its drawings and their entity assignments.
#pragma once

#include <string>

namespace vt::road {

// The report of the project database the settings name; a line saying why when it cannot be
// opened. The database is closed again afterwards.
std::string ProjectReport();

} // namespace vt::road
