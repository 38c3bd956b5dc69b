// The lighting page in the real main window: the real worker, the emulated Vela and the
// settings database in temporary XDG folders, driven by clicks and keys on the headless
// backend. Each step is checked where it lands: the row of t_light_data (read with SQLite
// directly) and the lighting frame the emulated mouse received.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>

#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "store/SettingsDatabase.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/DeviceMainDlg.h"
#include "ui/LightingPage.h"
#include "ui/dialogs/MousePaletteDlg.h"
#include "ui/dialogs/ProfileDlg.h"
#include "widgets/controls/CColorButton.h"
#include "widgets/controls/LightSlider.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MPalette.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;
using Bytes = std::vector<uint8_t>;

constexpr int kScanEnter = 40, kScanBackspace = 42, kScanDown = 81, kScanUp = 82;

// The lighting frame as the mouse must receive it: report id 0, command 0x05, part byte 1,
// the length, the data from byte 5, the sum of bytes 5-31 in byte 32.
Bytes LightFrame(uint8_t length, const Bytes& data) {
  Bytes f(65, 0);  // the Vela takes long frames; bytes 33-64 stay 0
  f[1] = 0x05;
  f[3] = 0x01;
  f[4] = length;
  std::copy(data.begin(), data.end(), f.begin() + 5);
  f[32] = static_cast<uint8_t>(std::accumulate(f.begin() + 5, f.begin() + 32, 0u) & 0xFF);
  return f;
}

struct Row {
  int brightness = -1, speed = -1, direction = -1, status = -1;
  std::array<int64_t, 7> colours{};
  bool operator==(const Row&) const = default;
};
std::string Hex(const Bytes& b) {
  std::string out;
  char part[4];
  for (uint8_t v : b) {
    std::snprintf(part, sizeof part, "%02X ", v);
    out += part;
  }
  return out;
}
std::ostream& operator<<(std::ostream& os, const Row& r) {
  os << "{b " << r.brightness << ", s " << r.speed << ", dir " << r.direction << ", status " << r.status << ", colours";
  for (int64_t c : r.colours) os << " " << std::hex << c << std::dec;
  return os << "}";
}

class LightingPageTest : public MainWindowRig {
 protected:
  void StartWith(const emu::UnitSpec& spec) {
    unit_ = emu_->Plug(spec);
    StartWindow();
    ASSERT_TRUE(PumpUntil([&] { return window_->Worker().Presence() && !window_->View().records.empty(); }));
    Settle();
  }

  // The worker is idle, the UI has applied what it posted, and the wait dialog (shown over
  // the window after every change for two seconds) is gone again.
  void Settle() {
    MainWindowRig::Settle(60ms);
    Headless::AdvanceClock(2100);
    Headless::Pump();
  }
  bool WaitDialogShown() {
    const DUI::HWND wait = DUI::Native::FindWindow("MWindow", "SaveWaitDlg");
    return wait && DUI::Native::IsWindowVisible(wait);
  }

  LightingPage* Page() {
    for (const PagePlace& place : window_->View().pages)
      if (place.slot && std::string(place.slot->name) == "light") return dynamic_cast<LightingPage*>(place.page.get());
    return nullptr;
  }
  template <class T>
  T* Widget(int id) {
    return dynamic_cast<T*>(Page()->Control(id));
  }
  bool Shown(int id) {
    DUI::MControl* c = Page()->Control(id);
    return c && c->IsVisible() && c->IsParentVisible();
  }

  void ClickAt(CPoint window) {
    Headless::AdvanceClock(600);
    Headless::MouseMove(Screen(window));
    Headless::Click(Headless::Button::Left, Screen(window));
    Headless::Pump();
  }
  CPoint Centre(int id) {
    const CRect r = Page()->Control(id)->GetWindowPosRect();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Click(int id) { ClickAt(Centre(id)); }
  void Key(int scancode) {
    Headless::KeyPress(scancode);
    Headless::Pump();
  }
  void OpenLightTab() {
    const DUI::TabItemInfo* item = window_->View().w.tabs->GetItemInfo(kLightTab);
    ASSERT_NE(item, nullptr);
    ClickAt(CPoint((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2));
    ASSERT_EQ(window_->SelectedTab(), kLightTab);
  }
  // Opens the mode list and walks to the row with the keyboard.
  void ChooseMode(int index) {
    Click(LightingPage::kModeCombo);
    for (int i = 0; i < 6; ++i) Key(kScanUp);
    for (int i = 0; i < index; ++i) Key(kScanDown);
    Key(kScanEnter);
  }
  // Drags a slider's thumb to the point of the track for the position.
  void DragSlider(int id, int position) {
    auto* s = Widget<DUI::LightSlider>(id);
    const CRect thumb = s->GetThumbRect();
    const CRect r = s->GetWindowPosRect();
    const int x = r.left + s->TrackLeft() + s->TrackWidth() * (2 * position + 1) / 10;  // the middle of its fifth
    const CPoint from((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    Headless::AdvanceClock(600);
    Headless::MouseMove(Screen(from));
    Headless::MouseDown(Headless::Button::Left, Screen(from));
    Headless::MouseMove(Screen(CPoint((from.x + x) / 2, from.y + 30)));  // off the slider on the way
    Headless::MouseMove(Screen(CPoint(x, from.y)));
    Headless::MouseUp(Headless::Button::Left, Screen(CPoint(x, from.y)));
    Headless::Pump();
  }
  void Retype(int id, const std::string& text) {
    Click(id);
    for (int i = 0; i < 3; ++i) Key(kScanBackspace);
    Headless::Text(text);
    Headless::Pump();
  }

  std::vector<Bytes> LightFrames() {
    std::vector<Bytes> out;
    for (const Bytes& w : emu_->WrittenReports(unit_))
      if (w.size() > 1 && w[1] == 0x05) out.push_back(w);
    return out;
  }
  std::optional<Row> ReadRow(int mode, int profile = 1) {
    sqlite3* db = nullptr;
    const std::string path = folder_.File("data/tavrick/db/vela_data1.db");
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return std::nullopt;
    }
    sqlite3_stmt* st = nullptr;
    std::optional<Row> row;
    sqlite3_prepare_v2(db,
                       "SELECT brightness, speed, direction, status, color_value1, color_value2, color_value3, "
                       "color_value4, color_value5, color_value6, color_value7 FROM t_light_data "
                       "WHERE profile = ? AND mode = ?",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, profile);
    sqlite3_bind_int(st, 2, mode);
    if (sqlite3_step(st) == SQLITE_ROW) {
      Row r;
      r.brightness = sqlite3_column_int(st, 0);
      r.speed = sqlite3_column_int(st, 1);
      r.direction = sqlite3_column_int(st, 2);
      r.status = sqlite3_column_int(st, 3);
      for (int i = 0; i < 7; ++i) r.colours[i] = sqlite3_column_int64(st, 4 + i);
      row = r;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return row;
  }
  // Runs act on the message box once it is open (the click that opens it runs its modal loop).
  static void WhenBoxOpens(std::function<void(DUI::HWND)> act, int turns = 2000) {
    DUI::Native::PostTask([act, turns] {
      const DUI::HWND box = DUI::Native::FindWindow("MWindow", "MessageBox");
      if (box) return act(box);
      if (turns > 0) WhenBoxOpens(act, turns - 1);
    });
  }
  std::string Title(int id) {
    auto* t = Widget<DUI::MControlFont>(id);
    return t ? t->GetTitle() : "";
  }
  std::vector<std::string> Fields() {
    std::vector<std::string> out;
    for (int id = LightingPage::kRedField; id <= LightingPage::kBlueField; ++id)
      out.push_back(Widget<DUI::MEdit>(id)->GetEditText());
    return out;
  }

  int unit_ = -1;
};

// The seeded colours of every mode: red, green, blue, cyan, yellow, magenta, white.
constexpr std::array<int64_t, 7> kSeedColours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};

TEST_F(LightingPageTest, EveryHandlerStoresTheRowAndSendsItsFrame) {
  StartWith(emu::VelaWired());
  ASSERT_NE(Page(), nullptr);
  OpenLightTab();
  // The mouse was read back: its mode 4 (brightness 3, speed 3) is the current one.
  EXPECT_EQ(Page()->ShownMode(), 4);
  EXPECT_EQ(Title(LightingPage::kBrightnessValue), "Brightness: 75%");
  EXPECT_EQ(Title(LightingPage::kSpeedValue), "Speed: 3");
  EXPECT_EQ(Page()->FrameHeight(), 430);
  EXPECT_TRUE(Shown(LightingPage::kSpeedSlider));
  EXPECT_FALSE(Shown(LightingPage::kPalette));
  auto* combo = Widget<DUI::MComboBox>(LightingPage::kModeCombo);
  ASSERT_EQ(combo->GetItemCount(), 6);
  EXPECT_EQ(combo->GetItemText(0), "Flow");
  EXPECT_EQ(combo->GetItemText(5), "Off");

  // Steady (mode 3: brightness and one colour, no speed).
  size_t frames = LightFrames().size();
  ChooseMode(2);
  Settle();
  EXPECT_EQ(Page()->ShownMode(), 3);
  EXPECT_EQ(Page()->FrameHeight(), 533);  // no room kept for the speed it lacks
  EXPECT_FALSE(Shown(LightingPage::kSpeedSlider));
  EXPECT_TRUE(Shown(LightingPage::kPalette));
  EXPECT_FALSE(Shown(LightingPage::kFirstSlot));
  EXPECT_EQ(Fields(), (std::vector<std::string>{"255", "0", "0"}));
  EXPECT_EQ(Widget<DUI::CColorButton>(LightingPage::kFirstPreset)->GetCheck(), 1);
  EXPECT_EQ(ReadRow(3)->status, 1);
  EXPECT_EQ(ReadRow(4)->status, 0);
  ASSERT_EQ(LightFrames().size(), frames + 1);
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(5, {3, 0x42, 0xFF, 0x00, 0x00})));

  // Brightness to 50 %: one store and one frame, on the release.
  frames = LightFrames().size();
  DragSlider(LightingPage::kBrightnessSlider, 2);
  Settle();
  EXPECT_EQ(Title(LightingPage::kBrightnessValue), "Brightness: 50%");
  EXPECT_EQ(ReadRow(3), (Row{2, 2, 0, 1, kSeedColours}));
  ASSERT_EQ(LightFrames().size(), frames + 1);
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(5, {3, 0x22, 0xFF, 0x00, 0x00})));

  // A preset: one store, one frame; the fields follow.
  frames = LightFrames().size();
  Click(LightingPage::kFirstPreset + 3);  // 0xFCFF00
  Settle();
  EXPECT_EQ(Fields(), (std::vector<std::string>{"0", "255", "252"}));
  EXPECT_EQ(ReadRow(3)->colours[0], 0xFCFF00);
  ASSERT_EQ(LightFrames().size(), frames + 1);
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(5, {3, 0x22, 0x00, 0xFF, 0xFC})));

  // 300 typed into red becomes 255, written back into the field.
  Retype(LightingPage::kRedField, "300");
  Settle();
  EXPECT_EQ(Fields(), (std::vector<std::string>{"255", "255", "252"}));
  EXPECT_EQ(ReadRow(3)->colours[0], 0xFCFFFF);
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(5, {3, 0x22, 0xFF, 0xFF, 0xFC})));
  EXPECT_EQ(Widget<DUI::CColorButton>(LightingPage::kFirstPreset + 3)->GetCheck(), 0);
  // An emptied field applies nothing.
  frames = LightFrames().size();
  Retype(LightingPage::kGreenField, "");
  Settle();
  EXPECT_EQ(ReadRow(3)->colours[0], 0xFCFFFF);
  EXPECT_EQ(LightFrames().size(), frames);

  // Breathing (mode 2): everything, the first slot checked, the seven stored colours.
  ChooseMode(1);
  Settle();
  EXPECT_EQ(Page()->ShownMode(), 2);
  EXPECT_TRUE(Shown(LightingPage::kFirstSlot + 6));
  EXPECT_EQ(Widget<DUI::CColorButton>(LightingPage::kFirstSlot)->GetCheck(), 1);
  EXPECT_EQ(Fields(), (std::vector<std::string>{"255", "0", "0"}));  // its own colour, not Steady's
  const Bytes seven = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF,
                       0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  Bytes data = {2, 0x42, 7};
  data.insert(data.end(), seven.begin(), seven.end());
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(24, data)));

  // The third slot, then a pick in the palette: the field's left edge half way down is hue 0 at
  // lightness 110 (0.55), saturation 200 from red: RGB 255, 25, 25. Only that slot changes.
  frames = LightFrames().size();
  Click(LightingPage::kFirstSlot + 2);
  EXPECT_EQ(LightFrames().size(), frames);
  auto* palette = Widget<DUI::MPalette>(LightingPage::kPalette);
  ASSERT_EQ(palette->GetPalletHeight(), 150);
  const CRect field = palette->GetFieldRect();
  ClickAt(CPoint(field.left, field.top + 75));
  Settle();
  EXPECT_EQ(Fields(), (std::vector<std::string>{"255", "25", "25"}));
  std::array<int64_t, 7> colours = kSeedColours;
  colours[2] = 0x1919FF;
  EXPECT_EQ(ReadRow(2), (Row{4, 2, 0, 1, colours}));
  ASSERT_EQ(LightFrames().size(), frames + 1);
  data = {2, 0x42, 7};
  Bytes changed = seven;
  changed[6] = 0xFF, changed[7] = 0x19, changed[8] = 0x19;
  data.insert(data.end(), changed.begin(), changed.end());
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(24, data)));

  // The speed slider to its end.
  DragSlider(LightingPage::kSpeedSlider, 4);
  Settle();
  EXPECT_EQ(Title(LightingPage::kSpeedValue), "Speed: 4");
  EXPECT_EQ(ReadRow(2), (Row{4, 4, 0, 1, colours}));
  data[1] = 0x44;
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(24, data)));

  // The reset closed by the window manager changes nothing; confirmed, the rows start anew and
  // the description's default mode (4) is current again.
  frames = LightFrames().size();
  bool asked = false;
  WhenBoxOpens([&](DUI::HWND box) {
    asked = true;
    Headless::RequestClose(box);
  });
  Click(LightingPage::kReset);
  Settle();
  EXPECT_TRUE(asked);
  EXPECT_EQ(ReadRow(2), (Row{4, 4, 0, 1, colours}));
  EXPECT_EQ(LightFrames().size(), frames);
  WhenBoxOpens([](DUI::HWND) { Headless::KeyPress(kScanEnter); });
  Click(LightingPage::kReset);
  Settle();
  EXPECT_EQ(ReadRow(2), (Row{4, 2, 0, 0, kSeedColours}));
  EXPECT_EQ(ReadRow(3), (Row{4, 2, 0, 0, kSeedColours}));
  EXPECT_EQ(ReadRow(4)->status, 1);
  EXPECT_EQ(Page()->ShownMode(), 4);
  ASSERT_EQ(LightFrames().size(), frames + 1);
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(2, {4, 0x42})));
}

// Each mode shows only its own panels, one below the other: no panel keeps room for widgets
// its mode hides, and the page's frame ends below the last panel.
TEST_F(LightingPageTest, ThePanelsOfEveryModeFollowEachOtherWithoutAGap) {
  StartWith(emu::VelaWired());
  OpenLightTab();
  struct Case {
    const char* name;
    int row;  // in the mode list
    bool level, colour;
    int frame;
  };
  const std::vector<Case> cases = {
      {"Flow: brightness and speed", 0, true, false, 430},
      {"Breathing: everything", 1, true, true, 658},
      {"Steady: brightness and one colour", 2, true, true, 533},
      {"Off: the mode alone", 5, false, false, 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseMode(c.row);
    Settle();
    std::vector<int> panels = {LightingPage::kModePanel};
    if (c.level) panels.push_back(LightingPage::kLevelPanel);
    if (c.colour) panels.push_back(LightingPage::kColourPanel);
    EXPECT_EQ(Shown(LightingPage::kLevelPanel), c.level);
    EXPECT_EQ(Shown(LightingPage::kColourPanel), c.colour);
    for (size_t i = 1; i < panels.size(); ++i)
      EXPECT_EQ(Page()->Control(panels[i])->GetRect().top, Page()->Control(panels[i - 1])->GetRect().bottom + 10)
          << "panel " << panels[i];
    // The lowest shown widget of a panel ends near the panel's bottom.
    for (int panel : panels) {
      const CRect area = Page()->Control(panel)->GetRect();
      int lowest = area.top;
      for (int id = LightingPage::kFrame; id <= LightingPage::kBlueField; ++id) {
        if (id == panel || id == LightingPage::kFrame || !Shown(id)) continue;
        const CRect r = Page()->Control(id)->GetRect();
        if (r.top >= area.top && r.bottom <= area.bottom && r.left >= area.left && r.right <= area.right)
          lowest = std::max(lowest, static_cast<int>(r.bottom));
      }
      EXPECT_LE(area.bottom - lowest, 40) << "panel " << panel << " ends " << area.bottom - lowest << " below its last widget";
    }
    const CRect frame = Page()->Control(LightingPage::kFrame)->GetRect();
    EXPECT_EQ(Page()->FrameHeight(), c.frame);
    EXPECT_EQ(frame.Height(), c.frame);
    EXPECT_EQ(frame.bottom, Page()->Control(panels.back())->GetRect().bottom + 10);
  }
}

TEST_F(LightingPageTest, AReadBackRefreshesThePage) {
  StartWith(emu::VelaWired());
  OpenLightTab();
  ASSERT_EQ(Page()->ShownMode(), 4);
  // The mouse is set to Steady at brightness 1 by someone else; the next full read shows it.
  emu::MouseSettings settings = emu_->Settings(unit_);
  settings.lighting = {3, 0x12, 0x00, 0x00, 0xFF};
  emu_->SetSettings(unit_, settings);
  // The read-back on the worker, then the refresh it asks for, posted as the worker posts it.
  std::atomic<bool> read{false};
  window_->Worker().SetHandler(201, [&] {
    read = window_->Session().ReadLightState();
    window_->RefreshPage(UiPage::Lighting);
  });
  window_->Worker().QueueCommand(201);
  ASSERT_TRUE(PumpUntil([&] { return Page()->ShownMode() == 3; }));
  Settle();
  EXPECT_TRUE(read);
  EXPECT_EQ(Title(LightingPage::kBrightnessValue), "Brightness: 25%");
  EXPECT_EQ(ReadRow(3)->brightness, 1);
  EXPECT_EQ(Fields(), (std::vector<std::string>{"255", "0", "0"}));
}

// Choosing another profile shows that profile's lighting: its current mode, its levels and its
// colour, never what the last profile's page showed; and the mouse gets the same.
TEST_F(LightingPageTest, AnotherProfileShowsItsOwnLighting) {
  StartWith(emu::VelaWired());
  OpenLightTab();
  ASSERT_EQ(Page()->ShownMode(), 4);
  ASSERT_TRUE(Shown(LightingPage::kSpeedSlider));
  // Profile 3 has Steady current, at brightness 1, in green.
  SettingsDatabase& db = window_->Database();
  ASSERT_TRUE(db.SeedLightModes(3, LightSeedInfo(std::nullopt)));
  LightModeRecord steady;
  ASSERT_TRUE(db.GetLightMode(3, 3, steady));
  steady.brightness = 1;
  steady.color_value[0] = 0x00FF00;
  ASSERT_TRUE(db.UpdateLightMode(3, steady));
  ASSERT_TRUE(db.ActivateLightMode(3, 3));
  const size_t frames = LightFrames().size();
  // What the profile dialog reports when its third row is clicked.
  DUI::Native::PostMessage(window_->GetSafeHwnd(), kProfileDialogMessage, 0, 3);
  ASSERT_TRUE(PumpUntil([&] { return window_->Session().CurrentProfile() == 3; }));
  Settle();
  EXPECT_EQ(Page()->ShownMode(), 3);
  EXPECT_EQ(Title(LightingPage::kBrightnessValue), "Brightness: 25%");
  EXPECT_FALSE(Shown(LightingPage::kSpeedSlider));
  EXPECT_TRUE(Shown(LightingPage::kPalette));
  EXPECT_EQ(Fields(), (std::vector<std::string>{"0", "255", "0"}));
  EXPECT_EQ(Widget<DUI::CColorButton>(LightingPage::kFirstPreset)->GetCheck(), 0) << "red is not this profile's colour";
  ASSERT_GT(LightFrames().size(), frames);
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(5, {3, 0x12, 0x00, 0xFF, 0x00})));
  EXPECT_EQ(ReadRow(3, 3)->brightness, 1);
  EXPECT_EQ(ReadRow(3, 3)->colours[0], 0x00FF00);
}

TEST_F(LightingPageTest, AFailedSendKeepsWhatIsStoredOnThePage) {
  StartWith(emu::VelaWired());
  OpenLightTab();
  ChooseMode(2);
  Settle();
  emu::Faults faults;
  faults.fail_writes = 3;
  emu_->SetFaults(unit_, faults);
  const size_t frames = LightFrames().size();
  Click(LightingPage::kFirstPreset + 1);  // 0xFF00F0
  Settle();
  EXPECT_EQ(LightFrames().size(), frames);  // the write failed
  EXPECT_EQ(ReadRow(3)->colours[0], 0xFF00F0);
  EXPECT_EQ(Fields(), (std::vector<std::string>{"240", "0", "255"}));
  EXPECT_EQ(Widget<DUI::CColorButton>(LightingPage::kFirstPreset + 1)->GetCheck(), 1);
}

// The window hears of a failed send to the receiver (OnSendFailure): it dismisses the pop-ups,
// so the wait box of the change goes at once instead of after its two seconds.
TEST_F(LightingPageTest, AFailedSendToTheReceiverReachesTheWindow) {
  StartWith(emu::VelaReceiver());
  OpenLightTab();
  ChooseMode(2);
  Settle();
  Click(LightingPage::kFirstPreset + 1);  // 0xFF00F0, sent
  ASSERT_TRUE(WaitDialogShown());
  MainWindowRig::Settle(60ms);  // the send has run; the wait box's two seconds have not
  EXPECT_TRUE(WaitDialogShown());
  Settle();

  emu::Faults faults;
  faults.fail_writes = 3;
  emu_->SetFaults(unit_, faults);
  Click(LightingPage::kFirstPreset + 2);
  MainWindowRig::Settle(60ms);
  EXPECT_FALSE(WaitDialogShown()) << "the failure dismissed it";
  const int64_t stored = ReadRow(3)->colours[0];
  EXPECT_NE(stored, 0xFF00F0);
  EXPECT_EQ(Widget<DUI::CColorButton>(LightingPage::kFirstPreset + 2)->GetCheck(), 1) << "the page shows what is stored";
}

TEST_F(LightingPageTest, TheKestrelHasNoLightTabAndNoRows) {
  StartWith(emu::KestrelWired());
  EXPECT_EQ(window_->View().w.tabs->GetItemVisible(kLightTab), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(folder_.File("data/tavrick/db/kestrel_data1.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM t_light_data", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(LightingPageTest, ALinkNotificationClosesTheColourDialogAndTheWindowTakesInput) {
  StartWith(emu::VelaReceiver());
  bool open = false;
  DUI::Native::PostTask([&] {
    open = DUI::Native::FindWindow("MWindow", MousePaletteDlg::kWindowTitle) != nullptr;
    emu_->SendLinkState(unit_, 0, 80, 0);
  });
  const std::optional<DUI::COLORREF> chosen = ChooseColour(window_->GetSafeHwnd(), 0x00FF00);
  EXPECT_TRUE(open);
  EXPECT_EQ(chosen, std::nullopt);
  EXPECT_EQ(DUI::Native::FindWindow("MWindow", MousePaletteDlg::kWindowTitle), nullptr);
  EXPECT_TRUE(DUI::Native::IsWindowEnabled(window_->GetSafeHwnd()));
  ASSERT_TRUE(PumpUntil([&] { return window_->View().stateText == 50; }));
}

TEST_F(LightingPageTest, ColoursAppliedWhileTheWorkerReadsTheLightingBackThreads) {
  StartWith(emu::VelaWired());
  OpenLightTab();
  ChooseMode(2);  // Steady: the mouse's mode from now on
  Settle();
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, failedReads{0};
  window_->Worker().SetHandler(200, [&] {
    if (!window_->Session().ReadLightState()) ++failedReads;
    ++reads;
  });
  std::thread reader([&] {
    while (!stop) {
      window_->Worker().QueueCommandUnlessWaiting(200);
      std::this_thread::sleep_for(1ms);
    }
  });
  for (int i = 0; i < 40; ++i) {
    Click(LightingPage::kFirstPreset + i % 8);
    // The wait box shown after each change lies over Steady's swatches until it hides.
    Headless::AdvanceClock(2100);
    Headless::Pump();
  }
  stop = true;
  reader.join();
  Settle();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(failedReads.load(), 0);
  // The last preset clicked is stored: no read-back wrote an older row over it.
  EXPECT_EQ(ReadRow(3)->colours[0], 0xFFFFFF);
  EXPECT_EQ(Hex(LightFrames().back()), Hex(LightFrame(5, {3, 0x42, 0xFF, 0xFF, 0xFF})));
}

}  // namespace
}  // namespace tavrick::ui
