// CheckStatus_test.cpp: statuses reported in a message box, eOk silent.
#include "cad/CheckStatus.h"

#include <gtest/gtest.h>

#include "testing/UiScript.h"

namespace {

// Each status is passed to CheckStatus while scripted answers stand in for the user. The status
// has to come back unchanged, and a failed one has to show a single box naming source, line and
// status.
TEST(CheckStatus, ShowsAFailedStatusWithItsSourceAndLineAndReturnsIt)
{
    struct Case {
        Acad::ErrorStatus status;
        const char* box; // null: no box
    } cases[] = {
        {Acad::eOk, nullptr},
        {Acad::eInvalidInput, "Src\\File : Line #42 - eInvalidInput"},
        {Acad::eWasOpenForWrite, "Src\\File : Line #42 - eWasOpenForWrite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(acadErrorStatusText(c.status));
        vt::testing::UiScript ui;
        // Expected only for failures; for eOk the call count below must stay 0.
        if (c.box) ui.messageBox(c.box, IDOK);
        EXPECT_EQ(CheckStatus("Src\\File", 42, c.status), c.status);
        EXPECT_EQ(ui.calls().size(), c.box ? 1u : 0u);
    }
}

} // namespace
