// QrvDlgRunners.h: the catalogue client runs the user information dialog and the project
// information dialog through its runners (portal/CQrvPortalSeams.h), and the project layer
// its dialogs, windows, list rows and panel visitors through its user interface
// (coordination/CQrvUiSeam.h); these are the real ones.
#pragma once

// Installs CQrvDlgUser and CQrvDlgProject as the catalogue client's runners and this library's
// dialogs as the project layer's user interface, for the whole process (again: nothing
// changes). A program that shows the data manager calls it at start-up, before QrvStartup.
void QrvDlgRunnersInstall();
