// AcDbProxyObject.h: objects and entities of classes no registered class claims when a drawing
// is read. They keep their DXF groups exactly as read (handles included) and are written back
// unchanged; their owner, reactors and extension dictionary are known to the database, so
// containers and copies treat them as any other object. They cannot be changed.
#pragma once

#include <string>
#include <vector>

#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbFiler.h"

class AcDbProxyObject : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbProxyObject)
public:
    const std::string& originalDxfName() const { return m_type; }
    void vtSetRaw(const std::string& type, std::vector<vt::arx::DxfGroup> groups);
    const std::vector<vt::arx::DxfGroup>& vtRaw() const { return m_groups; }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::string m_type;
    std::vector<vt::arx::DxfGroup> m_groups;
};

class AcDbProxyEntity : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbProxyEntity)
public:
    const std::string& originalDxfName() const { return m_type; }
    void vtSetRaw(const std::string& type, std::vector<vt::arx::DxfGroup> groups);
    const std::vector<vt::arx::DxfGroup>& vtRaw() const { return m_groups; }
    // The records that follow the entity in its file and belong to it (an old-style
    // polyline's VERTEX records and its SEQEND): each a group 0 naming its type, then its
    // groups. Written after the entity, whole, each record's owner group naming the entity. A
    // deep copy gives each record of the copy a new handle.
    const std::vector<vt::arx::DxfGroup>& vtSequence() const { return m_sequence; }
    void vtSetSequence(std::vector<vt::arx::DxfGroup> groups) { m_sequence = std::move(groups); }
    // Set on a copy made by deep cloning: the block the entity shows (a dimension's picture) is
    // still its original's, and the copy takes a block of its own before it moves.
    bool vtBlockOfOriginal = false;
    // A hatch told that one of its boundary objects is erased drops its association to them
    // all (DrawingLinks.h).
    void erased(const AcDbObject* dbObj, bool erasing = true) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::string m_type;
    std::vector<vt::arx::DxfGroup> m_groups, m_sequence;
};
