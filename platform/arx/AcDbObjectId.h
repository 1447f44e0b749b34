// AcDbObjectId.h: object handles and object ids.
//
// A handle is a drawing's permanent 64-bit name of an object, written as upper-case
// hexadecimal without leading zeros ("1F"). Each database hands handles out from its seed,
// which only grows and is saved with the drawing, so no handle is ever given twice in a drawing,
// not even one of an erased object. An object id is the in-memory reference to an object of an
// open database: it stays valid as long as the database lives (also after the object is
// erased), and two ids are equal when they name the same object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/arx/AcArray.h"
#include "platform/arx/AcGePoint3d.h"
#include "platform/arx/AcadErrorStatus.h"
#include "platform/arx/resbuf.h"

class AcDbDatabase;
class AcDbObject;
class AcRxClass;

class AcDbHandle {
public:
    AcDbHandle() = default;
    AcDbHandle(uint64_t value) : m_value(value) {}
    // From hexadecimal text (either case); text that is not hexadecimal gives the null handle.
    explicit AcDbHandle(const ACHAR* hex);
    bool isNull() const { return m_value == 0; }
    void setNull() { m_value = 0; }
    uint64_t value() const { return m_value; }
    uint32_t low() const { return static_cast<uint32_t>(m_value); }
    uint32_t high() const { return static_cast<uint32_t>(m_value >> 32); }
    // Upper-case hexadecimal into buf (at least 17 characters; "0" for the null handle).
    void getIntoAsciiBuffer(ACHAR* buf, size_t size = 17) const;
    AcDbHandle& operator++() { ++m_value; return *this; }
    bool operator==(const AcDbHandle& o) const { return m_value == o.m_value; }
    bool operator!=(const AcDbHandle& o) const { return m_value != o.m_value; }
    bool operator<(const AcDbHandle& o) const { return m_value < o.m_value; }

private:
    uint64_t m_value = 0;
};

namespace vt::arx {
// The database's record of one object: its handle and, once loaded or added, the object.
struct Stub {
    AcDbDatabase* db = nullptr;
    uint64_t handle = 0;
    AcDbObject* obj = nullptr;
};
} // namespace vt::arx

class AcDbObjectId {
public:
    AcDbObjectId() = default;
    explicit AcDbObjectId(vt::arx::Stub* stub) : m_stub(stub) {}
    static const AcDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }
    // True when the id names an object that exists in its database (erased or not).
    bool isValid() const { return m_stub && m_stub->obj; }
    bool isErased() const;
    AcDbHandle handle() const { return m_stub ? AcDbHandle(m_stub->handle) : AcDbHandle(); }
    AcDbDatabase* database() const { return m_stub ? m_stub->db : nullptr; }
    AcRxClass* objectClass() const;
    intptr_t asOldId() const { return reinterpret_cast<intptr_t>(m_stub); }
    AcDbObjectId& setFromOldId(intptr_t old) { m_stub = reinterpret_cast<vt::arx::Stub*>(old); return *this; }
    vt::arx::Stub* stub() const { return m_stub; }

    bool operator==(const AcDbObjectId& o) const { return m_stub == o.m_stub; }
    bool operator!=(const AcDbObjectId& o) const { return m_stub != o.m_stub; }
    bool operator<(const AcDbObjectId& o) const { return m_stub < o.m_stub; }

private:
    vt::arx::Stub* m_stub = nullptr;
};

typedef AcArray<AcDbObjectId> AcDbObjectIdArray;
typedef AcArray<AcGePoint3d> AcGePoint3dArray;
typedef AcArray<void*> AcDbVoidPtrArray;

// Entity names (the editor's two-word names) and object ids, converted both ways.
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);
Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id);

// Reference kinds of ids, as filers name them (all behave as AcDbObjectId).
class AcDbSoftPointerId : public AcDbObjectId {
public:
    AcDbSoftPointerId() = default;
    AcDbSoftPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbHardPointerId : public AcDbObjectId {
public:
    AcDbHardPointerId() = default;
    AcDbHardPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbSoftOwnershipId : public AcDbObjectId {
public:
    AcDbSoftOwnershipId() = default;
    AcDbSoftOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbHardOwnershipId : public AcDbObjectId {
public:
    AcDbHardOwnershipId() = default;
    AcDbHardOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
