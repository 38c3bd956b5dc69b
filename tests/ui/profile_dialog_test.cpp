// The profile dialog over a real SQLite file: choosing, renaming in place (by the pointer
// and by the keyboard), an empty rename, the buttons, and every way it is deactivated.
#include <gtest/gtest.h>

#include <optional>

#include "store/Profiles.h"
#include "store/SettingsDatabase.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/DialogFixture.h"
#include "ui/dialogs/ProfileDlg.h"
#include "widgets/controls/MacroList.h"

namespace uitest {
namespace {

using tavrick::SettingsDatabase;
using tavrick::ui::ProfileDlg;

// Chord(kScanLCtrl, kScanA) selects all of the editor's text before it is erased.
constexpr int kScanA = 4, kScanLCtrl = 224;

// Holds the wParam and lParam of the message the dialog posts to its owner. In the cases, kind 0
// is a choice, 1 is Import and 2 is Export, and profile is the profile number. operator<< lets
// failed comparisons print it.
struct Report {
  WPARAM kind;
  LPARAM profile;
  bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Report& r) { return os << "1705(" << r.kind << ", " << r.profile << ")"; }

class ProfileDialogTest : public DialogTest {
 public:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(db_.OpenForDevice(folder_.Path(), "vela"));
    ASSERT_EQ(tavrick::InitProfiles(db_, "Profile", nullptr), 1);
  }

  // The dialog as the main window places it: 150 wide, 205 high, above a selector at
  // (830, 660) of the owner's client area.
  std::optional<Report> RunDialog(int current, std::function<void(ProfileDlg&, HWND)> act) {
    // The Headless::Pump before act lets the dialog finish opening before any input is sent.
    // EndIfStillThere ends a dialog that act left open, so Run always returns.
    ProfileDlg dlg(db_, Owner(), current);
    Later([&] {
      HWND h = Find("ProfileDlg");
      if (!h) return Native::PostQuitMessage(0);
      Headless::Pump();
      act(dlg, h);
      EndIfStillThere(h, 60);
    });
    // With the selector at (830, 660), the rectangle runs from (830, 450) to (980, 655): 150 wide,
    // 205 high, and ending 5 above the selector.
    CPoint selector(200 + 630, 100 + 560);
    dlg.Run(Owner(), CRect(selector.x, selector.y - 210, selector.x + 150, selector.y - 5));
    std::optional<Report> report;
    MSG msg;
    const UINT m = tavrick::ui::kProfileDialogMessage;
    // Drains only kProfileDialogMessage posted to the owner after Run returns. More than one such
    // message fails the single-report check, and none gives std::nullopt.
    while (Native::PeekMessage(&msg, Owner(), m, m, PM_REMOVE)) {
      EXPECT_FALSE(report.has_value()) << "one report";
      report = Report{msg.wParam, msg.lParam};
    }
    return report;
  }

  // Row centres of the list (rows of 34 from y 14).
  static CPoint Row(int i) { return CPoint(75, 14 + 34 * i + 17); }
  static void RightPress(HWND h, CPoint client) {
    CPoint pt = client;
    Native::ClientToScreen(h, &pt);
    Headless::MouseMove(pt);
    Headless::Click(Headless::Button::Right, pt);
    // Without this pump, typed text could arrive before the editor exists.
    Headless::Pump();  // the editor is open before anything is typed
  }
  // The pumps keep the order down, press, up, so the dialog sees the modifier held during the key.
  static void Chord(int modifier, int scancode) {
    Headless::KeyDown(modifier);
    Headless::Pump();
    Headless::KeyPress(scancode);
    Headless::Pump();
    Headless::KeyUp(modifier);
  }

  std::string Name(int profile) { return db_.GetProfileName(profile); }

  tavrick::test::TempFolder folder_;
  SettingsDatabase db_;
};

// Row indices are zero-based, so SetCurSel(3) selects profile 4 and Row(2) picks profile 3. Down
// from current profile 1 then Enter chooses 2. Import and Export sit 20 above the 205-high
// dialog's bottom edge.
TEST_F(ProfileDialogTest, ChoosingAndTheButtonsReportAfterTheLoop) {
  const struct {
    const char* name;
    std::function<void(ProfileDlg&, HWND)> act;
    std::optional<Report> report;
  } cases[] = {
      {"click on row 3", [](ProfileDlg&, HWND h) { ClickAt(h, Row(2)); }, Report{0, 3}},
      {"Down, Enter", [](ProfileDlg&, HWND) { Key(kScanDown); Key(kScanEnter); }, Report{0, 2}},
      {"Import", [](ProfileDlg&, HWND h) { ClickAt(h, CPoint(40, 205 - 20)); }, Report{1, 1}},
      {"Export with row 4 selected",
       [](ProfileDlg& d, HWND h) {
         d.List()->SetCurSel(3);
         ClickAt(h, CPoint(110, 205 - 20));
       },
       Report{2, 4}},
      {"Esc without a rename", [](ProfileDlg&, HWND) { Key(kScanEsc); }, std::nullopt},
      {"press on the main window", [this](ProfileDlg&, HWND) { ClickAt(Owner(), CPoint(50, 50)); }, std::nullopt},
      {"window manager close", [](ProfileDlg&, HWND h) { Headless::RequestClose(h); }, std::nullopt},
  };
  // Every case starts with profile 1 current, and after each one the dialog must be gone and the
  // owner enabled.
  for (const auto& c : cases) {
    EXPECT_EQ(RunDialog(1, c.act), c.report) << c.name;
    EXPECT_EQ(Find("ProfileDlg"), nullptr) << c.name;
    EXPECT_TRUE(Native::IsWindowEnabled(Owner())) << c.name;
  }
}

TEST_F(ProfileDialogTest, RenameIsStoredForItsRowAndReportedOnDeactivation) {
  const struct {
    const char* name;
    std::function<void(ProfileDlg&, HWND)> act;
    std::optional<Report> report;
    // Typed text is appended to the old name, as in "Profile 2X", so the editor opens with the old
    // name and the caret at its end.
    std::vector<std::string> names;  // profiles 1..4 afterwards
  } cases[] = {
      {"right press on row 2, type, press on the main window",
       [this](ProfileDlg&, HWND h) {
         RightPress(h, Row(1));
         Headless::Text("X");
         Headless::Pump();
         ClickAt(Owner(), CPoint(50, 50));
       },
       Report{0, 2}, {"Profile 1", "Profile 2X", "Profile 3", "Profile 4"}},
      {"keyboard: Down, F2, type, Enter, Esc",
       [](ProfileDlg&, HWND) {
         Key(kScanDown);
         Key(kScanF2);
         Headless::Pump();
         Headless::Text(" fast");
         Headless::Pump();
         Key(kScanEnter);
         Headless::Pump();
         Key(kScanEsc);
       },
       Report{0, 2}, {"Profile 1", "Profile 2 fast", "Profile 3", "Profile 4"}},
      {"Esc during the rename restores it; a second Esc closes",
       [](ProfileDlg&, HWND) {
         Key(kScanDown);
         Key(kScanF2);
         Headless::Pump();
         Headless::Text("zzz");
         Headless::Pump();
         Key(kScanEsc);
         Headless::Pump();
         Key(kScanEsc);
       },
       std::nullopt, {"Profile 1", "Profile 2", "Profile 3", "Profile 4"}},
      {"rename row 2 then click row 3: both reported as the choice of 3",
       [](ProfileDlg&, HWND h) {
         RightPress(h, Row(1));
         Headless::Text("Y");
         Headless::Pump();
         ClickAt(h, Row(2));
       },
       Report{0, 3}, {"Profile 1", "Profile 2Y", "Profile 3", "Profile 4"}},
      {"an empty name is refused and the row shows the old one",
       [](ProfileDlg& d, HWND h) {
         RightPress(h, Row(0));
         Headless::Pump();
         Chord(kScanLCtrl, kScanA);
         Headless::Pump();
         Key(kScanBackspace);
         Headless::Pump();
         Key(kScanEnter);
         Headless::Pump();
         // Checked inside the dialog: after Enter on an empty name, the row still shows the old
         // one.
         EXPECT_EQ(d.List()->GetItemText(0), "Profile 1");
         Key(kScanEsc);
       },
       std::nullopt, {"Profile 1", "Profile 2", "Profile 3", "Profile 4"}},
  };
  for (const auto& c : cases) {
    // Names are reset before each case, because a case's rename is stored in the database and
    // would carry into the next one.
    for (int p = 1; p <= 4; ++p) ASSERT_TRUE(db_.RenameProfile(p, "Profile " + std::to_string(p)).ok());
    EXPECT_EQ(RunDialog(1, c.act), c.report) << c.name;
    std::vector<std::string> names;
    for (int p = 1; p <= 4; ++p) names.push_back(Name(p));
    EXPECT_EQ(names, c.names) << c.name;
  }
}

TEST_F(ProfileDialogTest, RowsFollowTheTableAndTheCurrentIsSelected) {
  std::vector<std::string> rows;
  int selected = -1;
  // Current profile 3 is expected as selected index 2, since the list's indices are zero-based.
  RunDialog(3, [&](ProfileDlg& d, HWND h) {
    for (const auto& r : d.List()->GetRows()) rows.push_back(r.text);
    selected = d.List()->GetCurSel();
    Screenshot(h, "dialog-profile.png");
    Key(kScanEsc);
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 3", "Profile 4"}));
  EXPECT_EQ(selected, 2);
}

}  // namespace
}  // namespace uitest
