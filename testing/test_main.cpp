// test_main.cpp: the main function of every test executable of the project. It installs the
// scripted user interface, so that no test ever waits for a person, and points the registry
// at a temporary folder unless the run names one, so that no test reads or changes the
// registry of the person running it.
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vt::testing::InstallScriptedUi();
    std::optional<vt::testing::TempDir> registry;
    std::optional<vt::testing::ScopedEnv> registryEnv;
    if (const char* set = std::getenv("VELLUMTIDE_REGISTRY"); !set || !*set) {
        registry.emplace();
        registryEnv.emplace("VELLUMTIDE_REGISTRY", registry->path());
    }
    return RUN_ALL_TESTS();
}
