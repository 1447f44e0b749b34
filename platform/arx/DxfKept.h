// DxfKept.h: the groups an object read from a file keeps, merged with the groups its model
// writes when it is saved.
//
// An object read from a file keeps every group of its record (AcDbObject::vtKept). A save
// writes the object's own groups (dxfOutFields) merged into the kept ones:
//   - an object whose model is as read (vtAsRead), in a drawing saved in the format it was read
//     in, is written as its kept groups, each as its file wrote it (DxfGroup::raw);
//   - the object header (handle, reactors, extension dictionary, owner) is the file's, as read,
//     where it holds the model's values (reactors in any order); else the model's, with other
//     applications' 102 groups of the header written as read;
//   - a model group of the value of the file's group whose place it takes is written as the
//     file's (its digits, its padding);
//   - the rest is taken part by part, a part beginning at each subclass marker (100) or embedded
//     object (101). The model's parts are matched to the file's by marker, in order; a model
//     part the file lacks is written after the part the model wrote before it. In a matched
//     part, each group of the model takes the place of the file's next group of its code; a
//     group the file lacks follows the model's group before it. What happens to the file's
//     groups of a code the model writes fewer of, or none, is the class's rule (KeptRule).
//     A record without subclass markers (R12) is one part merged with all of the model's, and
//     written without markers, as read. The model's stand-in groups (kStandIn: values it
//     writes for a new object but does not hold) are not written: the file's are, or none.
//   - a model group that is as the model wrote it when the object was read (vtReadBase; table
//     styles and table heads keep it from the read on, vtKeptBase) is written as the file's
//     group in its place, or not at all where the file had none, so only what the program
//     changed takes a file's place. A table's cells (each begins with group
//     171) are merged cell by cell while the model and the file have as many cells, or the file
//     fewer (a damaged table) and the model as many as when it was read; a table whose rows or
//     columns were added or removed since (AcDbTable::vtResized) merges each cell with the
//     file's cell of its place as read, and writes a cell added as the model's alone.
//   - a model part that matches no part of the file, where the file holds an unmatched part with
//     groups of its codes (a misspelled marker, a 101 in place of a 100), is written once: the
//     model's part in that part's place, or the file's embedded object alone.
// An object made here keeps nothing and writes its own groups.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/arx/AcDbObject.h"

class AcDbDatabase;
class AcDbDxfFiler;

namespace vt::arx {
// The groups of an object's record as a save writes them: `kept` merged with `own` (both with
// the object header; extended data left out) by the rules of `obj`'s class.
std::vector<DxfGroup> MergeKeptGroups(const AcDbObject& obj, const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own);
// The same for a record that is no object of its own (a block's BLOCK and ENDBLK): `rule`
// answers for each subclass part and code what AcDbObject::vtKeptRule answers for an object.
using KeptRuleOf = std::function<KeptRule(const std::string& subclass, int code)>;
std::vector<DxfGroup> MergeKeptGroups(const KeptRuleOf& rule, const std::vector<DxfGroup>& kept, std::vector<DxfGroup> own);
// Whether a save writes obj's record as its kept groups alone, each as read (`kept`, read where
// they are kept), as MergeKeptGroups does where the model is as read and its header holds what
// the file's holds: then nothing of the model need be written to be merged. `scratch`: room for
// the model's header, reused from record to record.
bool KeptStandsAsRead(const AcDbObject& obj, const std::vector<DxfGroupView>& kept, std::vector<DxfGroup>& scratch);
// Files obj out into filer (dxfOutFields) and merges its kept groups in.
void DxfOutKept(const AcDbObject* obj, AcDbDxfFiler* filer);
// Sets `base` to the groups obj's model writes now (its dxfOutFields): tables, table styles and
// symbol table heads keep them when they are read (their vtKeptBase), packed.
void KeepReadGroups(const AcDbObject* obj, AcDbDatabase* db, KeptGroups& base);
// The owner group of a record's header as its file had it (another owner, or none) in place of
// the model's in `own`, where the save writes the format read and the record still has the owner
// the reader placed it in (AcDbDatabase::vtPlacedOwners).
void KeepFileOwner(const AcDbObject& obj, const std::vector<DxfGroup>& kept, std::vector<DxfGroup>& own);
// The same for a block's BLOCK or ENDBLK record, which always belongs to its block record: the
// file's owner group (or none) wherever the file had one that named another.
void KeepFileOwner(const std::vector<DxfGroup>& kept, std::vector<DxfGroup>& own);
// Whether two records' headers (the groups before their own, see ReadObjectHeader) hold the same
// handle, owner, extension dictionary and persistent reactors (in any order).
bool SameHeader(const std::vector<DxfGroup>& a, const std::vector<DxfGroup>& b);
// Whether two groups hold the same value (numbers compared as numbers).
bool SameGroup(const DxfGroup& a, const DxfGroup& b);
// A multi-line text as the format asks: pieces of 250 bytes (cut between characters) for groups
// 3, the last piece (the rest, maybe empty) for group 1.
std::vector<std::string> LongTextPieces(const std::string& text);
} // namespace vt::arx
