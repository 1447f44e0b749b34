// XqrvAcDbStringObject.h: the custom drawing object that holds an entity's free text for the
// data manager, kept in the entity's extension dictionary under "XQRV_STRING_SERVICE".
//
// Registered as "XqrvAcDbStringObject" (parent AcDbObject, version 25/76, proxy flags 0, DXF
// name "XQRVCADPLUGIN", application "xqrvCADPlugin String Object"). The text is a heap string
// owned by the object, "PLACER" when new, and may be null. Filed as the object's fields and the
// text: in DWG one string; in DXF group 100 "XqrvAcDbStringObject" and group 300. A DXF value in
// another group than 300 is refused with eInvalidDxfCode (52), the item left unread.
//
// OpenEntityStringObject opens an entity's string object: for read, null when the entity has
// none (nothing is made); for write, the extension dictionary and the object are made when
// missing. ReadEntityString and WriteEntityString do the same for an entity by id under a
// DocLock.
#pragma once

#include "platform/arx/AcDbObject.h"
#include "platform/mfc/CString.h"

class AcDbEntity;

// The extension dictionary key of an entity's string object (also registered as a service).
constexpr const char* kStringServiceName = "XQRV_STRING_SERVICE";

class XqrvAcDbStringObject : public AcDbObject {
    ACRX_DECLARE_MEMBERS(XqrvAcDbStringObject)
public:
    XqrvAcDbStringObject();
    ~XqrvAcDbStringObject() override;

    // A new heap copy of the text (null when the text is null); the caller frees it with free().
    char* GetStringCopy() const;
    // Replaces the text with a copy (null leaves the text null).
    void SetString(const char* text);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    // The copy routine: a heap copy sized in bytes; null (after "Application %s FATAL ERROR:
    // Out of memory\n") when memory runs out, and for a null text.
    static char* CopyString(const char* text);

private:
    char* m_text = nullptr;
};

// The entity's string object open in the mode (the caller closes it), or null. The entity is
// open (for read or write); for write it may be upgraded and downgraded again meanwhile.
XqrvAcDbStringObject* OpenEntityStringObject(AcDbEntity* entity, AcDb::OpenMode mode);
// The text of the entity's string object: 1 with the text, 0 with an empty text when the
// entity has none (nothing is made), 0 with `out` unchanged when its text is null.
int ReadEntityString(AcDbObjectId entityId, CString& out);
// Stores the text in the entity's string object (made when missing): 1, or 0 when the entity
// or its object cannot be opened.
int WriteEntityString(AcDbObjectId entityId, const char* text);
