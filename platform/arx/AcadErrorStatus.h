// AcadErrorStatus.h: the status codes every database call returns, and their fixed name texts.
//
// Codes that the system compares or prints by number keep those numbers (eOk 0, eNotApplicable 2,
// eInvalidInput 3, eKeyNotFound 22, eNotOpenForWrite 45, eInvalidResBuf 51, eInvalidDxfCode 52,
// eWasOpenForWrite 83, eMakeMeProxy 301, eDuplicateKey 338). The others are this stand-in's own
// numbering; nothing outside platform/arx relies on their values. Each code has exactly one name
// text (acadErrorStatusText), the enumerator's name, which the system prints in its messages.
#pragma once

namespace Acad {

enum ErrorStatus {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eOutOfMemory = 6,
    eNotThatKindOfClass = 14,
    eInvalidIndex = 19,
    eKeyNotFound = 22,
    eDuplicateRecordName = 23,
    eNullObjectId = 24,
    eNullObjectPointer = 25,
    eUnknownHandle = 26,
    eHandleInUse = 27,
    eNotOpenForRead = 44,
    eNotOpenForWrite = 45,
    eEndOfFile = 50,
    eInvalidResBuf = 51,
    eInvalidDxfCode = 52,
    eFilerError = 53,
    eNoDatabase = 60,
    eNotInDatabase = 61,
    eAlreadyInDb = 62,
    eWrongDatabase = 63,
    eWasErased = 80,
    eWasNotErased = 81,
    eWasOpenForRead = 82,
    eWasOpenForWrite = 83,
    eWasOpenForNotify = 84,
    eWasNotOpenForWrite = 85,
    eAtMaxReaders = 86,
    eLockViolation = 87,
    eIllegalReplacement = 90,
    eRegappIdNotFound = 100,
    eBadDxfSequence = 110,
    eFileNotFound = 120,
    eFileAccessErr = 121,
    eFileSharingViolation = 122,
    eBadDwgHeader = 123,
    eDwgNotSupported = 124,
    eDwgNeedsRecovery = 125,
    eMakeMeProxy = 301,
    eDuplicateKey = 338,
    // A shape a non-uniform scale would distort (an arc, a text, a dimension).
    eCannotScaleNonUniformly = 339,
    // A read or save that its caller stopped part-way (DrawingStop.h).
    eUserBreak = 340,
};

} // namespace Acad

// The name text of a status ("eOk", "eWasOpenForWrite" ...); "eUnknownStatus" for a value
// that is not a code of this list. The text is static and never freed.
const char* acadErrorStatusText(Acad::ErrorStatus status);
