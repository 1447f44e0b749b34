// QrvDlgRunners.h: the catalogue client runs the user information dialog and the project
// information dialog through its runners (portal/CQrvPortalSeams.h); these are the dialogs.
#pragma once

// Installs CQrvDlgUser and CQrvDlgProject as the catalogue client's runners, for the whole
// process (again: nothing changes).
void QrvDlgRunnersInstall();
