// PrefKeys.cpp: the process-wide preference store, its key names and defaults, and the
// stored passwords with the move of plain-text values into their scrambled form.
#include "datastore/PrefKeys.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/CRPrefsReg.h"
#include "foundation/PasswordKey.h"
#include "platform/win32/registry.h"

// Gives access to named preferences through one shared store, created by the first PrefsGet and
// used until PrefsFree. Plain settings are read with a fallback for an absent key. Both passwords
// go through PasswordLoad and PasswordStore, which take the names of a scrambled and a plain key;
// a plain value found there is moved to the scrambled key on its first load. Built-in portal
// defaults can be replaced by machine-wide settings, which PluginSetting reads straight from the
// registry.
const char kPrefAttachDirSrc[] = "AttachDirSrc";
const char kPrefAttachDirDst[] = "AttachDirDst";
const char kPrefDBaseProject[] = "DBaseProject";
const char kPrefDebugFile[] = "DebugFile";
const char kPrefEntMapFile[] = "EntMapFile";
const char kPrefGridCnfg[] = "GridCnfg-";
const char kPrefPortalUser[] = "PortalUser";
// Despite its name, this key holds the scrambled portal password; kPrefPortalPswd is the plain one
// that PasswordLoad moves here.
const char kPrefDlgPortalCnfg[] = "DlgPortalCnfg";
const char kPrefPortalPswd[] = "PortalPswd";
const char kPrefRefrDwgNew[] = "RefrDwgNew";
const char kPrefRefrDwgOpen[] = "RefrDwgOpen";
const char kPrefUpldDwgSave[] = "UpldDwgSave";
const char kPrefShowInactive[] = "ShowInactive";
const char kPrefUserMasterURL[] = "UserMasterURL";
const char kPrefUserID[] = "UserID";
// This holds the scrambled user password, paired in the same way with kPrefUserPswd.
const char kPrefDlgLookupCnfg[] = "DlgLookupCnfg";
const char kPrefUserPswd[] = "UserPswd";
const char kPrefXRefTransfer[] = "XRefTransfer";
const char kPrefXRefCombine[] = "XRefCombine";
const char kPrefDlgAttachPos[] = "DlgAttachPos";
const char kPrefDlgCatMenuPos[] = "DlgCatMenuPos";
const char kPrefDlgCatalogPos[] = "DlgCatalogPos";
const char kPrefDlgDivTreePos[] = "DlgDivTreePos";
const char kPrefDlgEntMapPos[] = "DlgEntMapPos";
const char kPrefDlgEntMapValPos[] = "DlgEntMapValPos";
const char kPrefDlgEntPgSelPos[] = "DlgEntPgSelPos";
const char kPrefDlgHelpPos[] = "DlgHelpPos";
const char kPrefDlgIssuePos[] = "DlgIssuePos";
const char kPrefDlgManAsnPos[] = "DlgManAsnPos";
const char kPrefDlgOptImgPos[] = "DlgOptImgPos";
const char kPrefDlgPrefsPos[] = "DlgPrefsPos";
const char kPrefDlgProjectPos[] = "DlgProjectPos";
const char kPrefDlgProjDwgsPos[] = "DlgProjDwgsPos";
const char kPrefDlgProjListPos[] = "DlgProjListPos";
const char kPrefDlgSchMenuPos[] = "DlgSchMenuPos";
const char kPrefDlgSchNMPos[] = "DlgSchNMPos";
const char kPrefDlgSpecNMPos[] = "DlgSpecNMPos";
const char kPrefDlgSpecMenuPos[] = "DlgSpecMenuPos";
const char kPrefDlgUserPos[] = "DlgUserPos";
const char kPrefDlgWebPos[] = "DlgWebPos";
const char kPrefDlgWksMenuPos[] = "DlgWksMenuPos";
const char kPrefDlgWksNMPos[] = "DlgWksNMPos";

// Both built-in addresses end in "/", as UserMasterURLSet ensures for stored ones.
const char kUserMasterURLDefault[] = "https://portal.qorvane.com/qrvonline/";
const char kUserMasterURLLoopback[] = "http://127.0.0.1:9/qrvonline/";

namespace {

// The built-in portal credentials; settings of the same names under the plug-in's key take
// their place when set.
const char kPortalUserBuiltIn[] = "qsfcpnwvc-oop-rogr";
const char kPortalPswdBuiltIn[] = "m472larkspurs";
const char kPortalUserSetting[] = "PortalUserDefault";
const char kPortalPswdSetting[] = "PortalPswdDefault";

// Guards the creation and deletion of g_prefs, not the calls made on the store. A pointer taken
// from PrefsGet must not be used after PrefsFree.
std::mutex g_prefsLock;
CRPrefs* g_prefs = nullptr;

// A non-empty text value of the plug-in's machine key, else the fallback.
CString PluginSetting(const char* name, const char* fallback)
{
    // The result starts as the fallback, so a missing key, another value type or a failed read
    // simply leaves it in place.
    CString result(fallback);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPluginRegKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return result;
    DWORD type = 0, size = 0;
    // The first query fetches only type and size. The size counts the terminating null, so a size
    // of 1 is an empty text and keeps the fallback.
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ && size > 1) {
        // A REG_SZ value may be stored without its terminating null. The extra zeroed byte ends
        // the text then: 5 stored bytes get a buffer of 6.
        std::vector<BYTE> buf(size + 1, 0);
        // The type is tested again because the value may change between the two calls; one that
        // has grown past size makes this call fail.
        if (RegQueryValueEx(key, name, nullptr, &type, buf.data(), &size) == ERROR_SUCCESS && type == REG_SZ &&
            buf[0] != 0)
            result = reinterpret_cast<const char*>(buf.data());
    }
    RegCloseKey(key);
    return result;
}

BOOL FlagGet(const char* name, BOOL fallback)
{
    // The fallback goes in first and ReadBool's result is not looked at, so it is returned
    // whenever ReadBool leaves value alone.
    BOOL value = fallback;
    PrefsGet()->ReadBool(name, value);
    return value;
}

// Takes a plain-text password value out of the current user's hive. When the machine still
// supplies a value of that name, an empty one is written over it for this user, so that the
// old text is not taken up again.
void PlainValueRemove(const char* name)
{
    CString path;
    if (path.LoadString(IDS_PREFS_REGKEY)) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, name);
            RegCloseKey(key);
        }
    }
    CString left;
    // Read also looks in the machine's values, so this finds a text supplied there, or one whose
    // deletion above failed. The empty value is written for the user only in these cases.
    if (PrefsGet()->Read(name, left) && !left.IsEmpty())
        PrefsGet()->Write(name, "");
}

// The password steps shared by both passwords: the scrambled value, else a plain value moved
// into the scrambled one. FALSE when neither is stored.
BOOL PasswordLoad(const char* scrambledName, const char* plainName, CString& out)
{
    CRPrefs* prefs = PrefsGet();
    CString stored;
    // A stored scrambled value wins; a plain one beside it is then neither read nor removed.
    if (prefs->Read(scrambledName, stored)) {
        UnscramblePassword(stored, out);
        return TRUE;
    }
    CString plain;
    // Read's result decides, not the text, so a stored empty password counts as found.
    if (prefs->Read(plainName, plain)) {
        out = plain;
        CString scrambled;
        ScramblePassword(plain, scrambled);
        // The scrambled value is written before the plain one is removed, so that a stop between
        // the two steps does not lose the password.
        prefs->Write(scrambledName, scrambled);
        PlainValueRemove(plainName);
        return TRUE;
    }
    return FALSE;
}

void PasswordStore(const char* scrambledName, const char* password)
{
    CString scrambled;
    // Null is stored as an empty password; it does not remove the key.
    ScramblePassword(password ? password : "", scrambled);
    PrefsGet()->Write(scrambledName, scrambled);
}

} // namespace

CRPrefs* PrefsGet()
{
    // The lock covers both the test and the creation, so that two threads calling first cannot
    // make two stores.
    std::lock_guard<std::mutex> lock(g_prefsLock);
    if (!g_prefs)
        g_prefs = new CRPrefsReg(IDS_PREFS_REGKEY);
    return g_prefs;
}

void PrefsFree()
{
    std::lock_guard<std::mutex> lock(g_prefsLock);
    delete g_prefs;
    g_prefs = nullptr;
}

BOOL PrefRefrDwgNewGet() { return FlagGet(kPrefRefrDwgNew, TRUE); }
BOOL PrefRefrDwgOpenGet() { return FlagGet(kPrefRefrDwgOpen, FALSE); }
BOOL PrefUpldDwgSaveGet() { return FlagGet(kPrefUpldDwgSave, FALSE); }
BOOL PrefShowInactiveGet() { return FlagGet(kPrefShowInactive, TRUE); }
BOOL PrefXRefCombineGet() { return FlagGet(kPrefXRefCombine, FALSE); }

int PrefXRefTransferGet()
{
    int value = -1;
    PrefsGet()->ReadInt(kPrefXRefTransfer, value);
    return value;
}

CString PrefGridCnfgKey(const char* gridName)
{
    CString key(kPrefGridCnfg);
    // A null name gives the bare prefix "GridCnfg-".
    key += gridName ? gridName : "";
    return key;
}

CString PortalUserDefault() { return PluginSetting(kPortalUserSetting, kPortalUserBuiltIn); }
CString PortalPswdDefault() { return PluginSetting(kPortalPswdSetting, kPortalPswdBuiltIn); }

CString PortalUserGet()
{
    CString user;
    // The default is returned without being stored, so a later change of the machine setting still
    // reaches users who have no name of their own.
    if (!PrefsGet()->Read(kPrefPortalUser, user))
        user = PortalUserDefault();
    return user;
}

CString PortalPswdGet()
{
    CString password;
    if (PasswordLoad(kPrefDlgPortalCnfg, kPrefPortalPswd, password))
        return password;
    password = PortalPswdDefault();
    // Unlike the user name, the default password is stored on first use. From then on PasswordLoad
    // finds it, and a changed PortalPswdDefault no longer affects this user.
    PasswordStore(kPrefDlgPortalCnfg, password);
    return password;
}

void PortalPswdSet(const char* password) { PasswordStore(kPrefDlgPortalCnfg, password); }

const char* UserMasterURLBuiltIn()
{
    const char* only = std::getenv("VT_LOOPBACK_ONLY");
    // Unset, empty and "0" give the normal address; any other text, such as "1", gives the
    // loopback one. The result points to a constant and must not be freed.
    return only && *only && std::strcmp(only, "0") != 0 ? kUserMasterURLLoopback : kUserMasterURLDefault;
}

CString UserMasterURLGet()
{
    CString url;
    // A stored address is used even when VT_LOOPBACK_ONLY is set; the variable changes only the
    // default.
    if (!PrefsGet()->Read(kPrefUserMasterURL, url))
        url = UserMasterURLBuiltIn();
    return url;
}

void UserMasterURLSet(const char* url)
{
    CString text(url ? url : "");
    // The empty test comes first because the last character of an empty text would be at index -1.
    // "host/app" is stored as "host/app/".
    if (text.IsEmpty() || text[text.GetLength() - 1] != '/')
        text += '/';
    PrefsGet()->Write(kPrefUserMasterURL, text);
}

BOOL UserPswdLoad(CString& out)
{
    // PasswordLoad leaves out untouched when it finds nothing, so it is cleared here. No default
    // stands in for a missing user password.
    out.Empty();
    return PasswordLoad(kPrefDlgLookupCnfg, kPrefUserPswd, out);
}

void UserPswdStore(const char* password) { PasswordStore(kPrefDlgLookupCnfg, password); }
