// CDropString.h: the wrapper of a keynote label: an entity (normally an MText) whose
// extended data of the plug-in holds a keynote id under tag 1. Its map id is that keynote id;
// its one property "Visible Value" is the MText's contents, which a value written under that
// name (in any letter case) replaces.
//
// IsKeynoteLabel and IsKeynoteLabelId answer whether an entity carries a keynote id;
// GetNoteData reads a label's keynote id, note text and contents. The label builders and the
// frames drawn around labels are declared below (CDropStringBuild.cpp, CDropStringFrame.cpp).
#pragma once

#include "cad/CDesignEntity.h"
#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/AcGePoint3d.h"

class AcDbMText;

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

// ---- label builders (CDropStringBuild.cpp) ----
// Writes the plug-in's data of a label to an entity open for write, replacing all the
// plug-in's data it had: tag 1 the keynote id, tag 2 the note text, tags 3 (frame handle) and
// 4 (frame shape) only when given. False when the entity refused the write.
bool WriteNoteXdata(AcDbEntity* entity, const char* keynoteId, const char* noteText, const char* frameHandle,
                    const char* shape);
// An MText label at a point the user picks ("\nSelect MTEXT location:"), attached bottom left,
// with no frame; its handle text into `handle`. False (nothing made) when the prompt is not
// answered with a point or the MText cannot be appended.
bool DropNoteMText(const char* keynoteId, const char* noteText, CString& handle);
// Makes the entity the user picks ("Select entity to assign") a label; its handle into
// `handle`. False when nothing was picked.
bool AssignNoteToEntity(const char* keynoteId, const char* noteText, CString& handle);
// A leader from a first to a second point ("\nLeader Start:", "\nTo Point:") whose annotation
// is a new MText label at the second point (attached middle left, text height DIMTXT x
// DIMSCALE). False (nothing made) when a prompt is not answered with a point. The
// command-events flag is cleared while the leader is made and put back as it was found.
bool DropNoteLeader(const char* keynoteId, const char* noteText);

// ---- frames around labels (CDropStringFrame.cpp) ----
// What the frames are drawn from: an MText label's box (bounding points in world coordinates,
// in the host's order: top left, top right, bottom left, bottom right as the text reads), the
// width, height and centre of that box as the drawing shows it (in the x-y plane, whichever way
// the label is turned or mirrored), and the width of one character of its contents (0 for
// empty contents).
struct NoteMeasure {
    AcGePoint3dArray points;
    double width = 0;
    double height = 0;
    AcGePoint3d centre;
    double charWidth = 0;
};
// Opens the label of the handle for write and measures it; the MText is left open for write
// for the caller to close. False (nothing left open) when the handle does not resolve, the
// entity does not open or is no MText.
bool MeasureNoteText(AcDbDatabase* db, const char* handle, AcDbMText*& mtext, NoteMeasure& m);
// Each draws its frame around the label into the current space of the working database, marks
// it with the label's handle (tag 0), watches it with the drawing's persistent reactor and
// writes the frame's handle and shape into the label (tags 3 and 4). False when the label
// cannot be measured or the frame not appended.
bool DrawNoteCircle(AcDbDatabase* db, const char* handle);
bool DrawNoteEllipse(AcDbDatabase* db, const char* handle);
bool DrawNoteHexagon(AcDbDatabase* db, const char* handle);
bool DrawNoteOctagon(AcDbDatabase* db, const char* handle);
bool DrawNoteRectangle(AcDbDatabase* db, const char* handle);
// Draws the frame that the label's shape (tag 4, compared with case) names; false for "none",
// any other text and a label without a shape.
bool RebuildNoteFrame(AcDbDatabase* db, const char* handle);
// Gives the labels the user selects the shape (keeping their frame handle, or "0000"), queues
// them for NoteModified in selection order and sends "_NoteModified" to the current document
// (also when no label changed). True when a label changed.
bool ChangeNoteFrame(const char* shape);
