// The main window's cards over the real worker and the emulated mice: the battery gauge a
// receiver's reading draws, and a model switch while the other model is being read back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/gui/Surface.h"
#include "platform/system/Folders.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/MainWindowRig.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MTabCtrl.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;

constexpr int kKestrel = 2;

class MainWindowCards : public MainWindowRig {
 protected:
  void StartAndSettle() {
    StartWindow();
    ASSERT_TRUE(PumpUntil([&] { return window_->Worker().Presence() && View().pagesShown; }));
    Settle();
  }
  void ClickAt(CPoint window) {
    Headless::Click(Headless::Button::Left, Screen(window));
    Headless::Pump();
  }
  void GoHome() {
    const DUI::TabItemInfo* item = View().w.tabs->GetItemInfo(kHomeTab);
    ASSERT_NE(item, nullptr);
    ClickAt(item->rect.CenterPoint());
    ASSERT_TRUE(View().w.cards->IsVisible() && View().w.cards->IsParentVisible());
  }
};

// The DPI levels a model's file holds for its current profile, as stored texts.
std::vector<std::string> StoredLevels(const std::string& path) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT value FROM t_configdata WHERE key IN ('dpi_group0_value', 'dpi_group1_value', 'dpi_group2_value', "
        "'dpi_group3_value', 'dpi_group4_value', 'dpi_group5_value') AND profile = "
        "(SELECT profile FROM t_profile_data WHERE status = 1) ORDER BY key";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

TEST_F(MainWindowCards, BatteryReadingsDrawTheirSegmentsOnTheCard) {
  const int receiver = emu_->Plug(emu::VelaReceiver());
  StartAndSettle();
  // The gauge's segments are copies of the skin's value image, one colour all over.
  const DUI::Surface value = DUI::Surface::ReadPng(GetProgramFolder() + "skins/theme1/icon/icon_batteryvalue.png");
  ASSERT_GT(value.PixelWidth(), 6);
  const DUI::ARGB segment = value.GetPixel(0, 0);
  const int s = (value.PixelWidth() - 6) / 4, vh = value.PixelHeight();
  const struct {
    int level;
    int segments;
  } cases[] = {{60, 3}, {100, 4}, {74, 3}, {75, 4}, {49, 2}, {30, 2}};
  for (const auto& c : cases) {
    emu_->SendLinkState(receiver, 1, static_cast<uint8_t>(c.level), 0);
    ASSERT_TRUE(PumpUntil([&] { return View().w.battery->GetLevel() == c.level; })) << c.level;
    Settle();
    GoHome();  // a link report shows the mouse's pages
    const std::vector<CRect> cards = View().w.cards->GetCardRects();
    ASSERT_EQ(cards.size(), 1u);
    const DUI::Surface frame = Headless::Frame(window_->GetSafeHwnd());
    ASSERT_TRUE(frame.IsValid());
    const double scale = View().scale;
    // Segment i of the gauge at the card's top right: (right - 231 + 34 + i (s + 2), top + 24).
    std::string drawn;
    for (int i = 0; i < 4; ++i) {
      const int x = cards[0].right - 231 + 34 + i * (s + 2) + s / 2, y = cards[0].top + 24 + vh / 2;
      drawn += frame.GetPixel(static_cast<int>(x * scale), static_cast<int>(y * scale)) == segment ? '#' : '.';
    }
    EXPECT_EQ(drawn, std::string(c.segments, '#') + std::string(4 - c.segments, '.')) << c.level << "%";
    if (c.level == 60) test::WriteScreenshot(window_->GetSafeHwnd(), "main-card-battery-60.png");
  }
}

TEST_F(MainWindowCards, AModelSwitchDuringAReadBackWritesNothingIntoTheOtherModelsFile) {
  const int vela = emu_->Plug(emu::VelaWired());
  emu_->Plug(emu::KestrelWired());
  // Levels no Kestrel has (codes of 100 DPI on the Vela's sensor), so any of them in the
  // Kestrel's file came from the Vela; and a Vela that answers slowly, so that its first
  // read-back is still under way when the Kestrel is entered.
  emu::MouseSettings settings = emu_->Settings(vela);
  settings.dpi_codes = {37, 41, 43, 47, 53, 59};
  emu_->SetSettings(vela, settings);
  const std::vector<std::string> velaLevels = {"3700", "4100", "4300", "4700", "5300", "5900"};
  emu::Faults slow;
  slow.reply_delay_ms = 150;
  emu_->SetFaults(vela, slow);
  StartWindow();
  ASSERT_TRUE(PumpUntil([&] { return View().w.cards->GetCardRects().size() == 2 && emu_->WrittenReports(vela).size() >= 2; }));
  GoHome();
  const std::vector<CRect> cards = View().w.cards->GetCardRects();
  ClickAt(cards[1].CenterPoint());
  ClickAt(cards[1].CenterPoint());
  const size_t atSwitch = emu_->WrittenReports(vela).size();
  ASSERT_TRUE(PumpUntil([&] { return View().currentType == kKestrel; }));
  Settle();
  EXPECT_GT(emu_->WrittenReports(vela).size(), atSwitch) << "the Kestrel was entered while the Vela was being read";

  const std::string velaFile = folder_.File("data/tavrick/db/vela_data1.db");
  const std::string kestrelFile = folder_.File("data/tavrick/db/kestrel_data1.db");
  const std::vector<std::string> kestrelLevels = StoredLevels(kestrelFile);
  ASSERT_EQ(kestrelLevels.size(), 6u);
  for (const std::string& level : kestrelLevels)
    EXPECT_EQ(std::count(velaLevels.begin(), velaLevels.end(), level), 0) << level << " came from the Vela";
  EXPECT_EQ(StoredLevels(velaFile), velaLevels) << "the Vela's read-back went into its own file";
}

}  // namespace
}  // namespace tavrick::ui
