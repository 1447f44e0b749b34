// CProgressCtrl_test.cpp: CProgressCtrl's range, position and step members on a real progress bar.
#include "platform/mfc/CProgressCtrl.h"

#include "ControlFixture.h"

using vt::mfc::testing::ControlTest;

// Sets range, position and step of one progress bar through its wrapper and reads them back from
// the control. The calls that move the position answer the one before the move, so each expected
// value depends on the calls above it.
TEST_F(ControlTest, ProgressRangePositionAndStepsReachTheControl)
{
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 205, 25), &parent, 70));
    EXPECT_EQ(ClassOf(progress), "MSCTLS_PROGRESS32");
    progress.SetRange32(0, 200);
    int low = -1, high = -1;
    progress.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 200);

    EXPECT_EQ(progress.SetPos(50), 0) << "answers the previous position";
    EXPECT_EQ(progress.GetPos(), 50);
    progress.SetStep(25);
    EXPECT_EQ(progress.StepIt(), 50);
    // StepIt went from 50 to 75 and answered 50; this answers 75 and leaves 70.
    EXPECT_EQ(progress.OffsetPos(-5), 75);
    EXPECT_EQ(progress.GetPos(), 70);

    progress.SetRange(10, 20);
    progress.GetRange(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 20);
    // 70 lies above the new upper limit, so it is pulled down to 20.
    EXPECT_EQ(progress.GetPos(), 20) << "the position stays inside the new range";
}
