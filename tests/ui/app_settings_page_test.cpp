// The application settings page in the real main window, driven by clicks and keys on the
// headless backend, over a real settings file and autostart folder in temporary XDG
// folders. Every choice is checked where it lands (the file's bytes) and in what the
// controls show afterwards, also after writes that really fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Folders.h"
#include "platform/system/Language.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/AppSettingsPage.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MControlFont.h"

namespace tavrick::ui {
namespace {

using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;
using P = AppSettingsPage;

constexpr int kScanEnter = 40, kScanUp = 82;
const char* const kEntry = "config/autostart/Orvell Tavrick.desktop";
const char* const kSettings = "config/Orvell Tavrick/settings.ini";

// The value of a name=value line of a settings file's bytes; "<none>" when absent.
std::string ValueIn(const std::string& bytes, const std::string& name) {
  std::string value = "<none>";
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    if (line.rfind(name + "=", 0) == 0) value = line.substr(name.size() + 1);
    start = end + 1;
  }
  return value;
}

class AppSettingsPageTest : public MainWindowRig {
 protected:
  // The list start-up reads from config.xml.
  void SetUp() override {
    MainWindowRig::SetUp();
    ClearLanguageList();
    for (int id : {1033, 2052, 1031}) AddLanguage(id);
  }
  void TearDown() override {
    MainWindowRig::TearDown();
    ClearLanguageList();
    SetCurrentLanguageId(1033);
  }
  void Open() {
    MainWindowOptions options;
    options.tray = false;
    StartWindow(std::move(options));
    Settle();
    const CRect r = window_->View().w.settings->GetWindowPosRect();
    ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(window_->View().appSettingsShown);
  }
  AppSettingsPage* Page() {
    for (const PagePlace& place : window_->View().pages)
      if (place.slot && std::string(place.slot->name) == "app_settings")
        return dynamic_cast<AppSettingsPage*>(place.page.get());
    return nullptr;
  }
  DUI::CCheckButton* Box(int id) { return dynamic_cast<DUI::CCheckButton*>(Page()->Control(id)); }
  std::string Title(int id) {
    auto* c = dynamic_cast<DUI::MControlFont*>(window_->GetControl(static_cast<unsigned>(id)));
    return c ? c->GetTitle() : "<no control>";
  }
  void ClickAt(CPoint window) {
    Headless::AdvanceClock(600);
    Headless::MouseMove(Screen(window));
    Headless::Click(Headless::Button::Left, Screen(window));
    Headless::Pump();
  }
  void Click(int id) {
    const CRect r = Page()->Control(id)->GetWindowPosRect();
    // The box and the start of its title: the middle of a wide row may be empty.
    ClickAt(CPoint(r.left + 12, (r.top + r.bottom) / 2));
  }
  void Key(int scancode) {
    Headless::KeyPress(scancode);
    Headless::Pump();
  }
  // What the four controls show: 281, 282 (checked, enabled), 286, 287.
  std::string Shown() {
    return std::to_string(Box(P::kAutostart)->GetCheck()) + std::to_string(Box(P::kMinimised)->GetCheck()) +
           (Box(P::kMinimised)->IsEnabled() ? "e" : "d") + std::to_string(Box(P::kHideToTray)->GetCheck()) +
           std::to_string(Box(P::kExitProgram)->GetCheck());
  }
};

TEST_F(AppSettingsPageTest, InitialStateFollowsWhatIsStored) {
  // The entry present, "autorun_minimize" missing, "exit_mode" 1.
  ASSERT_TRUE(folder_.Write(kEntry, "[Desktop Entry]\nType=Application\nName=x\nExec=/bin/true\n"));
  ASSERT_TRUE(folder_.Write(kSettings, "LCID=1033\nexit_mode=1\n"));
  Open();
  EXPECT_EQ(Shown(), "10e10");
  EXPECT_EQ(Title(P::kLanguageLabel), "Language");
  EXPECT_EQ(Title(P::kAutostart), "Start when I log in");
  EXPECT_EQ(Page()->OfferedIds(), (std::vector<int>{2052, 1031, 1033}));
  EXPECT_EQ(dynamic_cast<DUI::MComboBox*>(Page()->Control(P::kLanguage))->GetCurData(), 1033);
  EXPECT_EQ(Title(P::kUpdateState), "You have the latest version.");
  EXPECT_EQ(Title(P::kVersion).rfind("Version: v", 0), 0u) << Title(P::kVersion);
  test::WriteScreenshot(window_->GetSafeHwnd(), "app_settings_en.png");
}

// Each step clicks one control; some first make the next write fail for real. The file or
// value written and what the controls show afterwards are checked.
TEST_F(AppSettingsPageTest, EveryChoiceIsWrittenAndAFailedWriteShowsWhatIsStored) {
  ASSERT_TRUE(folder_.Write(kSettings, "LCID=1033\n"));
  Open();
  ASSERT_EQ(Shown(), "00d01");
  ASSERT_TRUE(folder_.Write("plain", "a file, not a folder"));
  rlimit unlimited{};
  ::getrlimit(RLIMIT_FSIZE, &unlimited);
  struct Step {
    const char* what;
    std::function<void()> before;  // makes the write fail (or not)
    int click;
    bool entry;                    // the autostart entry exists afterwards
    const char* minimise;          // "autorun_minimize" in the file
    const char* exit;              // "exit_mode" in the file
    const char* shown;             // 281, 282 (checked, enabled), 286, 287
    std::function<void()> after;
  };
  const std::vector<Step> steps = {
      {"autostart folder blocked by a file", [&] { ASSERT_TRUE(folder_.Write("config/autostart", "x")); },
       P::kAutostart, false, "<none>", "<none>", "00d01", [&] { ::unlink(folder_.File("config/autostart").c_str()); }},
      {"autostart on", nullptr, P::kAutostart, true, "<none>", "<none>", "10e01", nullptr},
      {"minimised on", nullptr, P::kMinimised, true, "1", "<none>", "11e01", nullptr},
      {"minimised off, the disk refuses the write",
       [&] {
         rlimit one = unlimited;
         one.rlim_cur = 1;
         ::setrlimit(RLIMIT_FSIZE, &one);
       },
       P::kMinimised, true, "1", "<none>", "11e01", [&] { ::setrlimit(RLIMIT_FSIZE, &unlimited); }},
      {"hide to tray", nullptr, P::kHideToTray, true, "1", "1", "11e10", nullptr},
      {"exit, the disk refuses the write",
       [&] {
         rlimit one = unlimited;
         one.rlim_cur = 1;
         ::setrlimit(RLIMIT_FSIZE, &one);
       },
       P::kExitProgram, true, "1", "1", "11e10", [&] { ::setrlimit(RLIMIT_FSIZE, &unlimited); }},
      {"exit", nullptr, P::kExitProgram, true, "1", "0", "11e01", nullptr},
      {"autostart off clears minimised", nullptr, P::kAutostart, false, "0", "0", "00d01", nullptr},
      {"hide to tray", nullptr, P::kHideToTray, false, "0", "1", "00d10", nullptr},
  };
  // A write beyond the size limit is refused (EFBIG) instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before) step.before();
    Click(step.click);
    if (step.after) step.after();
    EXPECT_EQ(folder_.Exists(kEntry), step.entry);
    const std::string settings = folder_.Read(kSettings);
    EXPECT_EQ(ValueIn(settings, "autorun_minimize"), step.minimise);
    EXPECT_EQ(ValueIn(settings, "exit_mode"), step.exit);
    EXPECT_EQ(ValueIn(settings, "LCID"), "1033");  // every other value kept
    EXPECT_EQ(Shown(), step.shown);
  }
  std::signal(SIGXFSZ, SIG_DFL);

  // The settings folder lies below a plain file: nothing can be stored, nothing is shown as
  // stored.
  env_.Set("XDG_CONFIG_HOME", folder_.File("plain/config"));
  for (int id : {P::kAutostart, P::kHideToTray, P::kExitProgram}) {
    SCOPED_TRACE(id);
    Click(id);
    EXPECT_EQ(Shown(), "00d01");
  }
}

// A scratch program folder whose language folder holds English and Simplified Chinese
// only, while the language list also names German.
class LanguageSwitchTest : public AppSettingsPageTest {
 protected:
  void SetUp() override {
    AppSettingsPageTest::SetUp();
    const std::string built = GetProgramFolder();
    const std::string scratch = folder_.File("program");
    ASSERT_EQ(::mkdir(scratch.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((scratch + "/language").c_str(), 0755), 0);
    for (const char* part : {"config.xml", "device", "font", "skins"})
      ASSERT_EQ(::symlink((built + part).c_str(), (scratch + "/" + part).c_str()), 0) << part;
    for (const char* file : {"1033.lan", "2052.lan"})
      ASSERT_EQ(::symlink((built + "language/" + file).c_str(), (scratch + "/language/" + file).c_str()), 0);
    env_.Set("TAVRICK_PROGRAM_FOLDER", scratch);
  }
};

TEST_F(LanguageSwitchTest, ChoosingChineseRereadsEveryVisibleText) {
  ASSERT_TRUE(folder_.Write(kSettings, "LCID=1033\n"));
  Open();
  // In the known languages' order; German is listed but has no file.
  EXPECT_EQ(Page()->OfferedIds(), (std::vector<int>{2052, 1033}));
  auto* combo = dynamic_cast<DUI::MComboBox*>(Page()->Control(P::kLanguage));
  EXPECT_EQ(combo->GetCurData(), 1033);
  EXPECT_EQ(combo->GetItemText(0), "简体中文");

  Click(P::kLanguage);
  Key(kScanUp);
  Key(kScanEnter);
  Headless::Pump();
  Settle();

  EXPECT_EQ(GetCurrentLanguageId(), 2052);
  EXPECT_EQ(ValueIn(folder_.Read(kSettings), "LCID"), "2052");
  // The frame, its tooltips, the tab items, the state, the profile label, the page, the tray.
  EXPECT_EQ(Title(35), "Tavrick 鼠标中心");
  EXPECT_EQ(window_->View().w.close->GetTooltip(), "关闭");
  EXPECT_EQ(window_->View().w.tabs->GetItemInfo(0)->text, "首页");
  EXPECT_EQ(window_->View().w.tabs->GetItemInfo(1)->text, "按键");
  EXPECT_EQ(Title(59), "请连接您的鼠标。");
  EXPECT_EQ(Title(45), "配置 1");
  EXPECT_EQ(Title(P::kLanguageLabel), "语言");
  EXPECT_EQ(Title(P::kAutostart), "开机时启动");
  EXPECT_EQ(Title(P::kExitProgram), "退出程序");
  EXPECT_EQ(Title(P::kUpdateState), "当前已是最新版本。");
  EXPECT_EQ(Title(P::kVersion).rfind("版本: v", 0), 0u) << Title(P::kVersion);
  EXPECT_EQ(window_->TrayLabels(), (std::vector<std::string>{"显示 Tavrick", "关于", "退出"}));
  EXPECT_EQ(combo->GetCurData(), 2052);
  env_.Unset("TAVRICK_PROGRAM_FOLDER");  // the pictures go beside the built program
  test::WriteScreenshot(window_->GetSafeHwnd(), "app_settings_zh.png");
}

TEST_F(LanguageSwitchTest, AChoiceThatCannotBeStoredChangesNothing) {
  // No settings file can be made: the configuration root is a plain file.
  ASSERT_TRUE(folder_.Write("plain", "x"));
  env_.Set("XDG_CONFIG_HOME", folder_.File("plain/config"));
  Open();
  Click(P::kLanguage);
  Key(kScanUp);
  Key(kScanEnter);
  Settle();
  EXPECT_EQ(GetCurrentLanguageId(), 1033);
  EXPECT_EQ(Title(P::kLanguageLabel), "Language");
  EXPECT_EQ(dynamic_cast<DUI::MComboBox*>(Page()->Control(P::kLanguage))->GetCurData(), 1033);
}

}  // namespace
}  // namespace tavrick::ui
