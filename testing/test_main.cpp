// test_main.cpp: the main function of every test executable of the project. It installs the
// scripted user interface, so that no test ever waits for a person.
#include "testing/UiScript.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vt::testing::InstallScriptedUi();
    return RUN_ALL_TESTS();
}
