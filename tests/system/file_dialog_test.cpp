// The desktop file choosers: the portal (a fake one on a private dbus-daemon) and kdialog and
// zenity (fake scripts on PATH), their arguments, answers, cancellation and the way order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/system/FileDialog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/bus/FakePortal.h"
#include "tests/support/bus/PrivateBus.h"

namespace tavrick {
namespace {

using namespace std::chrono_literals;

// Waits for onDone, as the UI loop would be woken by it.
class Waiter {
 public:
  // The returned callback captures this, so the Waiter must outlive any chooser that may still
  // call it. done_ is set under the lock before notifying, so a callback that runs before Wait is
  // not lost.
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mu_);
      done_ = true;
      cv_.notify_all();
    };
  }
  // Returns false if the limit passes without the callback having run. The predicate also covers
  // spurious wake-ups.
  bool Wait(std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [this] { return done_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
};

// Returns the whole file as text, or an empty string when it cannot be opened.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent window id is expected to reach the portal as "x11:3a0000b", that is lowercase hex
// without "0x" (see the first portal call below).
FileDialogRequest SaveRequest() {
  FileDialogRequest r;
  r.save = true;
  r.title = "Save";
  r.filterName = "Profile files";
  r.suggestedName = "Profile 2.xml";
  r.folder = "/home/gamer/Documents";
  r.parentX11 = 0x3a0000b;
  return r;
}

// Percent escapes are decoded, including UTF-8 bytes and "%25". Only an empty host or localhost is
// accepted. Other hosts, other schemes, truncated or non-hex escapes, and an escaped NUL all give
// an empty path.
TEST(FileDialogUri, LocalFileUrisOnly) {
  const struct {
    const char *uri, *path;
  } cases[] = {
      {"file:///home/a/Profile%202.xml", "/home/a/Profile 2.xml"},
      {"file://localhost/tmp/x.xml", "/tmp/x.xml"},
      {"file:///t/%E5%90%8D.xml", "/t/名.xml"},
      {"file:///t/100%25.xml", "/t/100%.xml"},
      {"file://otherhost/tmp/x.xml", ""},
      {"https://example.org/x.xml", ""},
      {"file:///t/bad%2", ""},
      {"file:///t/bad%zz", ""},
      {"file:///t/nul%00.xml", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FilePathFromUri(c.uri), c.path) << c.uri;
}

// A desktop list such as "ubuntu:KDE" still gets the KDE order. An unknown forced value is ignored
// and gives the same order as an empty forced value. An empty desktop gets the same order as
// GNOME.
TEST(FileDialogOrder, ForcedWayOrTheDesktopsOrder) {
  test::ScopedEnv env;
  using W = FileDialogWay;
  const struct {
    const char *forced, *desktop;
    std::vector<W> order;
  } cases[] = {
      {"", "GNOME", {W::Portal, W::Zenity, W::KDialog, W::Lumet}},
      {"", "KDE", {W::Portal, W::KDialog, W::Zenity, W::Lumet}},
      {"", "ubuntu:KDE", {W::Portal, W::KDialog, W::Zenity, W::Lumet}},
      {"lumet", "KDE", {W::Lumet}},
      {"zenity", "", {W::Zenity}},
      {"portal", "", {W::Portal}},
      {"kdialog", "", {W::KDialog}},
      {"nonsense", "", {W::Portal, W::Zenity, W::KDialog, W::Lumet}},
  };
  for (const auto& c : cases) {
    env.Set("TAVRICK_FILE_DIALOG", c.forced).Set("XDG_CURRENT_DESKTOP", c.desktop);
    EXPECT_EQ(FileDialogOrder(), c.order) << c.forced << " " << c.desktop;
  }
}

// PATH starts with the fixture's folder so the fake scripts shadow any installed zenity or
// kdialog. FAKE_ARGS points every fake at the same args file.
class ChooserProgramTest : public ::testing::Test {
 protected:
  // A fake chooser: writes its arguments, one per line, then answers as told by the
  // environment (FAKE_ANSWER on stdout, FAKE_EXIT as exit code, FAKE_SLEEP first).
  void Install(const std::string& name) {
    // The script writes its arguments even when it is then told to fail. FAKE_SLEEP and
    // FAKE_ANSWER are skipped when empty, and the exit code defaults to 0.
    const std::string path = bin_.File(name);
    std::ofstream(path) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_ARGS\"\n"
                           "[ -n \"$FAKE_SLEEP\" ] && sleep \"$FAKE_SLEEP\"\n"
                           "[ -n \"$FAKE_ANSWER\" ] && printf '%s\\n' \"$FAKE_ANSWER\"\n"
                           "exit \"${FAKE_EXIT:-0}\"\n";
    ::chmod(path.c_str(), 0755);
  }
  void SetUp() override {
    env_.Set("PATH", bin_.Path() + ":/usr/bin:/bin").Set("FAKE_ARGS", bin_.File("args"));
  }
  test::TempFolder bin_;
  test::ScopedEnv env_;
};

// For opening, zenity gets the folder with a trailing slash as --filename, while kdialog gets the
// folder alone. For saving, both get the folder joined with the suggested name.
TEST_F(ChooserProgramTest, ArgumentsAnswersAndExitCodes) {
  Install("zenity");
  Install("kdialog");
  FileDialogRequest open = SaveRequest();
  open.save = false;
  open.title = "Open";
  const struct {
    FileDialogWay way;
    FileDialogRequest request;
    const char* answer;
    const char* exitCode;
    std::string args;
    FileDialogResult result;
  } cases[] = {
      {FileDialogWay::Zenity, SaveRequest(), "/home/gamer/Documents/p2.xml", "0",
       "--file-selection\n--title=Save\n--save\n--confirm-overwrite\n--file-filter=Profile files | *.xml\n"
       "--filename=/home/gamer/Documents/Profile 2.xml\n",
       {true, "/home/gamer/Documents/p2.xml", "p2.xml"}},
      {FileDialogWay::Zenity, open, "/home/gamer/a b.xml", "0",
       "--file-selection\n--title=Open\n--file-filter=Profile files | *.xml\n--filename=/home/gamer/Documents/\n",
       {true, "/home/gamer/a b.xml", "a b.xml"}},
      {FileDialogWay::KDialog, SaveRequest(), "/tmp/k.xml", "0",
       "--title\nSave\n--getsavefilename\n/home/gamer/Documents/Profile 2.xml\nProfile files (*.xml)\n",
       {true, "/tmp/k.xml", "k.xml"}},
      {FileDialogWay::KDialog, open, "/tmp/k.xml", "0",
       "--title\nOpen\n--getopenfilename\n/home/gamer/Documents\nProfile files (*.xml)\n", {true, "/tmp/k.xml", "k.xml"}},
      {FileDialogWay::Zenity, open, "", "1", "", {}},                  // cancelled
      {FileDialogWay::KDialog, open, "/tmp/x.xml", "1", "", {}},       // exit 1 is a cancel whatever it printed
      {FileDialogWay::Zenity, open, "relative.xml", "0", "", {}},      // not a path
  };
  for (const auto& c : cases) {
    // FAKE_SLEEP is cleared on every row so that no row blocks until the 10-second wait fails.
    env_.Set("FAKE_ANSWER", c.answer).Set("FAKE_EXIT", c.exitCode).Set("FAKE_SLEEP", "");
    Waiter done;
    auto chooser = DesktopFileDialog::Start(c.way, c.request, done.Callback());
    ASSERT_NE(chooser, nullptr) << FileDialogWayName(c.way);
    // Done is checked only after the callback has fired, so the result is read from a finished
    // chooser.
    ASSERT_TRUE(done.Wait());
    ASSERT_TRUE(chooser->Done());
    const FileDialogResult r = chooser->Result();
    EXPECT_EQ(r.chosen, c.result.chosen) << c.answer;
    EXPECT_EQ(r.path, c.result.path) << c.answer;
    EXPECT_EQ(r.fileTitle, c.result.fileTitle) << c.answer;
    // Rows with no expected arguments skip this check, since the args file may still hold an
    // earlier row's arguments.
    if (!c.args.empty()) {
      EXPECT_EQ(ReadAll(bin_.File("args")), c.args);
    }
  }
}

// kdialog is not installed in the fixture's folder, and Start is expected to return null for it
// rather than a chooser that fails later. The zenity fake then sleeps 30 s, so Cancel returning
// within 5 s shows the child was killed.
TEST_F(ChooserProgramTest, MissingProgramIsNoWayAndCancelKillsTheChild) {
  Waiter unused;
  EXPECT_EQ(DesktopFileDialog::Start(FileDialogWay::KDialog, SaveRequest(), unused.Callback()), nullptr);
  Install("zenity");
  env_.Set("FAKE_SLEEP", "30").Set("FAKE_ANSWER", "/tmp/late.xml").Set("FAKE_EXIT", "0");
  Waiter done;
  auto chooser = DesktopFileDialog::Start(FileDialogWay::Zenity, SaveRequest(), done.Callback());
  ASSERT_NE(chooser, nullptr);
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(chooser->Done());
  const auto before = std::chrono::steady_clock::now();
  chooser->Cancel();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "the child was killed, not waited for";
  EXPECT_TRUE(chooser->Done());
  EXPECT_FALSE(chooser->Result().chosen);
}

// The fake portal answers 200 ms after each call, so right after Start the chooser must not be
// done yet.
TEST(FileDialogPortal, AsksWithEveryOptionAndReadsTheAnswer) {
  test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  test::FakePortal portal;
  ASSERT_TRUE(portal.Ok());
  const struct {
    bool save;
    uint32_t response;
    const char* uri;
    FileDialogResult result;
  } cases[] = {
      {true, 0, "file:///home/gamer/My%20Profile.xml", {true, "/home/gamer/My Profile.xml", "My Profile.xml"}},
      {false, 0, "file:///tmp/a.xml", {true, "/tmp/a.xml", "a.xml"}},
      {false, 1, "", {}},                            // cancelled
      {false, 0, "file://elsewhere/tmp/a.xml", {}},  // not a local file
  };
  size_t calls = 0;
  for (const auto& c : cases) {
    portal.Answer(c.response, c.uri, 200ms);
    FileDialogRequest request = SaveRequest();
    request.save = c.save;
    Waiter done;
    auto chooser = DesktopFileDialog::Start(FileDialogWay::Portal, request, done.Callback());
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->Done()) << "the answer comes later";
    ASSERT_TRUE(done.Wait());
    const FileDialogResult r = chooser->Result();
    EXPECT_EQ(r.chosen, c.result.chosen) << c.uri;
    EXPECT_EQ(r.path, c.result.path) << c.uri;
    EXPECT_EQ(r.fileTitle, c.result.fileTitle) << c.uri;
    ++calls;
  }
  // Each row makes exactly one portal call, in row order, so seen[0] is the save row and seen[1]
  // the first open row.
  const std::vector<test::PortalCall> seen = portal.Calls();
  ASSERT_EQ(seen.size(), calls);
  const test::PortalCall& first = seen[0];
  EXPECT_EQ(first.method, "SaveFile");
  EXPECT_EQ(seen[1].method, "OpenFile");
  EXPECT_EQ(first.parent, "x11:3a0000b");
  EXPECT_EQ(first.title, "Save");
  EXPECT_FALSE(first.handleToken.empty());
  EXPECT_TRUE(first.modal);
  EXPECT_EQ(first.filterName, "Profile files");
  EXPECT_EQ(first.filterPatterns, (std::vector<std::pair<uint32_t, std::string>>{{0u, "*.xml"}}));
  EXPECT_EQ(first.currentName, "Profile 2.xml");
  EXPECT_EQ(first.currentFolder, "/home/gamer/Documents");
  EXPECT_EQ(seen[1].currentName, "") << "no name is proposed for opening";
}

// With a bus but no portal service registered, Start is expected to return null. A silent portal
// never answers, so only Cancel can finish the chooser.
TEST(FileDialogPortal, NoPortalIsNoWayAndCancelClosesTheRequest) {
  test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  {
    Waiter unused;
    EXPECT_EQ(DesktopFileDialog::Start(FileDialogWay::Portal, SaveRequest(), unused.Callback()), nullptr);
  }
  test::FakePortal portal;
  ASSERT_TRUE(portal.Ok());
  portal.Silent();
  Waiter done;
  auto chooser = DesktopFileDialog::Start(FileDialogWay::Portal, SaveRequest(), done.Callback());
  ASSERT_NE(chooser, nullptr);
  chooser->Cancel();
  EXPECT_TRUE(chooser->Done());
  EXPECT_FALSE(chooser->Result().chosen);
  std::vector<std::string> closed;
  // The close request reaches the fake portal asynchronously, so this polls for up to 200 × 10 ms
  // = 2 s before checking that the closed request is the one the call opened.
  for (int i = 0; i < 200 && closed.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    closed = portal.Closed();
  }
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0], portal.Calls().at(0).requestPath);
}

}  // namespace
}  // namespace tavrick
