// AecAppArx.h: the add-on's application framework and command groups, and its libraries'
// start-up order.
//
// An application object built on AecAppArx answers the host's entry messages through
// entryPoint: kInitAppMsg starts the dependent libraries (startDependentLibs; by default the
// base, architectural and schedule-data libraries in that order, the first non-zero result
// stopping the start) and calls initApp, whose base calls addCommandGroups; then the groups'
// commands are registered. kUnloadAppMsg calls exitApp, removes the groups' commands and ends
// the dependent libraries (endDependentLibs; by default in the reverse order). The groups
// belong to the application that adds them.
#pragma once

#include <string>
#include <vector>

#include "platform/host/AcRxArxApp.h"

class AecUiCmd;

class AecAppArx {
public:
    AecAppArx(const std::string& name, HINSTANCE module, void* extensionModule);
    virtual ~AecAppArx();
    AecAppArx(const AecAppArx&) = delete;
    AecAppArx& operator=(const AecAppArx&) = delete;

    AcRx::AppRetCode entryPoint(AcRx::AppMsgCode msg, void* pkt);
    // The framework's start-up: adds the application's command groups.
    virtual AcRx::AppRetCode initApp()
    {
        addCommandGroups();
        return AcRx::kRetOK;
    }
    virtual AcRx::AppRetCode exitApp() { return AcRx::kRetOK; }
    virtual int startDependentLibs() { return startLibraries(); }
    virtual int endDependentLibs()
    {
        endLibraries();
        return 0;
    }
    // Hands the application's command groups to addCommandGroup.
    virtual void addCommandGroups() {}

    const std::string& appName() const { return m_name; }
    void* appId() const { return m_appId; }
    HINSTANCE module() const { return m_module; }
    void registerHelpFile(const std::string& file) { m_helpFiles.push_back(file); }
    const std::vector<std::string>& helpFiles() const { return m_helpFiles; }
    // The name of the application's resource module (its own name).
    const std::string& resourceModuleName() const { return m_name; }
    void addCommandGroup(AecUiCmd* group);

    // The libraries' start-up and shut-down (each answers 0 on success).
    static int startLibraries();
    static void endLibraries();
    // The library names in start-up order, and which are running.
    static std::vector<std::string> runningLibraries();

private:
    std::string m_name;
    HINSTANCE m_module;
    void* m_appId = nullptr;
    std::vector<std::string> m_helpFiles;
    std::vector<AecUiCmd*> m_groups;
};

// A command group of an add-on application: registerCommands adds its commands through
// registerCommand; they are removed with the group when the application unloads.
class AecUiCmd {
public:
    explicit AecUiCmd(const std::string& group) : m_group(group) {}
    virtual ~AecUiCmd() = default;
    virtual void registerCommands() = 0;
    Acad::ErrorStatus registerCommand(const std::string& group, const std::string& globalName, int number,
                                      AcRxFunctionPtr handler, int flags = 0);
    const std::string& groupName() const { return m_group; }

private:
    std::string m_group;
};
