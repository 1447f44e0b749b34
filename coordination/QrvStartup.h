// QrvStartup.h: the one-time start-up of the data-manager layer, its clean-up at unload, and
// the making of a drawing's interface.
#pragma once

#include "platform/win32/types.h"

class CCadFactory;
class CQrvInterfaceX;

// A new interface on the factory; the caller owns it.
CQrvInterfaceX* CQrvInterfaceCreate(CCadFactory* factory);
// Applies the DebugFile preference to the trace log and gives the catalogue client its
// account dialogs, once per process.
void QrvStartup();
// Frees the process-wide objects: widget image store, entity-mapping file, project manager,
// project database, preference store, portal queue, record engine, trace log. Each is made
// again on its next use.
void QrvShutdown();
// Whether QrvStartup ran in this process.
BOOL QrvStarted();
