// QrvStartup.h: the one-time start-up of the data-manager layer, its clean-up at unload, and
// the making of a drawing's interface.
#pragma once

#include "platform/win32/types.h"

class CCadFactory;
class CQrvInterfaceX;

// A new interface on the factory; the caller owns it.
CQrvInterfaceX* CQrvInterfaceCreate(CCadFactory* factory);
// Applies the DebugFile preference to the trace log, once per process. The dialogs of this
// layer and of the catalogue client are the user interface's: a program that shows them
// installs them first (ui/QrvDlgRunners.h).
void QrvStartup();
// Frees the process-wide objects: the user interface's (its widget image store), entity-mapping
// file, project manager, project database, preference store, portal queue, record engine, trace
// log. Each is made again on its next use.
void QrvShutdown();
// Whether QrvStartup ran in this process.
BOOL QrvStarted();
// The folders of the project database and of the entity-mapping file the settings name: one
// that is there as something other than a folder (a plain file in its place) is said at once,
// through `print` (the host's command line) and in a message box, so that the user learns it
// when the program starts, not when the work can no longer be kept. FALSE when one was told.
BOOL QrvTellDataFolderTrouble(void (*print)(const char* text));
