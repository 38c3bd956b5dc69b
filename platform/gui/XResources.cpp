// Xlib in a file of its own: its macros (None, Bool, Status, ...) stay out of the layer.
#include <X11/Xlib.h>

#include <string>

#include "base/Trace.h"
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

namespace {

int TraceXError(Display* display, XErrorEvent* error) {
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  base::Trace(base::TraceLevel::Warning, "gui: X error %s (request %u, resource 0x%lx) ignored", text,
              unsigned(error->request_code), static_cast<unsigned long>(error->resourceid));
  return 0;
}

}  // namespace

void KeepXErrorsNonFatal() {
  // Xlib's own handler ends the process on any protocol error. A window that the server has
  // already destroyed when a wake-up or a focus request for it arrives from another thread's
  // connection is a race, not a reason to lose the user's session: trace it and go on.
  XSetErrorHandler(TraceXError);
}

}  // namespace DUI::detail
