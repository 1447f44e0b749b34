// test_main.cpp: the main function of every test executable of the project. It installs the
// scripted user interface, so that no test ever waits for a person, and points the registry
// and the data folder at temporary folders of each test's own, whatever the environment of the
// run holds, so that no test reads or changes the settings or data of the person running it,
// tests run one after another in one process start from empty settings, and parallel runs
// never share them. The user's run-time folder is one of the process's own too: what the
// user's programs share there (the clipboard, drop channels, named locks) is shared only with
// the processes the test starts, never with other tests running at the same time. The records
// read the catalogue and reach the project layer through the seams every program fills in at
// start-up; the user interface's dialog runners are installed by the fixtures that want them.
// A test process, and every program it starts, may reach only this machine (VT_LOOPBACK_ONLY):
// the built-in portal address is the loopback one, and a request to any other address ends the
// process loudly.
#include "coordination/QrvStoreSeams.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class FreshFoldersPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_registry = std::make_unique<vt::testing::TempDir>();
        m_home = std::make_unique<vt::testing::TempDir>();
        m_registryEnv = std::make_unique<vt::testing::ScopedEnv>("VELLUMTIDE_REGISTRY", m_registry->path());
        m_homeEnv = std::make_unique<vt::testing::ScopedEnv>("VELLUMTIDE_HOME", m_home->path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        m_homeEnv.reset();
        m_registryEnv.reset();
        m_home.reset();
        m_registry.reset();
    }
    std::unique_ptr<vt::testing::TempDir> m_registry, m_home;
    std::unique_ptr<vt::testing::ScopedEnv> m_registryEnv, m_homeEnv;
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("VT_LOOPBACK_ONLY", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    vt::testing::InstallScriptedUi();
    QrvStoreSeamsInstall();
    vt::testing::TempDir registry;
    vt::testing::TempDir home;
    vt::testing::TempDir runtime;
    vt::testing::ScopedEnv registryEnv("VELLUMTIDE_REGISTRY", registry.path());
    vt::testing::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    vt::testing::ScopedEnv homeEnv("VELLUMTIDE_HOME", home.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest);
    return RUN_ALL_TESTS();
}
