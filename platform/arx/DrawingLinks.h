// DrawingLinks.h: the links objects of a drawing hold to one another, kept true through copies,
// erasures and moves: the handles a copy holds, a multi-column text's column texts, a group's
// entries and an associative hatch's boundary.
//
// - A deep clone gives every handle a copy holds to an object the same clone copied the handle
//   of that object's copy: pointer groups (330-369, 390-399, 480, 481) of its kept groups or a
//   proxy's groups after the header, 1005 items of its extended data (the header's owner and
//   reactors are the model's). A handle of an object not copied stays as it was; arbitrary
//   handles (320-329) are never translated.
// - An object owns what its hard-owner groups (360-369 after its header) name where that names it
//   as its owner (HardOwned): an image its definition's reactor, a field its child fields. A copy
//   gets copies of them, an erasure takes them along. An object outside a clone that has one of
//   them as a reactor (an image definition has each of its images' reactors) gets its copy as a
//   reactor too (ShareReactors).
// - A multi-column text's column texts (ACAD_MTEXT_COLUMNS_BEGIN ... 1005 ... of its ACAD extended
//   data) are parts of it: a copy of the text copies them with it, into the same owner.
// - A group's entries naming erased objects are not written (an unerased object is in its
//   group again); nor is a persistent reactor that is erased, nor any other entry of a list of
//   what names a record: a block record's references (331 of its {BLKREFS list) and a draw
//   order's entities (SORTENTSTABLE's 331, each with its sort handle).
// - What an object owns through its hard-owner pointers (360 after its header, naming an object
//   whose owner it is: an image's IMAGEDEF_REACTOR) is erased and unerased with it.
// - An associative hatch whose boundary object is erased, or that is transformed without each
//   of its boundary objects moving with it, is associative no more: its flag (71) is 0, its
//   paths name no boundary objects (97 0, the 330 groups dropped) and the boundary objects no
//   longer name it as a reactor. Moved with it means: in a command's selection (MovedTogether),
//   or one at a time (transformBy, in any order) by the same matrices, which the next save
//   settles (SettleHatchMoves); a boundary object moved without its hatch leaves it associative.
#pragma once

#include <utility>
#include <vector>

#include "platform/arx/AcDbObject.h"

class AcDbEntity;
class AcDbProxyEntity;
class AcGeMatrix3d;

namespace vt::arx {

// Gives each handle the copy holds to an object the clone copied (or, from another drawing,
// mapped to one of this drawing) the handle of that copy. `from` is the drawing copied from;
// null when it is the copy's own.
void TranslateHandles(AcDbObject* copy, const AcDbIdMapping& map, const AcDbDatabase* from);

// The objects obj owns through the hard-owner groups after its header (a proxy's groups, or the
// kept groups of a built-in object that is no dictionary: a dictionary's entries are its model's):
// each that names obj as its owner, once; never obj itself or its extension dictionary.
std::vector<AcDbObjectId> HardOwned(const AcDbObject& obj);

// After a deep clone within one drawing (`made`: each source with its copy): each object outside
// the clone that the copies name (pointer groups after their headers) and that has, among its
// reactors, an object copied with its owner (not a primary copy) gets that copy as a reactor too:
// an image definition lists the copied image's own reactor beside the original's.
void ShareReactors(const std::vector<std::pair<const AcDbObject*, AcDbObject*>>& made, const AcDbIdMapping& map);

// The column texts (multi-line texts) a multi-column text links to, in order (none for another
// object).
std::vector<AcDbObjectId> LinkedColumns(const AcDbObject& obj);

// Whether a group entry's handle names an object of db that is erased.
bool NamesErased(const AcDbDatabase* db, const std::string& handle);

// Leaves out of the groups a record of `type` (its DXF name) writes the entries of its lists of
// what names it that name erased objects (see above); a list left empty goes with its entries.
void DropErasedLinks(const AcDbDatabase* db, const std::string& type, std::vector<DxfGroup>& g);

// The objects obj owns through the 360 groups after its header (an object named so whose owner
// is another is not its).
std::vector<AcDbObjectId> OwnedThroughPointers(const AcDbObject& obj);

// Whether obj is a hatch associative to its boundary objects.
bool IsAssociativeHatch(const AcDbObject& obj);
// The boundary objects an associative hatch names (its paths' 330 groups), each once.
std::vector<AcDbObjectId> HatchBoundaries(const AcDbProxyEntity& hatch);
// Makes the hatch associative no more (see above). The hatch is open for write.
void DropHatchAssociation(AcDbProxyEntity& hatch);

// Notes that the entity was transformed by the matrix: an associative hatch, or a boundary object
// of one, is remembered with what it moved by since it was last in step with the others
// (AcDbDatabase::vtMovedApart); anything else is not.
void NoteMoved(AcDbEntity& e, const AcGeMatrix3d& m);
// Settles the moves noted: a hatch that moved otherwise than one of its boundary objects is
// associative no more (DropHatchAssociation); then every object is in step again.
void SettleHatchMoves(AcDbDatabase* db);

// While one lives, the objects it names are moved together by one matrix (a command's
// selection): a hatch transformed meanwhile stays associative where each of its boundary objects
// is among them, and is associative no more where one is not. Scopes nest; the innermost counts.
class MovedTogether {
public:
    explicit MovedTogether(const std::vector<AcDbObjectId>& ids);
    ~MovedTogether();
    MovedTogether(const MovedTogether&) = delete;
    MovedTogether& operator=(const MovedTogether&) = delete;
    // Whether every one of the ids moves with the objects of the innermost living scope.
    static bool Holds(const std::vector<AcDbObjectId>& ids);
    // Whether a scope lives.
    static bool Active();

private:
    std::vector<AcDbObjectId> m_ids; // sorted
    const MovedTogether* m_outer;
};

} // namespace vt::arx
