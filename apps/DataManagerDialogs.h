// DataManagerDialogs.h: the main job's answers to the data manager's own dialogs (project
// selection and information, page selection, drawing file conflict): a "dialog" rule of the
// scenario gives the button, and "set" lines give the fields the user would fill in before it:
//     set "<caption text>" <field> = <value>
// Fields: "Project Selection" option, selection, project (by name: the newest of that name);
// "Select Active System" system (its code); "Project Information" ProjName (a name the
// name list offers picks that portal project, any other is typed), ProjNum, ProjType and
// ActvSys (one of the types and systems offered), City (a '#' in ProjNum becomes the lowest count
// from 1 that gives a number no project of the database has); "Select Entity Assignment Pages" page (for every worksheet);
// "Drawing Filename Conflict" option. The project information, project selection, page
// selection and drawing file name conflict dialogs are real windows whose controls are filled;
// the others have none. (The save-as dialog is a real dialog of the plug-in's resource module,
// not one of these.)
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/ui_backend.h"
#include "platform/win32/ui_scenario.h"

namespace vt::mainjob {

struct DialogField {
    std::string caption; // found in the dialog's caption
    std::string field;
    std::string value;
    int line = 0;
};

// Takes the "set" lines out of a scenario's text (each becomes a comment line, so that the
// rest keeps its line numbers); false with a message naming the line for one it cannot read.
bool TakeDialogFields(std::string& text, std::vector<DialogField>& fields, std::string& error);

// Checks the "set" lines against the dialogs the main job fills in and the scenario's rules:
// false with a message naming the line for a set line whose dialog is none of those above, whose
// field that dialog does not have, or whose dialog no "dialog ... -> IDOK" rule answers (its
// fields would never be set).
bool CheckDialogFields(const std::vector<DialogField>& fields, const std::vector<win32::ScenarioRule>& rules,
                       std::string& error);

// TRUE for the project information dialog.
bool IsProjectDialog(const win32::ModalDialogRequest& request);
// TRUE for the real dialogs whose controls AnswerDataManagerDialog fills: the project
// information, the two project selections, the entity page selection and the drawing file
// name conflict.
bool IsFilledDialog(const win32::ModalDialogRequest& request);

// Answers a dialog without a window, or a real dialog of IsFilledDialog: the first "dialog" rule whose text is in the caption
// gives the button; on IDOK the fields of the caption are set first (the project information
// dialog is then submitted, and cancelled when it refuses the submission). Each answer is
// reported as the scenario reports its own. Refused when no rule matches (the dialog is
// dismissed).
win32::ModalDialogAnswer AnswerDataManagerDialog(const win32::ModalDialogRequest& request,
                                                 const std::vector<win32::ScenarioRule>& rules,
                                                 const std::vector<DialogField>& fields, std::ostream& report);

} // namespace vt::mainjob
