// AecEntitySeam.h: seam for the wrappers of the architectural add-on's entities (design
// objects, detail components, annotations), which are not built yet. Until they are, every
// entity answers as in the plain edition: no kind test matches, no wrapper is made, and no
// entity has design keys. The file goes when those wrappers land.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class AcDbDatabase;
class AcDbEntity;
class CCadEntity;

bool IsDetailComponent(AcDbDatabase* db, const char* handle);
bool IsDesignObject(AcDbDatabase* db, const char* handle);
bool IsAnnotation(AcDbDatabase* db, const char* handle);
// The wrapper of an add-on entity, tested in the order detail component, design object,
// annotation, its properties loaded when `load`; null when none matches.
CCadEntity* NewAecEntityWrapper(AcDbDatabase* db, const char* handle, bool load);
// The design keys of an entity; FALSE (outputs unchanged) when it is no design object.
BOOL AecDesignKeys(AcDbEntity* entity, CString& mapId, CString& instanceId);
