// A recording on the macro page of the whole main window, over the emulated mice and the
// models' own SQLite files, ended by the mouse rather than by the user: unplugged, replaced
// by another model, or by the pop-up dismissal that a failed send or a link report brings.
// Each time the recording stops and the frame is usable again. Unplugged or dismissed, the
// keys taken so far are stored. Replaced, the worker has opened the other model's file
// before the page hears of it: nothing recorded may be written into that file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "device/DeviceWorker.h"
#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/DeviceMainDlg.h"
#include "ui/MacroPage.h"
#include "widgets/controls/MTabCtrl.h"

namespace tavrick::ui {
namespace {

using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;

constexpr int kScanA = 4;
constexpr int kMacroTab = 3;

// "type:value" of every stored event, in macro and row order, and the macros' names.
std::vector<std::string> Stored(const std::string& path) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"unreadable"};
  }
  const char* sql =
      "SELECT 'macro ' || name FROM t_macro_data UNION ALL "
      "SELECT * FROM (SELECT type || ':' || value FROM t_macrorecord ORDER BY macro_id, record_index)";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  else
    out.push_back("error");
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

class MacroPageWindow : public MainWindowRig {
 protected:
  void Start(bool withKestrel, emu::UnitSpec vela = emu::VelaWired()) {
    if (withKestrel) kestrel_ = emu_->Plug(emu::KestrelWired());
    vela_ = emu_->Plug(std::move(vela));
    StartWindow();
    ASSERT_TRUE(PumpUntil([&] {
      return window_->Worker().Presence() && View().pagesShown && View().currentType == 1 && Page();
    }));
    Settle();
    const DUI::TabItemInfo* item = View().w.tabs->GetItemInfo(kMacroTab);
    ASSERT_NE(item, nullptr);
    ClickAt(CPoint((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2));
    ASSERT_NE(Page(), nullptr);
    Click(MacroPage::kNew);
    Click(MacroPage::kDelayNone);
    Click(MacroPage::kRecord);
    ASSERT_TRUE(Page()->Recording());
    ASSERT_FALSE(View().w.tabs->IsEnabled());
    Headless::KeyPress(kScanA);
    Headless::Pump();
  }
  MacroPage* Page() {
    for (const PagePlace& place : View().pages)
      if (place.slot && std::string(place.slot->name) == "macro") return dynamic_cast<MacroPage*>(place.page.get());
    return nullptr;
  }
  void ClickAt(CPoint window) {
    Headless::AdvanceClock(600);
    Headless::MouseMove(Screen(window));
    Headless::Click(Headless::Button::Left, Screen(window));
    Headless::Pump();
  }
  void Click(int id) {
    DUI::MControl* c = Page()->Control(id);
    ASSERT_TRUE(c && c->IsVisible() && c->IsEnabled()) << id;
    const CRect r = c->GetWindowPosRect();
    ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  std::string DbFile(const char* model) { return folder_.File(std::string("data/tavrick/db/") + model + "_data1.db"); }

  int vela_ = 0, kestrel_ = 0;
};

const std::vector<std::string> kRecorded = {"macro Custom 1", "2:65", "3:65"};

TEST_F(MacroPageWindow, UnpluggedTheRecordingStopsAndIsStored) {
  Start(false);
  emu_->Unplug(vela_);
  ASSERT_TRUE(PumpUntil([&] { return !Page()->Recording(); }));
  Settle();
  EXPECT_TRUE(View().w.tabs->IsEnabled());
  EXPECT_EQ(Stored(DbFile("vela")), kRecorded);
}

TEST_F(MacroPageWindow, AnotherModelTakingOverStopsTheRecordingAndWritesNothingIntoItsFile) {
  Start(true);
  emu_->Unplug(vela_);
  ASSERT_TRUE(PumpUntil([&] { return View().currentType == 2 && !Page()->Recording(); }));
  Settle();
  EXPECT_TRUE(View().w.tabs->IsEnabled());
  EXPECT_EQ(Stored(DbFile("kestrel")), std::vector<std::string>{}) << "nothing recorded on the Vela reaches the Kestrel's file";
  EXPECT_EQ(Stored(DbFile("vela")), std::vector<std::string>{"macro Custom 1"});
  EXPECT_EQ(Page()->ShownMacro(), 0) << "the Kestrel has no macros";
}

// What dismisses the pop-ups while a wireless mouse is recorded on.
struct Dismissal {
  const char* name;
  std::function<void(emu::Emulator&, DeviceMainDlg&, int unit)> cause;
};

void PrintTo(const Dismissal& d, std::ostream* os) { *os << d.name; }

class MacroPageDismissal : public MacroPageWindow, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(MacroPageDismissal, StopsTheRecordingAndStoresIt) {
  Start(false, emu::VelaReceiver());
  GetParam().cause(*emu_, *window_, vela_);
  ASSERT_TRUE(PumpUntil([&] { return !Page()->Recording(); }));
  Settle();
  EXPECT_TRUE(View().w.tabs->IsEnabled());
  EXPECT_EQ(Stored(DbFile("vela")), kRecorded);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, MacroPageDismissal,
    ::testing::Values(
        // A send the wireless mouse does not take.
        Dismissal{"FailedSend",
                  [](emu::Emulator& emu, DeviceMainDlg& window, int unit) {
                    emu::Faults faults;
                    faults.fail_writes = 1;
                    emu.SetFaults(unit, faults);
                    window.Worker().QueueCommand(command::kSendButtons);
                  }},
        // The mouse reports its link and battery (a read-back follows the dismissal).
        Dismissal{"BatteryReport", [](emu::Emulator& emu, DeviceMainDlg&, int unit) { emu.SendLinkState(unit, 1, 80, 0); }}),
    [](const ::testing::TestParamInfo<Dismissal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrick::ui
