// aced.h: the host's editor calls: output, prompts, selection sets, system variables, running
// built-in commands, graphics requests and the host's windows.
//
// Result codes: RTNORM (5100) answered; RTNONE (5000) empty input where empty input is allowed;
// RTCAN (-5002) cancelled ("^C", or no input left); RTERROR (-5001) a call the host cannot
// answer (no document, unknown variable, acedCommand outside a command, bad input); RTREJ
// (-5003) a request the host refuses. Out-parameters are untouched unless RTNORM is returned.
//
// Input (a script, the terminal or a test's feed): a blank or a line end ends a token; points
// are "x,y" or "x,y,z"; entities are named by handle ("#2A"); "^C" cancels. While a prompt
// waits, "'NAME" runs a transparent command and asks again.
#pragma once

#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/resbuf.h"
#include "platform/win32/types.h"

class CFrameWnd;
class CWnd;
class AcEdUIContext;
class AcRxClass;
namespace vt::host {
class AcadWinApp;
}

// Printf-style text on the command line (no fixed buffer: any length is printed whole).
int acutPrintf(const ACHAR* format, ...) __attribute__((format(printf, 1, 2)));
// Shows the command prompt again after a command printed text.
void acedPostCommandPrompt();

// Prompts. pt, when given, is the base point of a rubber band (recorded only).
int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result);
// A text; cronly non-zero lets blanks into the text (only a line end ends it). The three-argument
// form writes at most 132 characters and a terminator; longer input answers RTERROR.
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result);
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen);
int acedGetReal(const ACHAR* prompt, ads_real* result);
int acedGetInt(const ACHAR* prompt, int* result);
// An entity of the current space by handle ("#2A"); "L" is the last one appended.
int acedEntSel(const ACHAR* str, ads_name entres, ads_point ptres);

// Selection sets. str: null for an interactive selection ("Select objects: " until empty
// input), "_A" for every entity of the current space, "_:$" for an interactive selection with
// the two prompts given through pt1 (const ACHAR* const[2]: adding, removing). Interactive
// input: "#handle", "ALL", "L", "W x1,y1 x2,y2" (entities inside the window), empty input ends.
// RTERROR when nothing was selected. filter is honoured for group 0 (entity type) only.
int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int acedSSFree(const ads_name sname);
int acedSSLength(const ads_name sname, int32_t* len);
int acedSSName(const ads_name ss, int32_t i, ads_name entres);
// Adds an entity to a set; with no set given (ss null) a new set is made; with no entity (ename
// null) and no set, a new empty set.
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);

// System variables of the current document: RTERROR for a name the host does not know.
int acedGetVar(const ACHAR* sym, resbuf* result);
int acedSetVar(const ACHAR* sym, const resbuf* val);
// Frees memory the host handed out (texts of acedGetVar).
void acad_free(void* p);

// Runs a built-in command with its answers from inside a command: pairs of a type (RTSTR,
// RTPOINT, RT3DPOINT, RTREAL, RTSHORT, RTENAME) and a value, ended by RTNONE or 0. RTERROR
// outside a command: nothing runs.
int acedCommand(int rtype, ...);

// Graphics and the screen.
int acedGrText(int box, const ACHAR* text, int hl);
int acedGrDraw(const ads_point from, const ads_point to, int color, int hl);
// Reads the next input event: a point "x,y" (type 3, RT3DPOINT), "K<code>" a key (type 2,
// RTSHORT), "RCLICK" (type 25, RTSHORT 0), or "M" / "Mx,y" a cursor movement (type 5,
// RT3DPOINT; only when track has bit 1, else it is skipped); "^C" answers RTCAN, anything
// else RTERROR.
int acedGrRead(int track, int* type, resbuf* result);
int acedRedraw(const ads_name ent, int mode);
// Whether the command in progress should stop at this safe point: 1 when the user cancelled
// it (Ctrl-C at the program's terminal) or the program must end (SIGTERM, SIGHUP), else 0. A
// long command calls it between steps that each leave drawing and data consistent, and stops
// (keeping the steps done) on 1.
int acedUsrBrk();
// Help requests are recorded in the transcript: "Help: <file> <topic>".
int acedHelp(const ACHAR* szFilename, const ACHAR* szTopic, int iCmd);
// Shows or hides the drawing status bars (recorded).
int acedShowDrawingStatusBars(int bShow);

// Applications: by name (folders of ArxPath) or path; RTNORM or RTERROR.
int acedArxLoad(const ACHAR* app);
int acedArxUnload(const ACHAR* app);
// The file name of the program ("vellumtide-cad").
const ACHAR* acedGetAppName();

// Windows and the application object.
CFrameWnd* acedGetAcadFrame();
// The current document's view window (a child of the frame); null without a document.
CWnd* acedGetAcadDwgView();
vt::host::AcadWinApp* acedGetAcadWinApp();
HINSTANCE acedGetAcadResourceInstance();
// Readies the host's user-interface library for an application's windows (nothing to do here).
void InitAcUiDLL();
CWnd* acedGetAcadDockCmdLine();
// The current viewport. This host keeps no viewport entities: a floating viewport of a layout
// (TILEMODE 0, CVPORT 2) answers the model-space block's id, any other the null id (which is
// also every database's paperSpaceVportId).
AcDbObjectId acedGetCurViewportObjectId();

// Context menus for objects of a class (and classes derived from it). false when the class or
// menu is null or the menu was added already.
bool acedAddObjectContextMenu(AcRxClass* pClass, AcEdUIContext* pContext, const void* appId);
bool acedRemoveObjectContextMenu(AcRxClass* pClass, AcEdUIContext* pContext);
