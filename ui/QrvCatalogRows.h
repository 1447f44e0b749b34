// QrvCatalogRows.h: what the page editor's property rows and the catalogue search form's rows
// share: the value editor of a definition's editor kind, the editor's side of the catalogue
// lists downloaded for the page (loading mark, the list handed over, the list in use), and the
// option picture chooser that writes the chosen item's Label into the value.
#pragma once

#include "platform/win32/types.h"

class CQrvList;
class CQrvMemList;
class CQrvProject;
class CQrvPropDefn;
class CQrvPropVal;
class CRGui;
class CRGuiCont;
class CWnd;

// The editor of the definition's editor kind: 1 CRGuiComboProp, 2 CRGuiComboRef, 3
// CRGuiEditProp, 4 CRGuiEdDropProp, 6 CRGuiYesNoProp; null for the kinds without one.
CRGui* QrvPropEditorMake(const CQrvPropDefn* defn, CQrvProject* project);
// The definition takes a list the portal sends for the page (manufacturer or product list).
BOOL QrvIsCatalogueList(const CQrvPropDefn* defn);
// By the definition's kind code (2 and 3 an edit-drop, 5 a combo; others nothing): marks the
// editor as waiting for its list (catalogue lists only), hands it a downloaded list (copied)
// and ends the wait, or answers the list it uses (null while it waits).
void QrvEditorSetLoading(const CQrvPropDefn* defn, CRGui* editor);
void QrvEditorSetDynList(const CQrvPropDefn* defn, CRGui* editor, const CQrvMemList* list);
CQrvList* QrvEditorOptionList(const CQrvPropDefn* defn, CRGui* editor);
BOOL QrvEditorLoading(CRGui* editor);
// Runs the option picture chooser on the list (resource module switched in); after "Select"
// the chosen item's Label becomes the value's text. TRUE when an item was chosen.
BOOL QrvOptionImageChoose(CQrvProject* project, CQrvList* list, CWnd* parent, CQrvPropVal* value);
// The focus frame of a row: 2 pixels outside the row's child that holds the focus widget.
void QrvRowDrawFocus(CRGuiCont* row);
// Repaints the row's frame area (the focus entered or left it).
void QrvRowFocusChanged(CRGuiCont* row);
// Cancels the request of the ticket at the queue (when there is one) and forgets the ticket.
void QrvTicketCancel(long long& ticket);
