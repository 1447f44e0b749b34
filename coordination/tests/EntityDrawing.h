// EntityDrawing.h: an open drawing for the tests whose entities come from a table by handle
// (plain or composite), and which records the values written into entities and the lines
// printed on the host's command line.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/CadFixtures.h"

namespace vt::testing {

class EntityDrawing : public RecordingDrawing {
public:
    explicit EntityDrawing(const char* name) : RecordingDrawing(name) {}
    CCadEntity* EntityFromHandle(const char* handle) override
    {
        auto it = entities.find(handle ? handle : "");
        if (it == entities.end())
            return nullptr;
        auto* e = new CEntity;
        e->handle = it->first.c_str();
        e->mapId = it->second.first.c_str();
        for (const auto& kv : it->second.second)
            e->AddPair(kv.first.c_str(), kv.second.c_str(), FALSE);
        return e;
    }
    // "<drawing>: <handles> <property>=<value>...".
    int SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char* dwgName) override
    {
        std::string line = std::string(dwgName ? dwgName : "") + ":";
        for (INT_PTR i = 0; i < handles.GetSize(); ++i)
            line += " " + handles[i].str();
        for (INT_PTR i = 0; i < updates.GetSize(); ++i)
            line += " " + updates[i]->property.str() + "=" + updates[i]->value.str();
        written.push_back(line);
        return CAD_SETVAL_WRITTEN;
    }
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        char buffer[1024];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        printed += buffer;
    }
    void Entity(const char* handle, const char* mapId, std::map<std::string, std::string> props = {})
    {
        entities[handle] = {mapId, std::move(props)};
    }

    // handle -> (map id, CAD property -> value)
    std::map<std::string, std::pair<std::string, std::map<std::string, std::string>>> entities;
    std::vector<std::string> written;
    std::string printed;
};

} // namespace vt::testing
