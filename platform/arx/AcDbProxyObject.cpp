// AcDbProxyObject.cpp: objects of unknown classes, kept as their DXF groups.
#include "platform/arx/AcDbProxyObject.h"

#include <algorithm>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/DrawingLinks.h"

VT_ARX_DEFINE_MEMBERS(AcDbProxyObject, AcDbObject, "ACAD_PROXY_OBJECT", new AcDbProxyObject())
VT_ARX_DEFINE_MEMBERS(AcDbProxyEntity, AcDbEntity, "ACAD_PROXY_ENTITY", new AcDbProxyEntity())

namespace {

void writeRaw(const std::vector<vt::arx::DxfGroup>& groups, AcDbDxfFiler* filer)
{
    for (const vt::arx::DxfGroup& g : groups) filer->vtAppend(g);
}

// Binary filing keeps the type and the groups.
Acad::ErrorStatus outRaw(const std::string& type, const std::vector<vt::arx::DxfGroup>& groups, AcDbDwgFiler* f)
{
    f->writeString(type.c_str());
    f->writeUInt32(static_cast<uint32_t>(groups.size()));
    for (const vt::arx::DxfGroup& g : groups) vt::arx::DwgWriteGroup(f, g);
    return f->filerStatus();
}

Acad::ErrorStatus inRaw(std::string& type, std::vector<vt::arx::DxfGroup>& groups, AcDbDwgFiler* f)
{
    CString t;
    uint32_t n = 0;
    f->readString(t);
    f->readUInt32(&n);
    type = t.str();
    groups.clear();
    vt::arx::DwgReadGroups(f, n, groups);
    return f->filerStatus();
}

// Reads the object header (owner, reactors, extension dictionary) and keeps every group. Where
// the filer holds this record alone (it was read from its first group), its groups are taken
// from it, not copied: a record of a million groups is not held twice while it is read. The
// filer is left empty then, past its end.
template <class Base>
Acad::ErrorStatus readRaw(Base* self, std::vector<vt::arx::DxfGroup>& keep, AcDbDxfFiler* filer)
{
    const size_t from = filer->vtPosition();
    Acad::ErrorStatus es = self->AcDbObject::dxfInFields(filer);
    resbuf rb;
    while (filer->readItem(&rb) == Acad::eOk) {
    }
    std::vector<vt::arx::DxfGroup>& groups = filer->groups();
    if (from == 0) {
        keep = std::move(groups);
        groups.clear();
    } else {
        keep.assign(groups.begin() + static_cast<long>(std::min(from, groups.size())), groups.end());
    }
    return es;
}

} // namespace

void AcDbProxyObject::vtSetRaw(const std::string& type, std::vector<vt::arx::DxfGroup> groups)
{
    m_type = type;
    m_groups = std::move(groups);
}
Acad::ErrorStatus AcDbProxyObject::dxfInFields(AcDbDxfFiler* filer) { return readRaw<AcDbObject>(this, m_groups, filer); }
Acad::ErrorStatus AcDbProxyObject::dxfOutFields(AcDbDxfFiler* filer) const
{
    if (m_type != "GROUP") {
        writeRaw(m_groups, filer);
        return filer->filerStatus();
    }
    // A group's entries (340 after its header) that name erased objects are not written: an
    // object erased leaves its group, and comes back to it when it is unerased.
    const size_t header = vt::arx::ReadObjectHeader(m_groups).end;
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (i < header || m_groups[i].code != 340 || !vt::arx::NamesErased(database(), m_groups[i].text))
            filer->vtAppend(m_groups[i]);
    return filer->filerStatus();
}
Acad::ErrorStatus AcDbProxyObject::dwgOutFields(AcDbDwgFiler* f) const { return outRaw(m_type, m_groups, f); }
Acad::ErrorStatus AcDbProxyObject::dwgInFields(AcDbDwgFiler* f) { return inRaw(m_type, m_groups, f); }

void AcDbProxyEntity::vtSetRaw(const std::string& type, std::vector<vt::arx::DxfGroup> groups)
{
    m_type = type;
    m_groups = std::move(groups);
}
Acad::ErrorStatus AcDbProxyEntity::dxfInFields(AcDbDxfFiler* filer) { return readRaw<AcDbEntity>(this, m_groups, filer); }
Acad::ErrorStatus AcDbProxyEntity::dxfOutFields(AcDbDxfFiler* filer) const
{
    writeRaw(m_groups, filer);
    return filer->filerStatus();
}
// A hatch whose boundary object is erased is associative no more.
void AcDbProxyEntity::erased(const AcDbObject* dbObj, bool erasing)
{
    if (!erasing || !dbObj || !vt::arx::IsAssociativeHatch(*this)) return;
    const std::vector<AcDbObjectId> boundaries = vt::arx::HatchBoundaries(*this);
    if (std::find(boundaries.begin(), boundaries.end(), dbObj->objectId()) == boundaries.end()) return;
    bool wasWritable = false;
    if (upgradeFromNotify(wasWritable) != Acad::eOk) return;
    vt::arx::DropHatchAssociation(*this);
    downgradeToNotify(wasWritable);
}

Acad::ErrorStatus AcDbProxyEntity::dwgOutFields(AcDbDwgFiler* f) const
{
    outRaw(m_type, m_groups, f);
    f->writeUInt32(static_cast<uint32_t>(m_sequence.size()));
    for (const vt::arx::DxfGroup& g : m_sequence) vt::arx::DwgWriteGroup(f, g);
    return f->filerStatus();
}
Acad::ErrorStatus AcDbProxyEntity::dwgInFields(AcDbDwgFiler* f)
{
    inRaw(m_type, m_groups, f);
    uint32_t n = 0;
    f->readUInt32(&n);
    m_sequence.clear();
    vt::arx::DwgReadGroups(f, n, m_sequence);
    // A copy's records are records of their own: each gets a handle of the copy's database
    // (the source's stay the source's, and a copy from another drawing could meet handles of
    // this one).
    const AcDb::FilerType type = f->filerType();
    AcDbDatabase* db = database();
    vtBlockOfOriginal = type == AcDb::kDeepCloneFiler;
    if (db && (type == AcDb::kDeepCloneFiler || type == AcDb::kWblockCloneFiler))
        for (size_t i = 0; i < m_sequence.size(); ++i) {
            if (m_sequence[i].code != 0) continue;
            for (size_t k = i + 1; k < m_sequence.size() && m_sequence[k].code != 0; ++k)
                if (m_sequence[k].code == 5) {
                    char buf[32];
                    AcDbHandle(db->vtNewHandle()).getIntoAsciiBuffer(buf, sizeof buf);
                    m_sequence[k].text = buf;
                    break;
                }
        }
    return f->filerStatus();
}
