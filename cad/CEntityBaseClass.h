// CEntityBaseClass.h: the base of every entity wrapper of the drawing layer: the wrapped
// entity, open for read from construction to destruction (null when its handle did not
// resolve or it did not open), the database its handle is resolved in, the property map that
// LoadProperties fills, and the keynote-label flag the change queue reads.
//
// The answers of the base: not several entities per page, no instance id, no map id, a
// property only when the map holds its exact name, nothing written. Every object a wrapper
// opens besides its entity is closed before the call returns.
//
// Also here: ReadAppXdata (the plug-in's tagged extended data of an object, or null when it
// has none: a reader never registers the application in a drawing) and RealToArchString.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "cad/AcadUtils/ArxDbgAppXdata.h"
#include "cad/CAcadEntityPropertyPair.h"
#include "coordination/CCadEntity.h"
#include "platform/arx/AcDbObject.h"

class AcDbDatabase;
class AcDbEntity;
class XqrvAcDbStringObject;

class CEntityBaseClass : public CCadEntity {
public:
    using PropertyMap = std::map<std::string, CAcadEntityPropertyPair>;

    explicit CEntityBaseClass(AcDbDatabase* db);
    // Closes the entity when it is open.
    ~CEntityBaseClass() override;

    int IsMultEntPerPg() override { return 0; }
    // The entity's handle text; `out` unchanged without an entity.
    void GetHandle(CString& out) override;
    CCadIterProp* NewIterProp() override;
    BOOL GetInstanceId(CString&) override { return FALSE; }
    BOOL GetMapId(CString&) override { return FALSE; }
    BOOL GetCadInfo(CString& out) override = 0;
    BOOL GetPropValue(const char* name, CString& out) override;
    BOOL SetPropValue(const char*, const char*) override { return FALSE; }
    // The drawing layer's entities have no value lists.
    BOOL Reserved(const char*, CStringArray*) override { return FALSE; }
    virtual void LoadProperties() {}

    // Resolves the handle in the wrapper's database (no message) and opens the entity for read.
    Acad::ErrorStatus OpenByHandle(const char* handle);
    // Sets the posted marker (tag 101 = 1) in the entity's extended data (database: the one the
    // application name is registered in, the working one when null). Takes the document lock
    // when the caller holds none; a refused write shows its status and answers FALSE.
    BOOL MarkPosted(AcDbDatabase* db);
    // The entity's string object open in the mode (the caller closes it), or null.
    XqrvAcDbStringObject* OpenStringObject(AcDb::OpenMode mode);

    const PropertyMap& Properties() const { return m_properties; }
    AcDbEntity* Entity() const { return m_entity; }
    AcDbDatabase* Database() const { return m_database; }
    bool IsKeynoteLabelWrapper() const { return m_keynoteLabel != 0; }

protected:
    unsigned char m_keynoteLabel = 0;
    AcDbEntity* m_entity = nullptr;
    PropertyMap m_properties;
    AcDbDatabase* m_database = nullptr;
};

// The plug-in's tagged extended data of the object read into a new set, or null when the
// object carries none (nothing is registered in any drawing then).
std::unique_ptr<ArxDbgAppXdata> ReadAppXdata(const AcDbObject* obj, AcDbDatabase* db);

// The value in architectural units with precision 5.
void RealToArchString(double value, CString& out);
