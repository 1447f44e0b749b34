// SampleDrawing.cpp: the road tour's drawing file: one record a line, fields separated by tabs,
// with tab, line break and backslash escaped, so that any text survives:
//   data <key> <value>            named data
//   entity <handle> <map id>      an entity; its properties follow
//   prop <name> <value>           a property of the entity above
#include "apps/SampleDrawing.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sstream>

#include "platform/win32/path_map.h"

namespace vt::mainjob {

namespace {

// Turns a drawing held in memory into tab-separated text and back. Saving escapes each field and
// writes named data first, then each entity directly followed by its properties; loading splits a
// line at its tabs before undoing the escapes, and relies on that order to know which entity a
// property belongs to. The entity list and the named data are the state that loading, saving,
// lookup and value updates share. Callers outside get copies of entities through the factory
// interface, so changes come back by handle.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Works left to right in one pass, consuming the backslash together with the character after it.
// Backslash, backslash, t therefore becomes a backslash and a plain t, where separate replacements
// could produce a tab. An unknown escape yields the character itself, and a lone backslash at the
// end is kept.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += text[i];
        }
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(Unescape(field));
    // getline reports no field after a final tab, so an empty last value would be lost: "prop",
    // tab, "name", tab gives two fields, and this adds the third that Load requires.
    if (!line.empty() && line.back() == '\t')
        fields.push_back("");
    return fields;
}

} // namespace

CEntity* SampleDrawing::AddEntity(const char* handle, const char* mapId)
{
    auto entity = std::make_unique<CEntity>();
    entity->handle = handle ? handle : "";
    entity->SetMapId(mapId);
    m_entities.push_back(std::move(entity));
    // The entity lives in its own allocation, so the pointer stays valid while the vector grows;
    // it ends when Load clears the list. Handles are not checked for duplicates, and Find returns
    // the first match.
    return m_entities.back().get();
}

CEntity* SampleDrawing::Find(const char* handle) const
{
    for (const auto& e : m_entities) {
        if (e->handle.Compare(handle ? handle : "") == 0)
            return e.get();
    }
    return nullptr;
}

bool SampleDrawing::Load(std::string& why)
{
    std::string posix;
    if (!vt::win32::MapWindowsPath(name.str(), posix)) {
        why = "the path cannot be mapped";
        return false;
    }
    std::ifstream in(posix, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    ClearTables();
    m_entities.clear();
    if (text.empty()) {
        why = "the file is empty";
        return false;
    }
    // Every line is a whole record: anything else is a damaged file (or another kind of file),
    // and nothing of it is taken.
    auto damaged = [&](int number, const std::string& line, const char* what) {
        // Refuses the whole drawing, including the records already read, so a caller never works
        // with half a file. The line goes through ShownBytes because a file of another kind may
        // hold control bytes.
        why = "line " + std::to_string(number) + " " + what + ": \"" + ShownBytes(line) + "\"";
        ClearTables();
        m_entities.clear();
        return false;
    };
    // The entity that prop lines apply to: the latest one read. While it is null a prop line
    // counts as damage, since it would belong to nothing.
    CEntity* current = nullptr;
    size_t pos = 0;
    for (int number = 1; pos < text.size(); ++number) {
        const size_t nl = text.find('\n', pos);
        const std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // Save ends every record with a line break, so a last line without one shows that the file
        // was truncated, even if its fields look complete.
        if (nl == std::string::npos)
            return damaged(number, line, "is cut short (the file ends inside it)");
        pos = nl + 1;
        std::vector<std::string> f = Fields(line);
        if (f.size() == 3 && f[0] == "data")
            DataSet(f[1].c_str(), f[2].c_str());
        else if (f.size() == 3 && f[0] == "entity")
            current = AddEntity(f[1].c_str(), f[2].c_str());
        else if (f.size() == 3 && f[0] == "prop" && current)
            current->SetPropValue(f[1].c_str(), f[2].c_str());
        else
            return damaged(number, line, "is not a record of a drawing");
    }
    return true;
}

std::string ShownBytes(const std::string& bytes, size_t limit)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // Unsigned, so that bytes from 0x80 up do not become negative and index outside kHex. Byte
        // 0x1b has the halves 1 and 11 and is shown as \x1b.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    // The limit counts input bytes, not characters shown, so escapes can make the result longer.
    // Exactly limit bytes get no dots.
    if (bytes.size() > limit)
        out += "...";
    return out;
}

bool SampleDrawing::Exists(const char* windowsPath)
{
    std::string posix;
    struct stat st {};
    return vt::win32::MapWindowsPath(windowsPath ? windowsPath : "", posix) && ::stat(posix.c_str(), &st) == 0;
}

bool SampleDrawing::Save(std::string& why) const
{
    std::string posix;
    if (!vt::win32::MapWindowsPath(name.str(), posix)) {
        why = "the path cannot be mapped";
        return false;
    }
    std::ostringstream text;
    for (INT_PTR i = 0; i < namedData.GetSize(); ++i)
        text << "data\t" << Escape(namedData[i]->name.str()) << '\t' << Escape(namedData[i]->value.str()) << '\n';
    for (const auto& e : m_entities) {
        text << "entity\t" << Escape(e->handle.str()) << '\t' << Escape(e->mapId.str()) << '\n';
        for (INT_PTR i = 0; i < e->pairs.GetSize(); ++i)
            text << "prop\t" << Escape(e->pairs[i]->name.str()) << '\t' << Escape(e->pairs[i]->value.str()) << '\n';
    }
    // Written beside the file and renamed over it: a failed save leaves the old drawing.
    const std::string temp = posix + ".saving";
    {
        // The inner block closes the stream before the rename, and the check follows the flush so
        // that a write error such as a full disk is seen while the old file is still in place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.flush();
        if (!out) {
            why = "the file cannot be written";
            return false;
        }
    }
    if (std::rename(temp.c_str(), posix.c_str()) != 0) {
        why = "the file cannot be replaced";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

CCadEntity* SampleDrawing::EntityFromHandle(const char* handle)
{
    CEntity* found = Find(handle);
    if (!found)
        return nullptr;
    // The caller receives its own object; changing it does not touch the drawing. Changes reach
    // the drawing through SetEntityValues.
    auto* copy = new CEntity;
    copy->handle = found->handle;
    copy->SetMapId(found->mapId);
    for (INT_PTR i = 0; i < found->pairs.GetSize(); ++i)
        copy->AddPair(found->pairs[i]->name, found->pairs[i]->value, FALSE);
    return copy;
}

int SampleDrawing::SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char*)
{
    bool missing = false;
    bool written = false;
    for (INT_PTR h = 0; h < handles.GetSize(); ++h) {
        CEntity* entity = Find(handles[h]);
        if (!entity) {
            missing = true;
            continue;
        }
        for (INT_PTR u = 0; u < updates.GetSize(); ++u) {
            CCadPropUpd* upd = updates[u];
            // Only the none state is skipped. An update marked as written for the first handle is
            // thus still applied to the following ones.
            if (!upd || upd->state == CAD_UPD_NONE)
                continue;
            entity->SetPropValue(upd->property, upd->value);
            upd->state = CAD_UPD_WRITTEN;
            written = true;
        }
    }
    // A missing handle outweighs successful writes: with one known and one unknown handle the
    // known entity is changed and the result is still CAD_SETVAL_DELETED. Nothing is rolled back.
    if (missing)
        return CAD_SETVAL_DELETED;
    return written ? CAD_SETVAL_WRITTEN : CAD_SETVAL_NOTHING;
}

} // namespace vt::mainjob
