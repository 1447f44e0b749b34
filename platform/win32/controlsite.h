// controlsite.h: ActiveX control sites in dialog templates.
//
// A template control whose class is a class id text ("{4CB3EBBD-...}") is made by the dialog
// manager as a window of the class "VtControlSite" at the template's rectangle. The creator
// installed here (the MFC layer, which makes the object through the COM stand-in) gets the
// site and the class text while the site is being created; its answer is kept with the site
// and handed to the releaser when the window goes. Without a creator, or when it answers
// null, the site stays an empty framed window and ControlSiteObject answers null.
// The site paints a white area in a sunken frame; the object draws nothing into it.
#pragma once

#include "platform/win32/types.h"

#include <string>

namespace vt::win32 {

constexpr const char* kControlSiteClass = "VtControlSite";

using ControlSiteCreate = void* (*)(HWND site, const char* classId);
using ControlSiteRelease = void (*)(void* object);

// Installs the creator and releaser for every site made afterwards (null: none).
void SetControlSiteHandlers(ControlSiteCreate create, ControlSiteRelease release);
// The object kept with a site window; null for other windows.
void* ControlSiteObject(HWND site);
// True for a template class that names a class id ("{" ... "}").
bool IsControlSiteClass(const std::string& className);
// Registers the window class; called once through RegisterStandardControls.
void RegisterControlSiteClass();

} // namespace vt::win32
