// RoadPlansmith.h: the road's step with the tray program: a second run of the CAD host with the
// plug-in on the kept drawing waits for a keynote that the tray program, headless with a
// scenario and a script of its own, drags out of its keynote dialog after it has opened the
// road's project through the data manager (Tessacom) from its panel. The label the plug-in
// makes of the drop is placed and the drawing saved.
//
// Error contract: PlansmithDrop answers "" when the host saw the drop, the label was placed and
// the drawing saved; otherwise why not, naming the program and the file to look at.
#pragma once

#include <string>
#include <vector>

namespace vt::road {

// The keynote the tray program drags, and its text in the road's keynote database.
extern const char kPlansmithKeynote[];
extern const char kPlansmithKeynoteText[];

struct PlansmithDropRun {
    std::string run;               // the run folder
    std::string bin;               // the programs
    std::string share;             // what they ship
    std::string plugins;           // the plug-in and the in-process servers
    std::string drawing;           // the kept drawing, relative to the run folder
    std::string scenario;          // the host's scenario (the road's)
    std::string mapFile;           // the entity-mapping file of the settings (Windows form)
    std::vector<std::string> env;  // the road's settings for the programs it starts
    int seconds = 600;             // time limit of each program
    // This run's own files (numbered per run on the folder): the host's transcript and standard
    // error, and the tray program's output. Whatever they hold is removed first: the step starts
    // the tray program once the host's transcript says it waits, which another run's transcript
    // must never say for it.
    std::string transcript, hostErrors, trayOutput;
};

std::string PlansmithDrop(const PlansmithDropRun& r);

// How many labels the tray program's drops have placed in the kept drawing of the run folder
// (over every run on it).
int PlansmithLabels(const std::string& runFolder);

} // namespace vt::road
