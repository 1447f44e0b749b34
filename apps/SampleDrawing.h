// SampleDrawing.h: the road tour's drawing on the host-less CAD layer, kept in a small text file
// (the job's stand-in for a drawing file): its named data and its entities, each with a
// handle, a map id and properties. Saving writes the file; opening reads it back exactly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "comserver/CEntity.h"
#include "comserver/CFactory.h"

namespace vt::mainjob {

// Bytes as they may be shown on a terminal: printable ASCII as it is, quotes and backslashes
// escaped, every other byte as \xNN; at most `limit` bytes, then "...".
std::string ShownBytes(const std::string& bytes, size_t limit = 60);

class SampleDrawing : public CFactory {
public:
    explicit SampleDrawing(const char* windowsPath) { name = windowsPath ? windowsPath : ""; }

    // Reads the drawing named by its path; false (the drawing left empty) when there is no
    // readable file, with the reason: the system's, or the line that is cut short or is no
    // record (its bytes shown with ShownBytes).
    bool Load(std::string& why);
    // Whether a file (readable or not) is at the drawing's path.
    static bool Exists(const char* windowsPath);
    // Writes the drawing to its path, replacing the file; false with the reason.
    bool Save(std::string& why) const;

    // A new entity of the drawing (owned by it).
    CEntity* AddEntity(const char* handle, const char* mapId);
    CEntity* Find(const char* handle) const;
    const std::vector<std::unique_ptr<CEntity>>& Entities() const { return m_entities; }

    // A new wrapper over a copy of the entity's properties; null for an unknown handle.
    CCadEntity* EntityFromHandle(const char* handle) override;
    // Writes the updates of state 1 and 2 into every listed entity; CAD_SETVAL_DELETED when
    // one is missing.
    int SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char* dwgName) override;

private:
    std::vector<std::unique_ptr<CEntity>> m_entities;
};

} // namespace vt::mainjob
