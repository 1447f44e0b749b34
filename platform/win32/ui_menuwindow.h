// ui_menuwindow.h: pop-up menus as windows on a real display: a top-most list of the items at
// the pointer, greyed items drawn grey; a click on an item that can be chosen answers its id,
// a click elsewhere or Escape answers 0. The rest of the user interface stays on the terminal.
#pragma once

#include <iosfwd>

#include "platform/win32/ui_backend.h"

namespace vt::win32 {

// Shows the menu in a modal loop; the chosen id or 0.
UINT ShowMenuWindow(const std::vector<MenuItem>& items, POINT at);

class WindowMenuUiBackend : public TerminalUiBackend {
public:
    WindowMenuUiBackend(std::istream& in, std::ostream& out, bool interactive);
    UINT popupMenu(const std::vector<MenuItem>& items) override;
};

} // namespace vt::win32
