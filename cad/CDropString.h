// CDropString.h: the wrapper of a keynote label: an entity (normally an MText) whose
// extended data of the plug-in holds a keynote id under tag 1. Its map id is that keynote id;
// its one property "Visible Value" is the MText's contents, which a value written under that
// name (in any letter case) replaces.
//
// IsKeynoteLabel and IsKeynoteLabelId answer whether an entity carries a keynote id;
// GetNoteData reads a label's keynote id, note text and contents.
#pragma once

#include "cad/CDesignEntity.h"
#include "platform/arx/AcDbObjectId.h"

class CDropString : public CDesignEntity {
public:
    explicit CDropString(AcDbDatabase* db);

    // Tag 1; FALSE (out unchanged) when missing.
    BOOL GetMapId(CString& out) override;
    BOOL SetPropValue(const char* name, const char* value) override;
    void LoadProperties() override;
    // Tag 3, the handle text of the label's frame; FALSE when missing.
    BOOL GetFrameHandle(CString& out);
};

// The label of a handle resolved in the database, opened for read (no message on failure).
class CDropStringFromHandleStr : public CDropString {
public:
    CDropStringFromHandleStr(AcDbDatabase* db, const char* handle);
};

// The name of the label's property.
constexpr const char* kVisibleValue = "Visible Value";

bool IsKeynoteLabel(AcDbDatabase* db, const char* handle);
bool IsKeynoteLabelId(AcDbDatabase* db, AcDbObjectId id);
// false (nothing written) when the entity has no keynote id; otherwise the id (tag 1), the note
// text (tag 2) and the MText's contents (empty for another entity), each when asked.
bool GetNoteData(AcDbDatabase* db, AcDbEntity* entity, CString* keynoteId, CString* noteText, CString* contents);
