// KeynoteFile.h: a standard-layout keynote file's table (KEYNOTES: DIV, MFORMAT, ROOT, NODE,
// TITLE) built from rows, for the Jet fixture writer. Used by the keynote tests and by the build
// tool that writes the road's keynote database, so it needs no test framework.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/tests/fixtures/JetFixtureWriter.h"

namespace vt::testing {

// One row of the standard layout.
struct KeynoteRow {
    const char* div;
    const char* key;
    bool root; // a division heading
    bool node; // a section heading
    const char* title;
};

// The table KEYNOTES holding `rows` in order.
inline vt::ado::fixtures::JetTable KeynoteTable(const std::vector<KeynoteRow>& rows)
{
    using namespace vt::ado::fixtures;
    JetTable table{"KEYNOTES",
                   {{"DIV", JetType::Text, 2},
                    {"MFORMAT", JetType::Text, 40},
                    {"ROOT", JetType::Bool},
                    {"NODE", JetType::Bool},
                    {"TITLE", JetType::Memo}},
                   {}};
    for (const KeynoteRow& r : rows)
        table.rows.push_back({std::string(r.div), std::string(r.key), std::string(r.root ? "1" : "0"),
                              std::string(r.node ? "1" : "0"), std::string(r.title)});
    return table;
}

} // namespace vt::testing
