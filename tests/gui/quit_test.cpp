// The quit path with real signals sent to a real process: a forked child runs a headless window
// layer with the quit signals installed; the parent signals it and reads what it saw.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/gui/Native.h"
#include "tests/support/Child.h"

namespace {

using namespace DUI;
using tavrick::test::ReportingChild;

// The child: with a handler, it reports each request and quits with code 0 on the one numbered
// quitAt; without, the layer's own default ends the loop on the first request.
[[noreturn]] void RunChild(int out, bool withHandler, int quitAt) {
  if (!Native::InstallQuitSignals() || !Native::Initialize(Native::Backend::Headless)) _exit(90);
  if (withHandler) {
    Native::SetQuitHandler([out, quitAt](const Native::QuitRequest& r) {
      tavrick::test::Say(out, "request " + std::to_string(r.signal) + " " + std::to_string(r.count));
      if (r.count == quitAt) Native::PostQuitMessage(0);
    });
  }
  Native::PostTask([out] { tavrick::test::Say(out, "ready"); });
  const int code = Native::RunMessageLoop();
  Native::Shutdown();
  _exit(code);
}

TEST(QuitSignals, EachTerminatingSignalEndsTheLoopWithExitZero) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    ReportingChild child([](int out) -> int { RunChild(out, false, 0); });
    ASSERT_EQ(child.ReadLine(), "ready") << strsignal(sig);
    ASSERT_EQ(kill(child.Pid(), sig), 0);
    EXPECT_EQ(child.WaitExit(), 0) << strsignal(sig) << ": through the loop, not killed by the signal";
  }
}

TEST(QuitSignals, EveryRequestReachesTheHandlerWithItsSignalAndNumber) {
  // The program decides: here it keeps running after the first request (as during a flash)
  // and ends on the second, which it is told is the second.
  ReportingChild child([](int out) -> int { RunChild(out, true, 2); });
  ASSERT_EQ(child.ReadLine(), "ready");
  ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
  EXPECT_EQ(child.ReadLine(), "request " + std::to_string(SIGTERM) + " 1");
  ASSERT_EQ(kill(child.Pid(), SIGINT), 0);
  EXPECT_EQ(child.ReadLine(), "request " + std::to_string(SIGINT) + " 2");
  EXPECT_EQ(child.WaitExit(), 0);
}

TEST(QuitSignals, AQuitRequestFromTheProgramTakesTheSamePath) {
  ReportingChild child([](int out) -> int {
    if (!Native::Initialize(Native::Backend::Headless)) return 90;
    Native::SetQuitHandler([out](const Native::QuitRequest& r) {
      tavrick::test::Say(out, "request " + std::to_string(r.signal) + " " + std::to_string(r.count));
      Native::PostQuitMessage(5);
    });
    // From another thread, as a window-system quit arrives.
    std::thread([] { Native::RequestQuit(); }).join();
    const int code = Native::RunMessageLoop();
    Native::Shutdown();
    return code;
  });
  EXPECT_EQ(child.ReadLine(), "request 0 1") << "signal 0: the window system or the program";
  EXPECT_EQ(child.WaitExit(), 5);
}

}  // namespace
