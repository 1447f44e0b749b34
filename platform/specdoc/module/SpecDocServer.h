// SpecDocServer.h: the outside specification-document viewer and editor, as in-process servers
// of our own under the identities the system calls (the real ones are programs outside the
// system). They offer only the members the system calls:
//
// - the viewer control {4CB3EBBD-FF93-4901-A92F-2FED2664F970}: ShowDocument (23, a text
//   property: the RTF document to show; its plain text is kept, a document that cannot be read
//   or is refused by the reader is reported in a message box and shows nothing) and
//   SaveIntermediate (82: writes the shown text as UTF-8 with CR LF line ends to the path,
//   through a temporary file renamed into place; FALSE when the folder is missing or the write
//   fails);
// - the editor {6F2201A7-FDA0-4ABF-BE58-9084FACE638D}, whose factory interface
//   {3FE18CD7-3C78-49BB-8038-3B75264E43A9} has GetEditor (1), giving an editor object
//   {E6695CF7-2BFD-4B81-97E2-7A548F473C6F} with RunEditor (1), OpenSpecDoc (2), SetEditorMenuText
//   (3), SetEditorProjectId (5), SetEditorProjectName (6), SetEditorProjectType (7),
//   RequestPreview (8), SetEditorOutputFolder (9), SetEditorWorkSheetId (10),
//   SetEditorContextId (11) and SetEditorScheduleString (16). RunEditor shows the opened file's
//   text in a modal dialog (template 9100, caption "Specification Document - <menu text>"): it
//   can be edited and is written back on OK; after RequestPreview it is read-only and nothing
//   is written. The other values are kept and play no part.
#pragma once

#include "platform/com/interfaces.h"

#define IDD_SPECDOC_EDITOR 9100
#define IDC_SPECDOC_TEXT 9101

extern const CLSID CLSID_VtSpecDocViewer;
extern const CLSID CLSID_VtSpecDocEditor;
extern const IID IID_VtSpecDocEditorFactory;
extern const IID IID_VtSpecDocEditor;
