// RoadReport.h: what the project database holds after the road, as the report's text: every
// project, its worksheets with each page's values (deleted pages counted apart and marked), its
// drawings and their entity assignments.
#pragma once

#include <string>
#include <vector>

namespace vt::road {

// The report of the project database the settings name; a line saying why when it cannot be
// opened. The database is closed again afterwards.
std::string ProjectReport();

// The value of the property named `property` of every live page (not deleted) of the worksheet
// `sheetID` of each project, in page order (the rows a schedule of that worksheet shows); empty
// when the database or the worksheet is missing.
std::vector<std::string> PageValues(const char* sheetID, const char* property);

} // namespace vt::road
