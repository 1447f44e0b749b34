// make_road_keynotes.cpp: writes the road's keynote database, a standard-layout keynote file
// (table KEYNOTES: DIV, MFORMAT, ROOT, NODE, TITLE) of a few divisions, sections and keynotes,
// with the Jet writer the keynote tests use. Run at build time; the file ships with the road.
// usage: make_road_keynotes <output .mdb>
#include <cstdio>
#include <string>

#include "keynotes/tests/KeynoteFile.h"

namespace {

// Divisions in order, each heading first, its sections each followed by their keynotes. The
// road drags "08 11 00.A1" from the tree.
const std::vector<vt::testing::KeynoteRow> kRows = {
    {"03", "03 00 00", true, false, "CONCRETE"},
    {"03", "03 30 00", false, true, "CAST-IN-PLACE CONCRETE"},
    {"03", "03 30 00.A1", false, false, "Concrete slab on grade"},
    {"03", "03 30 00.A2", false, false, "Exposed concrete finish"},
    {"08", "08 00 00", true, false, "OPENINGS"},
    {"08", "08 11 00", false, true, "METAL DOORS AND FRAMES"},
    {"08", "08 11 00.A1", false, false, "Hollow metal door frame"},
    {"08", "08 11 00.A2", false, false, "Fire-rated door assembly"},
    {"08", "08 71 00", false, true, "DOOR HARDWARE"},
    {"08", "08 71 00.A1", false, false, "Hinge set"},
    {"08", "08 71 00.B1", false, false, "Lever lockset"},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_road_keynotes <output .mdb>\n");
        return 2;
    }
    const std::string why = vt::ado::fixtures::WriteJetDatabase(argv[1], {vt::testing::KeynoteTable(kRows)});
    if (!why.empty()) {
        std::fprintf(stderr, "make_road_keynotes: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    return 0;
}
