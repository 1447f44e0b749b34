// test_main.cpp: the main function of every test executable of the project. It installs the
// scripted user interface, so that no test ever waits for a person, and points the registry
// and the data folder at temporary folders of its own, whatever the environment of the run
// holds, so that no test reads or changes the settings or data of the person running it and
// parallel runs never share them.
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vt::testing::InstallScriptedUi();
    vt::testing::TempDir registry;
    vt::testing::TempDir home;
    vt::testing::ScopedEnv registryEnv("VELLUMTIDE_REGISTRY", registry.path());
    vt::testing::ScopedEnv homeEnv("VELLUMTIDE_HOME", home.path());
    return RUN_ALL_TESTS();
}
