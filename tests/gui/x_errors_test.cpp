// X protocol errors against a real X server: a request naming a window the server no longer
// has must be traced and survived, never end the program (Xlib's own handler exits).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/Trace.h"
#include "platform/gui/detail/Core.h"
#include "tests/gui/OwnXServer.h"

// Last: Xlib's macros (Bool, None, Status) would otherwise break the headers above.
#include <X11/Xlib.h>

namespace {

TEST(XErrors, ARequestForAGoneWindowIsTracedAndSurvived) {
  test::OwnXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";

  std::vector<std::string> warnings;
  auto previous = base::SetTraceHook([&](base::TraceLevel level, const std::string& line) {
    if (level == base::TraceLevel::Warning) warnings.push_back(line);
  });
  XErrorHandler before = XSetErrorHandler(nullptr);
  DUI::detail::KeepXErrorsNonFatal();

  ::Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  // A window made and destroyed: its id is gone from the server, as after a closed dialog.
  Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 32;
  XSendEvent(display, gone, False, NoEventMask, &event);
  XSync(display, False);  // the error arrives here; Xlib's default handler would exit
  XCloseDisplay(display);

  XSetErrorHandler(before);
  base::SetTraceHook(previous);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("BadWindow"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("request 25"), std::string::npos) << warnings[0];  // X_SendEvent
}

}  // namespace
