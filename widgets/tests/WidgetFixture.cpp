// WidgetFixture.cpp: the host window's message map.
#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {

BEGIN_MESSAGE_MAP(HostWnd, CWnd)
    ON_MESSAGE(WM_RGUI_COMMAND, &HostWnd::OnRGuiCommand)
END_MESSAGE_MAP()

} // namespace vt::widgets::test
