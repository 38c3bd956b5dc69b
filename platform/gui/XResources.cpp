// Xlib in a file of its own: its macros (None, Bool, Status, ...) stay out of the layer.
#include <X11/Xlib.h>

#include <string>

#include "platform/gui/detail/Core.h"

namespace DUI::detail {

std::string ReadXResources() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  const char* text = XResourceManagerString(display);
  std::string out = text ? text : "";
  XCloseDisplay(display);
  return out;
}

}  // namespace DUI::detail
