// RoadSettings.cpp: the settings of a host run with the plug-in against a loopback portal, and
// the road's door mapping.
#include "apps/road/RoadSettings.h"

#include <fstream>
#include <sstream>

#include "datastore/CQrvEntMapFile.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"

namespace vt::road {

// Writes the preferences and the registry value that a host started later reads, and sees to it
// that the mapping file holds the door mapping. The portal account is taken from the catalogue by
// a small text search before anything is written, so a catalogue without one leaves the settings
// as they were. Both public functions use kRoadMapFile, so the file one names in the settings is
// the file the other fills.
const char kRoadProjectFile[] = "C:\\Vellumtide\\Projects.qrvprj";
const char kRoadMapFile[] = "C:\\Vellumtide\\Road.qrvmap";

namespace {

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened gives an empty text, which PointSettingsAtPortal then reports
    // as naming no portal account.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of attribute `name` in the first element `element` of an XML text, or "".
std::string XmlAttribute(const std::string& xml, const std::string& element, const std::string& name)
{
    // The space after the name keeps longer element names out: "portal" does not match "portals".
    const size_t at = xml.find("<" + element + " ");
    if (at == std::string::npos)
        return "";
    const size_t end = xml.find('>', at);
    // The space before the name keeps "name" from matching inside "username". The search can run
    // past this element, hence the comparison with its end.
    const size_t v = xml.find(" " + name + "=\"", at);
    if (v == std::string::npos || v > end)
        return "";
    // Skips the space, the name, the equals sign and the opening quote: for "name" that is 4 + 3 =
    // 7 characters.
    const size_t start = v + name.size() + 3;
    const size_t close = xml.find('"', start);
    return close == std::string::npos ? "" : xml.substr(start, close - start);
}

} // namespace

std::string PointSettingsAtPortal(int port, const std::string& share, const std::string& plugins,
                                  const std::string& trace, std::string& master, std::string& portalUser)
{
    master = "http://127.0.0.1:" + std::to_string(port) + "/qrvonline/";
    const std::string accounts = ReadText(share + "/portal/accounts.xml");
    portalUser = XmlAttribute(accounts, "portal", "name");
    const std::string portalPassword = XmlAttribute(accounts, "portal", "password");
    if (portalUser.empty())
        return "the loopback portal's accounts " + share + "/portal/accounts.xml name no portal account";
    CRPrefs* prefs = PrefsGet();
    UserMasterURLSet(master.c_str());
    prefs->Write(kPrefPortalUser, portalUser.c_str());
    PortalPswdSet(portalPassword.c_str());
    prefs->Write(kPrefDebugFile, vt::win32::PosixToWindowsPath(trace).c_str());
    CString project;
    if (!prefs->Read(kPrefDBaseProject, project) || project.IsEmpty())
        prefs->Write(kPrefDBaseProject, kRoadProjectFile);
    prefs->Write(kPrefEntMapFile, kRoadMapFile);
    // One value is read back and compared as a test that the settings accept writing at all.
    CString check;
    if (!prefs->Read(kPrefUserMasterURL, check) || check.Compare(master.c_str()) != 0)
        return "the settings could not be written";
    // The host finds the applications (the plug-in, the keynote tree application) in the
    // plug-in folder.
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vellumtide\\Host", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return "the host's settings could not be written";
    // The size of a REG_SZ value includes the terminating zero, hence the added 1. The folder is
    // stored as given, without the conversion to a Windows path that the trace file gets.
    RegSetValueEx(key, "ArxPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(plugins.c_str()),
                  static_cast<DWORD>(plugins.size() + 1));
    RegCloseKey(key);
    return "";
}

std::string StoreDoorMapping(const std::string& share, bool& stored)
{
    stored = false;
    CQrvEntMapFile* maps = EntMapFileGet();
    CString mapError;
    std::string mapPath;
    // The POSIX path serves only the messages; the file is opened by its Windows path.
    vt::win32::MapWindowsPath(kRoadMapFile, mapPath);
    std::string why;
    if (!maps->OpenPath(kRoadMapFile, mapError)) {
        why = "the entity-mapping file " + mapPath + " cannot be opened: " + mapError.str();
    } else if (!maps->MapExists("DOOR")) {
        CString importError;
        const std::string from = vt::win32::PosixToWindowsPath(share + "/road/doors.entmap");
        // An import that succeeds is not enough, since the imported file might hold other mappings
        // only, so DOOR is looked up again.
        if (!maps->Import(from.c_str(), &importError) || !maps->MapExists("DOOR"))
            why = "the entity mapping " + share + "/road/doors.entmap could not be stored in " + mapPath + ": " +
                  (importError.IsEmpty() ? std::string("it holds no mapping DOOR") : importError.str());
        else
            stored = true;
    }
    // Failures above set the reason instead of returning, so the shared mapping object is released
    // on every path.
    EntMapFileFree();
    return why;
}

} // namespace vt::road
