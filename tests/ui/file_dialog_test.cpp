// The open and save dialogs as the program runs them: our own dialog headless (filter,
// navigation, the name, ".xml" appended, the replace question, an unreadable folder), and the
// desktop choosers (fake scripts, a fake portal on a private bus) under the program's loop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/bus/FakePortal.h"
#include "tests/support/bus/PrivateBus.h"
#include "tests/ui/DialogFixture.h"
#include "ui/dialogs/LumetFileDlg.h"
#include "widgets/controls/MacroList.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using tavrick::FileDialogRequest;
using tavrick::FileDialogResult;
using tavrick::ui::LumetFileDlg;
using tavrick::ui::RunFileDialog;

// Builds a scratch tree for each test. It holds a hidden folder and hidden file, an upper-case
// extension, a non-XML file, a nested file, and "plain", a plain file used as a folder that cannot
// be read.
class FileDialogTest : public DialogTest {
 public:
  void SetUp() override {
    DialogTest::SetUp();
    root_ = folder_.Path();
    for (const char* d : {"profiles", "profiles/old", "profiles/.hidden", "empty"})
      std::filesystem::create_directories(root_ + "/" + d);
    for (const char* f : {"profiles/a.xml", "profiles/B.XML", "profiles/notes.txt", "profiles/.secret.xml",
                          "profiles/old/c.xml", "plain"})
      std::ofstream(root_ + "/" + f) << "<x/>";
    // A name that is not UTF-8.
    std::ofstream(root_ + "/profiles/caf\xe9.xml") << "<x/>";
  }

  FileDialogRequest Request(bool save, const std::string& folder, const std::string& name = "") {
    FileDialogRequest r;
    r.save = save;
    r.filterName = "Profile files";
    r.folder = folder;
    r.suggestedName = name;
    return r;
  }

  // Runs our own dialog with fn acting inside it.
  FileDialogResult RunLumet(const FileDialogRequest& request, std::function<void(HWND)> fn) {
    // Selects the program's own dialog instead of a desktop chooser.
    env_.Set("TAVRICK_FILE_DIALOG", "lumet");
    // RunFileDialog blocks, so fn is run from inside the dialog's loop. If the dialog never
    // appears, a quit ends the loop so the test cannot hang. The Pump before fn lets the dialog
    // list and lay out its rows first.
    Later([fn] {
      HWND h = Find("FileDlg");
      if (!h) return Native::PostQuitMessage(0);
      Headless::Pump();
      fn(h);
      // Ends the dialog if fn left it open, so RunFileDialog always returns.
      EndIfStillThere(h, 80);
    });
    return RunFileDialog(Owner(), request);
  }

  static std::vector<std::string> Rows(HWND h) {
    // Recovers the dialog object from the window's user-data pointer. The dynamic_cast and the
    // List check make a wrong window give an empty vector rather than a crash.
    auto* dlg = dynamic_cast<LumetFileDlg*>(reinterpret_cast<MDialog*>(Native::GetWindowLongPtr(h, GWLP_USERDATA)));
    std::vector<std::string> out;
    if (dlg && dlg->List())
      for (const auto& r : dlg->List()->GetRows()) out.push_back(r.text);
    return out;
  }
  static void TypeName(const std::string& text) {
    Headless::Text(text);
    Headless::Pump();
  }

  tavrick::test::TempFolder folder_;
  tavrick::test::ScopedEnv env_;
  std::string root_;
};

// Folders come first, then files, in byte order, so "B.XML" sorts before "a.xml". The filter
// matches ".XML" too, while "notes.txt" and both dot-names are left out.
TEST_F(FileDialogTest, ListsFoldersThenXmlFilesWithoutHiddenOnes) {
  std::vector<LumetFileDlg::Entry> entries;
  ASSERT_TRUE(LumetFileDlg::ListFolder(root_ + "/profiles", "*.xml", entries));
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.folder ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"old/", "B.XML", "a.xml", "caf\xe9.xml"}));
  // A path below a plain file cannot be read, and neither can a missing one. Both report false
  // instead of an empty list.
  EXPECT_FALSE(LumetFileDlg::ListFolder(root_ + "/plain/below", "*.xml", entries)) << "below a plain file";
  EXPECT_FALSE(LumetFileDlg::ListFolder(root_ + "/missing", "*.xml", entries));
}

TEST_F(FileDialogTest, OurDialogOpensByKeysAndNavigates) {
  std::vector<std::string> shown;
  const FileDialogResult r = RunLumet(Request(false, root_ + "/profiles"), [&](HWND h) {
    shown = Rows(h);
    Screenshot(h, "dialog-file-open.png");
    // The trace needs the selection on row 0 after Backspace returns. Two Downs then move it from
    // "old/" to "a.xml" (row 2).
    Key(kScanEnter);  // row 0 is the folder "old": Enter opens it
    Headless::Pump();
    Key(kScanBackspace);  // and Backspace comes back
    Headless::Pump();
    Key(kScanDown);
    Key(kScanDown);  // "a.xml"
    Headless::Pump();
    Key(kScanEnter);
  });
  // EF BF BD is U+FFFD encoded in UTF-8.
  EXPECT_EQ(shown, (std::vector<std::string>{"old/", "B.XML", "a.xml", "caf\xEF\xBF\xBD.xml"}))
      << "a name that is not UTF-8 is shown with a replacement mark";
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.path, root_ + "/profiles/a.xml");
  EXPECT_EQ(r.fileTitle, "a.xml");
}

TEST_F(FileDialogTest, OurDialogOpensANonUtf8NameByItsBytes) {
  const FileDialogResult r = RunLumet(Request(false, root_ + "/profiles"), [&](HWND) {
    // End selects the last row, the non-UTF-8 name. The result must keep its raw 0xE9 byte, which
    // the stat below confirms.
    Key(kScanEnd);
    Headless::Pump();
    Key(kScanEnter);
  });
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.path, root_ + "/profiles/caf\xe9.xml");
  struct stat st;
  EXPECT_EQ(::stat(r.path.c_str(), &st), 0) << "the path names the file on disk";
}

// "fresh" gets ".xml" and asks nothing. "a" becomes the existing "a.xml", so the replace question
// comes, and Esc leaves nothing chosen. "a.xml" already ends in ".xml", still exists, and Enter
// replaces it.
TEST_F(FileDialogTest, SavingAppendsXmlAndAsksBeforeReplacing) {
  const struct {
    const char* name;
    std::string typed;
    std::function<void()> answer;  // to the replace question, when one comes
    bool chosen;
    std::string path;
  } cases[] = {
      {"new name gets .xml", "fresh", nullptr, true, "/profiles/fresh.xml"},
      {"existing name: Esc writes nothing", "a", [] { Key(kScanEsc); }, false, ""},
      {"existing name: OK replaces", "a.xml", [] { Key(kScanEnter); }, true, "/profiles/a.xml"},
  };
  for (const auto& c : cases) {
    bool asked = false;
    const FileDialogResult r = RunLumet(Request(true, root_ + "/profiles", ""), [&](HWND h) {
      // The name field: click into it, type, then OK.
      ClickAt(h, CPoint(300, 420 - 75));
      Headless::Pump();
      TypeName(c.typed);
      if (c.answer) {
        std::function<void()> answer = c.answer;
        // The handler runs when the replace question opens. It answers, and only then marks that a
        // question was asked.
        WhenOpen("MessageBox", [&asked, answer, h](HWND) {
          asked = true;
          answer();
          // Still open after a "no": cancelled once the question is gone.
          Later([h] {
            Later([h] {
              if (Native::IsWindow(h)) Key(kScanEsc);
            });
          });
        });
      }
      ClickAt(h, CPoint(560 - 181, 420 - 30));  // OK
    });
    EXPECT_EQ(asked, c.answer != nullptr) << c.name;
    EXPECT_EQ(r.chosen, c.chosen) << c.name;
    EXPECT_EQ(r.path, c.chosen ? root_ + c.path : "") << c.name;
  }
}

TEST_F(FileDialogTest, AnUnreadableFolderSaysSo) {
  std::vector<std::string> shown;
  const FileDialogResult r = RunLumet(Request(false, root_ + "/plain/below"), [&](HWND h) {
    shown = Rows(h);
    Key(kScanEsc);
  });
  EXPECT_FALSE(r.chosen);
  EXPECT_EQ(shown, (std::vector<std::string>{"This folder cannot be read."}));
}

class ChooserLoopTest : public FileDialogTest {
 protected:
  // Writes a "zenity" shell script that prints the answer and exits with the given code. PATH puts
  // its folder first, so RunFileDialog runs it instead of any real one.
  void InstallZenity(const std::string& answer, int exitCode) {
    const std::string path = bin_.File("zenity");
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' '" << answer << "'\nexit " << exitCode << "\n";
    ::chmod(path.c_str(), 0755);
    env_.Set("PATH", bin_.Path() + ":/usr/bin:/bin").Set("TAVRICK_FILE_DIALOG", "zenity");
  }
  tavrick::test::TempFolder bin_;
};

TEST_F(ChooserLoopTest, ZenityAnswersAreCompletedAndAskedAbout) {
  const struct {
    const char* name;
    bool save;
    std::string answer;
    int exitCode;
    std::function<void()> question;
    bool chosen;
    std::string path;
  } cases[] = {
      {"open", false, "/profiles/a.xml", 0, nullptr, true, "/profiles/a.xml"},
      {"cancelled", false, "", 1, nullptr, false, ""},
      {"save without .xml: appended", true, "/profiles/new", 0, nullptr, true, "/profiles/new.xml"},
      {"save appended onto an existing file: Esc keeps it", true, "/profiles/a", 0, [] { Key(kScanEsc); }, false, ""},
      {"save appended onto an existing file: OK", true, "/profiles/a", 0, [] { Key(kScanEnter); }, true,
       "/profiles/a.xml"},
      {"the chooser confirmed its own name", true, "/profiles/a.xml", 0, nullptr, true, "/profiles/a.xml"},
  };
  for (const auto& c : cases) {
    // An empty answer stays empty instead of becoming root_, so the cancelled case prints an empty
    // line and exits 1.
    InstallZenity(c.answer.empty() ? "" : root_ + c.answer, c.exitCode);
    bool asked = false;
    if (c.question) {
      std::function<void()> q = c.question;
      WhenOpen("MessageBox", [&asked, q](HWND) {
        asked = true;
        q();
      });
    }
    // The answers carry their own folders, so the suggested "p.xml" never reaches the result.
    const FileDialogResult r = RunFileDialog(Owner(), Request(c.save, root_ + "/profiles", "p.xml"));
    EXPECT_EQ(asked, c.question != nullptr) << c.name;
    EXPECT_EQ(r.chosen, c.chosen) << c.name;
    EXPECT_EQ(r.path, c.chosen ? root_ + c.path : "") << c.name;
    // Whatever the chooser answered, the owner must be enabled again afterwards.
    EXPECT_TRUE(Native::IsWindowEnabled(Owner())) << c.name;
  }
}

TEST_F(ChooserLoopTest, PortalWaitKeepsTheLoopGoingAndAQuitClosesIt) {
  tavrick::test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  tavrick::test::FakePortal portal;
  ASSERT_TRUE(portal.Ok());
  env_.Set("TAVRICK_FILE_DIALOG", "portal");
  // The portal answers after 300 ms with a URI whose "%20" must be decoded to a space in the
  // result.
  portal.Answer(0, "file://" + root_ + "/profiles/My%20Profile.xml", 300ms);
  int ticks = 0;
  bool ownerDisabled = false;
  // Re-posts itself on each run and sleeps 1 ms. During the 300 ms wait, more than 20 ticks prove
  // the loop kept turning, and one sample with the owner disabled proves the wait was modal.
  std::function<void()> tick = [&] {
    ++ticks;
    ownerDisabled = ownerDisabled || !Native::IsWindowEnabled(Owner());
    if (ticks < 1000000) Later(tick);
    std::this_thread::sleep_for(1ms);
  };
  Later(tick);
  FileDialogResult r = RunFileDialog(Owner(), Request(true, root_ + "/profiles", "p.xml"));
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.path, root_ + "/profiles/My Profile.xml");
  EXPECT_GT(ticks, 20) << "posted work ran while the portal was asked";
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(Native::IsWindowEnabled(Owner()));
  ticks = 1000000;  // the ticking task stops re-posting itself
  Headless::Pump();

  // A quit while the portal's dialog is up: the request is closed and the quit goes on.
  portal.Silent();
  Later([] { Native::PostQuitMessage(4); });
  r = RunFileDialog(Owner(), Request(false, root_ + "/profiles"));
  EXPECT_FALSE(r.chosen);
  MSG msg;
  int n = 0;
  while (n++ < 100000 && Native::GetMessage(&msg)) Native::DispatchMessage(&msg);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 4u);
  std::vector<std::string> closed;
  // The portal records the close asynchronously, so it is polled for up to 200 × 10 ms = 2 s.
  // Exactly one request must have been closed.
  for (int i = 0; i < 200 && closed.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    closed = portal.Closed();
  }
  EXPECT_EQ(closed.size(), 1u);
}

}  // namespace
}  // namespace uitest
