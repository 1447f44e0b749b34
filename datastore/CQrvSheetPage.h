// CQrvSheetPage.h: a worksheet page: its identity, times, current values and version
// history, and PropValSet, which sets a value and records it in the history. (The page's
// own object text, naming, assignments and CAD exchange join it with the worksheet.)
#pragma once

#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheetPgVers.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/time.h"

class CQrvPropDefn;

// Where a page takes the current user id from when a caller names none: the project
// database installs its own source; until then (and for null) the id is empty.
typedef const char* (*QrvUserIDSource)();
void QrvUserIDSourceSet(QrvUserIDSource source);
// The current user id ("" when no source is installed or it answers null).
CString QrvUserIDCurrent();

class CQrvSheetPage {
public:
    CQrvSheetPage() = default;
    CQrvSheetPage(const CQrvSheetPage&) = delete;
    CQrvSheetPage& operator=(const CQrvSheetPage&) = delete;
    // Deletes the values and the versions.
    ~CQrvSheetPage();

    // The value of defId; when absent, a new empty value is entered and returned when add is
    // set, else null.
    CQrvPropVal* PropValGetAdd(const char* defId, BOOL add);
    // Sets the value of the definition (normalised by it) at time t by user (empty: the
    // current user id) and records it in the history: a version of the same number and user,
    // or of the same time and user, takes it; otherwise a new version goes at its place by
    // time (newest first). A time older than the value's leaves the current value as it is.
    // Returns the page's value for the definition.
    CQrvPropVal* PropValSet(const CQrvPropDefn& defn, const char* value, int issueFlag, const char* issueDesc,
                            __time64_t t, const char* user, int versionNumber);

    int Create = 4; // origin
    int Page = 0;
    int DltState = 0;
    __time64_t ChgTime = 0;
    __time64_t CreateTime = 0;
    CString ChgUser, CreateUser, PageDBID, PageGUID, SheetID;
    CQrvSheetPgVersArray Versions; // newest first
    CQrvPropValMap Values;         // DefID -> current value
};
