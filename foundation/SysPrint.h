// SysPrint.h: the page orientation of a print dialog's printer settings.
#pragma once

#include "platform/mfc/CPrintDialog.h"

// FALSE when the dialog has no device mode or its orientation is not marked valid; else
// landscape := the orientation is landscape, and TRUE.
BOOL GetPrinterOrientation(CPrintDialog& dialog, BOOL& landscape);
// Sets the orientation of the dialog's device mode through the printer's driver and makes the
// dialog's printer DC again when it holds one. TRUE at once when the orientation is already
// the wanted one; FALSE without a device mode, with the orientation not marked valid, or when
// the printer cannot be opened or its driver refuses.
BOOL SetPrinterOrientation(CPrintDialog& dialog, BOOL landscape);
