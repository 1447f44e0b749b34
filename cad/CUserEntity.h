// CUserEntity.h: the wrapper of a user entity, any entity marked in the plug-in's extended
// data with tag 7 ("Yes"): its name (tag 1) is its map id and its text (tag 2) its one property
// "Visible Value", which cannot be written. Also the functions that mark, read and clear user
// entities by handle.
//
// The handle-text functions resolve in the working database and print "Invalid handle passed
// in for userEntity %s\n" for a handle that does not resolve. IsUserEntity resolves in the
// database it is given (the working one when null) and prints that message only when asked.
#pragma once

#include "cad/CDesignEntity.h"

class CUserEntity : public CDesignEntity {
public:
    explicit CUserEntity(AcDbDatabase* db) : CDesignEntity(db) {}

    // Tag 1; FALSE (out unchanged) when missing.
    BOOL GetMapId(CString& out) override;
    void LoadProperties() override;
};

class CUserEntityFromHandleStr : public CUserEntity {
public:
    CUserEntityFromHandleStr(AcDbDatabase* db, const char* handle);
};

bool IsUserEntity(AcDbDatabase* db, const char* handle, bool speakIfInvalid = true);
// The entity open for write (the caller closes it), or null.
AcDbEntity* OpenUserEntity(const char* handle);
// Removes tags 1, 2 and 7 (with their values) from the entity's data of the plug-in.
BOOL ClearUserEntity(const char* handle);
// Replaces the entity's data of the plug-in by tag 1 = name, tag 2 = text, tag 7 = "Yes".
BOOL WriteUserEntity(const char* handle, const char* name, const char* text);
// FALSE when the entity is no user entity; else the name and the text, each when present.
BOOL ReadUserEntity(const char* handle, CString& name, CString& text);
