// DxfRecover.cpp: a damaged drawing's groups repaired before they are read (see DxfRecover.h).
#include "platform/arx/DxfRecover.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <set>
#include <strings.h>
#include <unordered_set>

#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/DxfFile.h"

namespace vt::arx::dxf {

namespace {

// One group as it stands in the text: its code, and where its value lies (the value is not
// copied).
struct RawGroup {
    size_t at = 0;
    uint32_t length = 0;
    int code = 0;
};

using Groups = std::vector<RawGroup>;

// Calls f(code, value's offset, value's length) for each group of the text, in order; false where
// the text does not split into groups (a code that is no number, a value missing): left for the
// reader, which names the line.
template <class F>
bool EachGroup(std::string_view text, F&& f)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view code = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (nl == std::string_view::npos) {
            if (trimView(code).empty()) return true;
            return false;
        }
        pos = nl + 1;
        if (!code.empty() && code.back() == '\r') code.remove_suffix(1);
        long long c = 0;
        if (!parseInt(code, c) || c < 0 || c > 1071) return trimView(code).empty() && pos >= text.size();
        if (pos > text.size()) return false;
        nl = text.find('\n', pos);
        const size_t at = pos;
        std::string_view value = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        if (value.size() > UINT32_MAX) return false;
        f(static_cast<int>(c), at, value.size());
    }
    return true;
}

// Whether the text needs a repair, found in one pass that holds no group: its framing, the names
// of its sections and of the tables of its TABLES section, and its records' handles (sorted, to
// find one given twice).
bool NeedsRepair(std::string_view text)
{
    auto value = [&](size_t at, size_t length) { return trimView(text.substr(at, length)); };
    bool in = false, header = false, damaged = false;
    int prev = -1;
    size_t prevAt = 0, prevLength = 0;
    bool endsecPending = false; // an ENDSEC of the header, until the group after it is seen
    bool wantName = false, inTables = false, wantTable = false, objects = false, head = false;
    std::set<std::string> sections, tables;
    std::vector<uint64_t> handles;
    const bool split = EachGroup(text, [&](int code, size_t at, size_t length) {
        if (damaged) return;
        if (endsecPending && code != 999) {
            endsecPending = false;
            if (code == 9) damaged = true;
        }
        if (wantName && code != 999) {
            wantName = false;
            if (code == 2) {
                const std::string name(value(at, length));
                header = name == "HEADER";
                inTables = name == "TABLES";
                objects = inTables || name == "BLOCKS" || name == "ENTITIES" || name == "OBJECTS";
                const bool known = header || name == "CLASSES" || objects;
                if (known && !sections.insert(name).second) damaged = true;
            }
        }
        if (wantTable && code == 2) {
            wantTable = false;
            std::string name(value(at, length));
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (!tables.insert(name).second) damaged = true;
        }
        if (code == 0 || code == 9) {
            head = code == 0;
            wantTable = false;
        }
        if (code == 0) {
            const std::string_view v = value(at, length);
            if (v == std::string_view("SECTION")) {
                if (in) damaged = true;
                in = true;
                wantName = true;
                header = inTables = objects = false;
                head = false;
            } else if (v == std::string_view("ENDSEC")) {
                if (in && header) endsecPending = true;
                in = false;
                inTables = objects = false;
            } else if (v == std::string_view("EOF")) {
                if (in) damaged = true;
            } else if (v == std::string_view("TABLE") && inTables) {
                wantTable = true;
            }
        } else if (objects && head && (code == 5 || code == 105)) {
            head = false;
            const std::string_view h = value(at, length);
            uint64_t n = 0;
            auto [end, ec] = std::from_chars(h.data(), h.data() + h.size(), n, 16);
            if (ec == std::errc() && end == h.data() + h.size() && n != 0) handles.push_back(n);
        }
        prev = code;
        prevAt = at;
        prevLength = length;
    });
    (void)prev, (void)prevAt, (void)prevLength;
    if (!split) return false;
    if (damaged) return true;
    std::sort(handles.begin(), handles.end());
    return std::adjacent_find(handles.begin(), handles.end()) != handles.end();
}

// The repairs told one by one; past this many, their number only (a hostile file may hold
// millions).
constexpr size_t kToldRepairs = 20;

class Recovery {
public:
    Recovery(std::string& data, size_t textStart) : m_data(data), m_start(textStart) {}

    std::string_view value(const RawGroup& g) const
    {
        return trimView(std::string_view(m_data).substr(m_start + g.at, g.length));
    }
    bool is(const RawGroup& g, int code, std::string_view v) const { return g.code == code && value(g) == v; }
    // A group of a value the repair gives, appended to the text with its code's line before it
    // (as a save writes it), so that it reads as a group of the file does.
    RawGroup made(int code, std::string_view v)
    {
        const std::string c = std::to_string(code);
        if (!m_data.empty() && m_data.back() != '\n') m_data += '\n';
        if (c.size() < 3) m_data.append(3 - c.size(), ' ');
        m_data += c;
        m_data += '\n';
        RawGroup g;
        g.code = code;
        g.at = m_data.size() - m_start;
        g.length = static_cast<uint32_t>(v.size());
        m_data += v;
        m_data += '\n';
        return g;
    }
    // The line the group's code stands on in the file (or in the text a binary file became).
    size_t lineOf(const RawGroup& g) const
    {
        const std::string_view text = std::string_view(m_data).substr(m_start, std::min(g.at, m_data.size() - m_start));
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    void tell(const RawGroup* at, const std::string& what)
    {
        if (m_repairs.size() < kToldRepairs) {
            m_repairs.push_back(at && at->at + m_start < m_data.size() ? "line " + std::to_string(lineOf(*at)) + ": " + what : what);
        } else {
            ++m_untold;
        }
    }
    std::vector<std::string> repairs()
    {
        if (m_untold) m_repairs.push_back(std::to_string(m_untold) + " more repairs of the same kinds");
        return std::move(m_repairs);
    }

    // Sections ended, stray header ENDSECs dropped; whether anything changed.
    bool frame(Groups& g);
    // Sections of one name merged; whether anything changed.
    bool mergeSections(Groups& g);
    // Tables of one name in the TABLES section merged; whether anything changed.
    bool mergeTables(Groups& g);
    // Handles given twice renumbered; whether anything changed.
    bool renumber(Groups& g);

private:
    // The index after the record that starts at i (its code 0 group): the next code 0.
    static size_t recordEnd(const Groups& g, size_t i)
    {
        size_t k = i + 1;
        while (k < g.size() && g[k].code != 0) ++k;
        return k;
    }

    std::string& m_data;
    size_t m_start;
    std::vector<std::string> m_repairs;
    size_t m_untold = 0;
};

bool Recovery::frame(Groups& g)
{
    // Whether a repair is needed at all, before anything is copied.
    auto damaged = [&]() {
        bool in = false, header = false;
        for (size_t i = 0; i < g.size(); ++i) {
            if (g[i].code != 0) continue;
            const std::string_view v = value(g[i]);
            if (v == std::string_view("SECTION")) {
                if (in) return true;
                in = true;
                size_t n = i + 1;
                while (n < g.size() && g[n].code == 999) ++n;
                header = n < g.size() && is(g[n], 2, "HEADER");
            } else if (v == std::string_view("ENDSEC")) {
                size_t n = i + 1;
                while (n < g.size() && g[n].code == 999) ++n;
                if (in && header && n < g.size() && g[n].code == 9) return true;
                in = false;
            } else if (v == std::string_view("EOF")) {
                return in;
            }
        }
        return false;
    };
    if (!damaged()) return false;
    Groups out;
    out.reserve(g.size() + 8);
    bool in = false, header = false;
    std::string name;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].code == 0) {
            const std::string v(value(g[i])); // a copy: a repair's value moves the text
            if (v == "SECTION" || v == "EOF") {
                if (in) {
                    tell(&g[i], "the section " + name + " has no ENDSEC: it ends where the " +
                                    (v == "EOF" ? std::string("file ends") : std::string("next section begins")));
                    out.push_back(made(0, "ENDSEC"));
                }
                in = v == "SECTION";
                size_t n = i + 1;
                while (n < g.size() && g[n].code == 999) ++n;
                name = in && n < g.size() && g[n].code == 2 ? std::string(value(g[n])) : std::string();
                header = name == "HEADER";
            } else if (v == "ENDSEC") {
                size_t n = i + 1;
                while (n < g.size() && g[n].code == 999) ++n;
                if (in && header && n < g.size() && g[n].code == 9) {
                    tell(&g[i], "an ENDSEC inside the header, header variables after it: left out");
                    continue;
                }
                in = false;
            }
        }
        out.push_back(g[i]);
    }
    g.swap(out);
    return true;
}

bool Recovery::mergeSections(Groups& g)
{
    // The sections: [start, end) from "0 SECTION" to after its "0 ENDSEC", with what follows it
    // up to the next section (comments) kept with it.
    struct Section {
        std::string name;
        size_t start, body, endsec, end; // SECTION, its first group after the name, ENDSEC, the next section
    };
    std::vector<Section> sections;
    size_t i = 0;
    while (i < g.size() && !is(g[i], 0, "SECTION")) ++i;
    const size_t prefixEnd = i;
    size_t tail = g.size();
    while (i < g.size()) {
        Section s;
        s.start = i;
        size_t n = i + 1;
        while (n < g.size() && g[n].code == 999) ++n;
        if (n >= g.size() || g[n].code != 2) return false; // left for the reader to refuse
        s.name = std::string(value(g[n]));
        s.body = n + 1;
        size_t k = s.body;
        while (k < g.size() && !(g[k].code == 0 && (value(g[k]) == std::string_view("ENDSEC") || value(g[k]) == std::string_view("SECTION") || value(g[k]) == std::string_view("EOF")))) ++k;
        if (k >= g.size() || !is(g[k], 0, "ENDSEC")) return false;
        s.endsec = k;
        ++k;
        while (k < g.size() && !(g[k].code == 0 && (value(g[k]) == std::string_view("SECTION") || value(g[k]) == std::string_view("EOF")))) ++k;
        s.end = k;
        sections.push_back(s);
        i = k;
        if (i < g.size() && is(g[i], 0, "EOF")) {
            tail = i;
            break;
        }
    }
    // Sections the reader knows; others are each kept as read, in their places.
    auto known = [](const std::string& n) {
        return n == "HEADER" || n == "CLASSES" || n == "TABLES" || n == "BLOCKS" || n == "ENTITIES" || n == "OBJECTS";
    };
    bool twice = false;
    for (size_t a = 0; a < sections.size() && !twice; ++a)
        for (size_t b = a + 1; b < sections.size() && !twice; ++b)
            twice = known(sections[a].name) && sections[a].name == sections[b].name;
    if (!twice) return false;

    Groups out;
    out.reserve(g.size());
    out.insert(out.end(), g.begin(), g.begin() + static_cast<std::ptrdiff_t>(prefixEnd));
    std::vector<bool> merged(sections.size(), false);
    for (size_t a = 0; a < sections.size(); ++a) {
        if (merged[a]) continue;
        const Section& s = sections[a];
        out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(s.start), g.begin() + static_cast<std::ptrdiff_t>(s.endsec));
        // The header variables given so far, by name.
        std::set<std::string> variables;
        if (s.name == "HEADER")
            for (size_t k = s.body; k < s.endsec; ++k)
                if (g[k].code == 9) variables.insert(std::string(value(g[k])));
        std::vector<size_t> later;
        for (size_t b = a + 1; b < sections.size(); ++b) {
            if (!known(s.name) || sections[b].name != s.name) continue;
            merged[b] = true;
            later.push_back(b);
            const Section& t = sections[b];
            tell(&g[t.start], "a second " + s.name + " section: read as part of the first");
            if (s.name != "HEADER") {
                out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(t.body), g.begin() + static_cast<std::ptrdiff_t>(t.endsec));
                continue;
            }
            for (size_t k = t.body; k < t.endsec;) {
                size_t e = k + 1;
                while (e < t.endsec && g[e].code != 9) ++e;
                if (g[k].code != 9 || variables.insert(std::string(value(g[k]))).second)
                    out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(k), g.begin() + static_cast<std::ptrdiff_t>(e));
                k = e;
            }
        }
        out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(s.endsec), g.begin() + static_cast<std::ptrdiff_t>(s.end));
        // What followed the later sections (comments) follows the merged one.
        for (size_t b : later)
            out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(sections[b].endsec) + 1,
                       g.begin() + static_cast<std::ptrdiff_t>(sections[b].end));
    }
    out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(tail), g.end());
    g.swap(out);
    return true;
}

bool Recovery::mergeTables(Groups& g)
{
    // The TABLES section's body.
    size_t from = 0;
    while (from + 1 < g.size() && !(is(g[from], 0, "SECTION") && is(g[from + 1], 2, "TABLES"))) ++from;
    if (from + 1 >= g.size()) return false;
    from += 2;
    size_t to = from;
    while (to < g.size() && !(g[to].code == 0 && value(g[to]) == std::string_view("ENDSEC"))) ++to;

    struct Record {
        size_t from, to;
    };
    struct Table {
        std::string name;
        Record head;
        std::vector<Record> records;
        Record end; // its ENDTAB, with what follows it up to the next table
    };
    std::vector<Table> tables;
    size_t i = from;
    while (i < to && g[i].code != 0) ++i; // comments before the first table stay
    const size_t lead = i;
    while (i < to) {
        if (!is(g[i], 0, "TABLE")) return false; // left for the reader
        Table t;
        t.head = {i, recordEnd(g, i)};
        for (size_t k = t.head.from + 1; k < t.head.to; ++k)
            if (g[k].code == 2) {
                t.name = std::string(value(g[k]));
                break;
            }
        i = t.head.to;
        while (i < to && !(g[i].code == 0 && (value(g[i]) == std::string_view("ENDTAB") || value(g[i]) == std::string_view("TABLE")))) {
            const size_t e = std::min(recordEnd(g, i), to);
            t.records.push_back({i, e});
            i = e;
        }
        if (i >= to || !is(g[i], 0, "ENDTAB")) return false;
        t.end = {i, std::min(recordEnd(g, i), to)};
        i = t.end.to;
        tables.push_back(std::move(t));
    }
    bool twice = false;
    for (size_t a = 0; a < tables.size() && !twice; ++a)
        for (size_t b = a + 1; b < tables.size() && !twice; ++b) twice = strcasecmp(tables[a].name.c_str(), tables[b].name.c_str()) == 0;
    if (!twice) return false;

    auto nameOf = [&](const Record& r) {
        for (size_t k = r.from + 1; k < r.to; ++k)
            if (g[k].code == 2) return std::string(value(g[k]));
        return std::string();
    };
    auto append = [&](Groups& out, const Record& r) {
        out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(r.from), g.begin() + static_cast<std::ptrdiff_t>(r.to));
    };
    Groups out;
    out.reserve(g.size());
    out.insert(out.end(), g.begin(), g.begin() + static_cast<std::ptrdiff_t>(lead));
    std::vector<bool> merged(tables.size(), false);
    for (size_t a = 0; a < tables.size(); ++a) {
        if (merged[a]) continue;
        const Table& t = tables[a];
        append(out, t.head);
        std::set<std::string> names;
        for (const Record& r : t.records) {
            std::string n = nameOf(r);
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            names.insert(n);
            append(out, r);
        }
        for (size_t b = a + 1; b < tables.size(); ++b) {
            if (strcasecmp(tables[b].name.c_str(), t.name.c_str()) != 0) continue;
            merged[b] = true;
            tell(&g[tables[b].head.from], "a second " + t.name + " table: its records read as the first's");
            for (const Record& r : tables[b].records) {
                const std::string shown = nameOf(r);
                std::string n = shown;
                std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (!names.insert(n).second) {
                    tell(&g[r.from], "the " + t.name + " record \"" + shown + "\" given again: left out, the first kept");
                    continue;
                }
                append(out, r);
            }
        }
        append(out, t.end);
    }
    out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(to), g.end());
    g.swap(out);
    return true;
}

bool Recovery::renumber(Groups& g)
{
    // A record's handle: its first 5 (105 of a dimension style) after its code 0, as the reader
    // takes it; a header variable's value is none.
    auto handleAt = [&](size_t i, uint64_t& h) {
        const std::string_view v = value(g[i]);
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), h, 16);
        return ec == std::errc() && end == v.data() + v.size() && h != 0;
    };
    // Records of the sections of objects only: a section the reader does not know is kept as
    // read, handles and all.
    auto eachHandle = [&](auto&& f) {
        bool head = false, objects = false;
        for (size_t i = 0; i < g.size(); ++i) {
            const int code = g[i].code;
            if (code == 0 || code == 9) {
                head = code == 0;
                if (code == 0 && value(g[i]) == std::string_view("SECTION")) {
                    size_t n = i + 1;
                    while (n < g.size() && g[n].code == 999) ++n;
                    const std::string_view name = n < g.size() && g[n].code == 2 ? value(g[n]) : std::string_view();
                    objects = name == std::string_view("TABLES") || name == std::string_view("BLOCKS") ||
                              name == std::string_view("ENTITIES") || name == std::string_view("OBJECTS");
                    head = false;
                } else if (code == 0 && value(g[i]) == std::string_view("ENDSEC")) {
                    objects = false;
                }
                continue;
            }
            if (!objects || !head || (code != 5 && code != 105)) continue;
            head = false;
            uint64_t h = 0;
            if (handleAt(i, h)) f(i, h);
        }
    };
    // Whether any handle is given twice, in little memory: the handles sorted.
    std::vector<uint64_t> all;
    eachHandle([&](size_t, uint64_t h) { all.push_back(h); });
    std::sort(all.begin(), all.end());
    if (std::adjacent_find(all.begin(), all.end()) == all.end()) return false;
    uint64_t top = all.back();
    std::vector<uint64_t>().swap(all);
    if (top >= UINT64_MAX - 1) return false; // no handle above them: left for the reader
    std::unordered_set<uint64_t> seen;
    eachHandle([&](size_t i, uint64_t h) {
        if (seen.insert(h).second || top >= UINT64_MAX - 1) return;
        char buf[32];
        AcDbHandle(++top).getIntoAsciiBuffer(buf, sizeof buf);
        tell(&g[i], "the handle " + std::string(value(g[i])) + " is used twice: the later record takes the handle " + buf);
        g[i] = made(g[i].code, buf);
        seen.insert(top);
    });
    return true;
}

} // namespace

std::vector<std::string> RecoverText(std::string& data, size_t textStart)
{
    if (!NeedsRepair(std::string_view(data).substr(textStart))) return {};
    Groups groups;
    EachGroup(std::string_view(data).substr(textStart), [&](int code, size_t at, size_t length) {
        RawGroup g;
        g.code = code;
        g.at = at;
        g.length = static_cast<uint32_t>(length);
        groups.push_back(g);
    });
    const std::string_view first = std::string_view(data).substr(textStart, data.find('\n', textStart) - textStart);
    const char* end = !first.empty() && first.back() == '\r' ? "\r\n" : "\n";
    Recovery r(data, textStart);
    r.frame(groups);
    r.mergeSections(groups);
    r.mergeTables(groups);
    r.renumber(groups);
    // The repaired text: each group's lines as the file wrote them (its code's line and its value).
    std::string out(data, 0, textStart);
    out.reserve(data.size() + 64);
    const std::string_view text = std::string_view(data).substr(textStart);
    for (const RawGroup& g : groups) {
        const size_t codeEnd = g.at - 1;
        const size_t from = codeEnd == 0 ? 0 : text.rfind('\n', codeEnd - 1);
        const size_t start = from == std::string_view::npos || codeEnd == 0 ? 0 : from + 1;
        out.append(text.substr(start, g.at + g.length - start));
        out += end;
    }
    data.swap(out);
    return r.repairs();
}
} // namespace vt::arx::dxf
