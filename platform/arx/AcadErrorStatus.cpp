// AcadErrorStatus.cpp: the name text of each status code.
#include "platform/arx/AcadErrorStatus.h"

// Turns a status code into its name by a switch whose cases a local macro writes, so the lookup
// holds no state and each result is a string literal.
const char* acadErrorStatusText(Acad::ErrorStatus status)
{
    switch (status) {
// The # operator makes the text from the same token that names the enumerator, so label and text
// cannot drift apart: VT_ES(eOk) becomes case Acad::eOk: return "eOk". Two listed names of equal
// value would not compile, as duplicate case labels.
#define VT_ES(name) case Acad::name: return #name;
        VT_ES(eOk)
        VT_ES(eNotImplementedYet)
        VT_ES(eNotApplicable)
        VT_ES(eInvalidInput)
        VT_ES(eOutOfMemory)
        VT_ES(eNotThatKindOfClass)
        VT_ES(eInvalidIndex)
        VT_ES(eKeyNotFound)
        VT_ES(eDuplicateRecordName)
        VT_ES(eNullObjectId)
        VT_ES(eNullObjectPointer)
        VT_ES(eUnknownHandle)
        VT_ES(eHandleInUse)
        VT_ES(eNotOpenForRead)
        VT_ES(eNotOpenForWrite)
        VT_ES(eEndOfFile)
        VT_ES(eInvalidResBuf)
        VT_ES(eInvalidDxfCode)
        VT_ES(eFilerError)
        VT_ES(eNoDatabase)
        VT_ES(eNotInDatabase)
        VT_ES(eAlreadyInDb)
        VT_ES(eWrongDatabase)
        VT_ES(eWasErased)
        VT_ES(eWasNotErased)
        VT_ES(eWasOpenForRead)
        VT_ES(eWasOpenForWrite)
        VT_ES(eWasOpenForNotify)
        VT_ES(eWasNotOpenForWrite)
        VT_ES(eAtMaxReaders)
        VT_ES(eLockViolation)
        VT_ES(eIllegalReplacement)
        VT_ES(eRegappIdNotFound)
        VT_ES(eBadDxfSequence)
        VT_ES(eFileNotFound)
        VT_ES(eFileAccessErr)
        VT_ES(eFileSharingViolation)
        VT_ES(eBadDwgHeader)
        VT_ES(eDwgNotSupported)
        VT_ES(eDwgNeedsRecovery)
        VT_ES(eMakeMeProxy)
        VT_ES(eDuplicateKey)
        VT_ES(eCannotScaleNonUniformly)
#undef VT_ES
    }
    // Reached when no case matches, such as the number 4 cast to the enum, so callers never get a
    // null pointer.
    return "eUnknownStatus";
}
