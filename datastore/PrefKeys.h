// PrefKeys.h: the data manager's process-wide preference store (PrefsGet, PrefsFree), the
// names of its keys with what a reader uses when a key is absent, and the stored passwords
// (portal password and user password) with the move of plain-text values left by earlier
// versions into their scrambled form.
//
// The store is a registry store under the key path of string resource 33100
// ("Software\QRV\LUMO\Preferences"): read from the current user, then the machine; written to
// the current user only. Passwords are kept scrambled (upper-case hexadecimal of the keyed
// scramble); they are never traced or shown.
#pragma once

#include "foundation/CRPrefs.h"
#include "platform/mfc/CString.h"

// The string resource that holds the store's registry key path.
constexpr UINT IDS_PREFS_REGKEY = 33100;

// The store, made on the first call; never null.
CRPrefs* PrefsGet();
// Deletes the store when it exists; a later PrefsGet makes a new one.
void PrefsFree();

// Key names (compared without case by the registry).
extern const char kPrefAttachDirSrc[];
extern const char kPrefAttachDirDst[];
extern const char kPrefDBaseProject[];
extern const char kPrefDebugFile[];
extern const char kPrefEntMapFile[];
extern const char kPrefGridCnfg[];  // prefix: "GridCnfg-" followed by the grid's name
extern const char kPrefPortalUser[];
extern const char kPrefDlgPortalCnfg[];
extern const char kPrefPortalPswd[];
extern const char kPrefRefrDwgNew[];
extern const char kPrefRefrDwgOpen[];
extern const char kPrefUpldDwgSave[];
extern const char kPrefShowInactive[];
extern const char kPrefUserMasterURL[];
extern const char kPrefUserID[];
extern const char kPrefDlgLookupCnfg[];
extern const char kPrefUserPswd[];
extern const char kPrefXRefTransfer[];
extern const char kPrefXRefCombine[];
// Window placement keys, one per dialog or window.
extern const char kPrefDlgAttachPos[];
extern const char kPrefDlgCatMenuPos[];
extern const char kPrefDlgCatalogPos[];
extern const char kPrefDlgDivTreePos[];
extern const char kPrefDlgEntMapPos[];
extern const char kPrefDlgEntMapValPos[];
extern const char kPrefDlgEntPgSelPos[];
extern const char kPrefDlgHelpPos[];
extern const char kPrefDlgIssuePos[];
extern const char kPrefDlgManAsnPos[];
extern const char kPrefDlgOptImgPos[];
extern const char kPrefDlgPrefsPos[];
extern const char kPrefDlgProjectPos[];
extern const char kPrefDlgProjDwgsPos[];
extern const char kPrefDlgProjListPos[];
extern const char kPrefDlgSchMenuPos[];
extern const char kPrefDlgSchNMPos[];
extern const char kPrefDlgSpecNMPos[];
extern const char kPrefDlgSpecMenuPos[];
extern const char kPrefDlgUserPos[];
extern const char kPrefDlgWebPos[];
extern const char kPrefDlgWksMenuPos[];
extern const char kPrefDlgWksNMPos[];

// Readers with the defaults of the keys: the stored value when present, else the default.
BOOL PrefRefrDwgNewGet();     // default 1
BOOL PrefRefrDwgOpenGet();    // default 0
BOOL PrefUpldDwgSaveGet();    // default 0
BOOL PrefShowInactiveGet();   // default 1
int PrefXRefTransferGet();    // default -1: no choice made
BOOL PrefXRefCombineGet();    // default 0
// The grid layout key of one grid: "GridCnfg-" and the grid's name.
CString PrefGridCnfgKey(const char* gridName);

// The portal user name: the stored value, else the default user name setting.
CString PortalUserGet();
// The portal password (read each time it is needed): the unscrambled DlgPortalCnfg; else a
// plain PortalPswd left by an earlier version, moved into DlgPortalCnfg; else the default
// password setting, then stored scrambled in DlgPortalCnfg.
CString PortalPswdGet();
// Stores only the scrambled form of the password.
void PortalPswdSet(const char* password);

// The user-master address: the stored value, else the built-in address.
CString UserMasterURLGet();
// Stores the address, with a "/" added when it does not end in one.
void UserMasterURLSet(const char* url);

// The user password: the unscrambled DlgLookupCnfg; else a plain UserPswd left by an earlier
// version (also an empty one), moved into DlgLookupCnfg; else FALSE and an empty out.
BOOL UserPswdLoad(CString& out);
// Stores only the scrambled form of the user password.
void UserPswdStore(const char* password);

// The built-in values, which are the defaults of settings under the plug-in's key
// (HKEY_LOCAL_MACHINE\Software\Qorvane\TESSAPLAN): "PortalUserDefault" and
// "PortalPswdDefault" replace the default portal user and password when set.
CString PortalUserDefault();
CString PortalPswdDefault();
// The built-in user-master address, and the one a process that may reach only this machine
// (VT_LOOPBACK_ONLY set, as for the tests and the programs they start) has instead, so that
// settings at their defaults send no request off the machine there.
extern const char kUserMasterURLDefault[];
extern const char kUserMasterURLLoopback[];
const char* UserMasterURLBuiltIn();
