// CAcadCadIterEntSel.cpp: the iterator over an interactive selection.
#include "cad/CAcadCadIterEntSel.h"

#include "platform/arx/AcDbDatabase.h"

// Runs the user's selection during construction, in the given database or in the working one when
// that is null.
CAcadCadIterEntSel::CAcadCadIterEntSel(AcDbDatabase* db, const char* prompt)
    : m_list(db ? db : acdbHostApplicationServices()->workingDatabase(), true)
{
    CString addPrompt("\n");
    addPrompt += prompt ? prompt : "";
    m_list.SelectWithPrompts(addPrompt, "");
}
