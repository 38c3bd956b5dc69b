// The main window's profile selector over the emulated mouse and the model's SQLite file: the
// profile dialog's choice (1705, kind 0) makes the profile current, shows its name on the
// selector and sends its settings to the mouse; without the device pages the selector only
// says that no mouse is connected.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/ui/BoxAnswers.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ProfileDlg.h"
#include "widgets/controls/MButton.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
namespace Native = DUI::Native;
using boxes::AnswerBox;
using boxes::BoxSeen;

constexpr unsigned kSelectorId = 45;

class ProfileSelector : public MainWindowRig {
 protected:
  void Start() {
    unit_ = emu_->Plug(emu::VelaWired());
    StartWindow();
    ASSERT_TRUE(PumpUntil([&] { return window_->Worker().Presence() && View().pagesShown; }));
    Settle();
  }
  SettingsDatabase& Db() { return window_->Database(); }
  std::string Label() const { return View().w.profile->GetTitle(); }
  uint8_t MouseReportRate() const { return emu_->Settings(unit_).report_rate; }
  int unit_ = 0;
};

TEST_F(ProfileSelector, AChosenProfileBecomesCurrentShowsItsNameAndReachesTheMouse) {
  Start();
  ASSERT_EQ(Db().GetActiveProfile(), 1);
  const uint8_t before = MouseReportRate();
  // Profile 3 tells itself apart by its name and its report rate.
  const uint8_t rate = before == 4 ? 8 : 4;
  ASSERT_TRUE(Db().RenameProfile(3, "Aim"));
  ASSERT_TRUE(Db().SetConfigValue(3, "report_rate", std::to_string(rate)));
  const struct {
    const char* name;
    int profile;
    int current;         // afterwards
    const char* label;   // afterwards
    uint8_t reportRate;  // at the mouse afterwards
  } cases[] = {
      {"profile 3 chosen", 3, 3, "Aim", rate},
      {"profile 1 chosen again: its default name, its rate", 1, 1, "Profile 1", before},
      {"no profile: nothing changes", 0, 1, "Profile 1", before},
      {"a profile the file does not hold: nothing changes", 9, 1, "Profile 1", before},
  };
  for (const auto& c : cases) {
    Native::PostMessage(window_->GetSafeHwnd(), kProfileDialogMessage, 0, c.profile);
    Settle(100ms);
    EXPECT_EQ(Db().GetActiveProfile(), c.current) << c.name;
    EXPECT_EQ(View().profile, c.current) << c.name;
    EXPECT_EQ(Label(), c.label) << c.name;
    EXPECT_EQ(MouseReportRate(), c.reportRate) << c.name;
  }
}

TEST_F(ProfileSelector, WithoutTheDevicePagesItSaysNoMouseIsConnected) {
  Start();
  emu_->Unplug(unit_);
  ASSERT_TRUE(PumpUntil([&] { return !View().pagesShown; }));
  Settle();
  std::vector<BoxSeen> seen;
  AnswerBox(&seen, [](DUI::HWND box) { boxes::ClickControlOf(box, CUIMessageBox::kFirstButton); });
  window_->OnMessage(kSelectorId, DUI::NOTIFY_CLICK, 0, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, GetLanguageText(576));
  EXPECT_EQ(seen[0].message, GetLanguageText(57));
  EXPECT_EQ(Native::FindWindow("MWindow", ProfileDlg::kWindowTitle), nullptr);
}

}  // namespace
}  // namespace tavrick::ui
