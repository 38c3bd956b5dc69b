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

// Last: Xlib's macros (Bool, None, Status) would otherwise break the headers above.
#include <X11/Xlib.h>

namespace {

// An Xvfb of our own on a free display, ended with the test.
class OwnXServer {
 public:
  OwnXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The server goes with the test even when an X error ends the test process.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~OwnXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(XErrors, ARequestForAGoneWindowIsTracedAndSurvived) {
  OwnXServer server;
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
