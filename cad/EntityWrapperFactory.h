// EntityWrapperFactory.h: the wrapper of the right kind for an entity given by its handle
// text, or null when no kind accepts it. The first kind that matches decides, in this order:
// the add-on's detail components, design objects and annotations; a keynote label inside an
// external reference addressed as "<block-reference handle>|<label handle>"; a block
// reference (or attribute); a user entity; a keynote label. The handle is resolved in the
// database given (the working one when null), the label of a composite key in the referenced
// drawing's database. With `load` the wrapper's properties are loaded. Nothing is printed for
// a handle that names nothing.
#pragma once

class AcDbDatabase;
class CCadEntity;

CCadEntity* EntityWrapperFactory(const char* handle, AcDbDatabase* db, bool load);
