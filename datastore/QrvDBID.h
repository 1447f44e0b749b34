// QrvDBID.h: database ids: a project id, or a project id, "-" and a sub-id (drawings,
// worksheets, pages, menu nodes).
#pragma once

#include "platform/mfc/CString.h"

// The characters before the first "-" (the whole id when there is none).
void DBIDProjGet(const char* id, CString& out);
// The text after the first "-" (empty when there is none).
CString DBIDSubGet(const char* id);
// "%s-%s" of the new project id and DBIDSubGet(id): the same id in another project.
void DBIDProjReplace(const char* id, const char* projId, CString& out);
