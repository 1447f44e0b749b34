// SampleDrawing.cpp: the main job's drawing file: one record a line, fields separated by tabs,
// with tab, line break and backslash escaped, so that any text survives:
//   data <key> <value>            named data
//   entity <handle> <map id>      an entity; its properties follow
//   prop <name> <value>           a property of the entity above
#include "apps/SampleDrawing.h"

#include <fstream>
#include <sstream>

#include "platform/win32/path_map.h"

namespace vt::mainjob {

namespace {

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
        why = "no such file";
        return false;
    }
    ClearTables();
    m_entities.clear();
    CEntity* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = Fields(line);
        if (f.size() == 3 && f[0] == "data")
            DataSet(f[1].c_str(), f[2].c_str());
        else if (f.size() == 3 && f[0] == "entity")
            current = AddEntity(f[1].c_str(), f[2].c_str());
        else if (f.size() == 3 && f[0] == "prop" && current)
            current->SetPropValue(f[1].c_str(), f[2].c_str());
    }
    return true;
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
            if (!upd || upd->state == CAD_UPD_NONE)
                continue;
            entity->SetPropValue(upd->property, upd->value);
            upd->state = CAD_UPD_WRITTEN;
            written = true;
        }
    }
    if (missing)
        return CAD_SETVAL_DELETED;
    return written ? CAD_SETVAL_WRITTEN : CAD_SETVAL_NOTHING;
}

} // namespace vt::mainjob
