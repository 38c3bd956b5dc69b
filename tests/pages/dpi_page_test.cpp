// The DPI page on a real settings file and the emulated mice: every handler driven by
// clicks and keys, then the stored key and the exact frame at the emulator.
#include <functional>
#include <string>
#include <vector>

#include "PageRig.h"
#include "store/DpiCodes.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/DPIControl.h"
#include "widgets/controls/DPISlider.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/NumberEdit.h"
#include "widgets/controls/ReporteCtrl.h"

namespace pagetest {

using Page = tavrick::ui::DpiPerformancePage;

void PageTest::Choose(int comboId, int row) {
  auto* combo = As<MComboBox>(comboId);
  ASSERT_NE(combo, nullptr);
  Click(comboId);
  ASSERT_NE(combo->GetPopup(), nullptr);
  CRect r;
  Native::GetWindowRect(combo->GetPopup()->GetSafeHwnd(), &r);
  ClickAt(CPoint(r.left + 40, r.top + 6 + row * 30 + 15));
}

namespace {

// Card i of the level list: a point on its body below the band, and on its value.
CPoint CardBody(int i) { return CPoint(216 + 130 * i + 15, 172 + 75); }
CPoint CardValue(int i) { return CPoint(216 + 130 * i + 56, 172 + 61); }

// The DPI frame for a count, an index and the six level codes (each sent twice).
Bytes DpiFrame(int count, int index, std::array<int, 6> codes) {
  Bytes v = Report(33, {{1, 0x03}, {3, 1}, {4, 0x25}, {5, index * 16 + count}});
  for (int n = 0; n < 6; ++n) {
    v[6 + 4 * n] = static_cast<uint8_t>(codes[n] & 0xFF);
    v[7 + 4 * n] = static_cast<uint8_t>(codes[n] >> 8);
    v[8 + 4 * n] = static_cast<uint8_t>(codes[n] & 0xFF);
    v[9 + 4 * n] = static_cast<uint8_t>(codes[n] >> 8);
  }
  unsigned sum = 0;
  for (size_t i = 5; i <= 31; ++i) sum += v[i];
  v[32] = static_cast<uint8_t>(sum);
  return v;
}

class DpiPageTest : public PageTest {};

// The Vela: sensor 0x35 (code = DPI / 100), capability marker 7, factory levels 400, 800,
// 1600, 3200, 6400, 12000 with 4 in use and level 2 current; the description shows every
// section and the wait dialog.
TEST_F(DpiPageTest, VelaEveryHandlerStoresAndSendsItsFrame) {
  Start(tavrick::emu::VelaWired(), "vela");
  auto* levels = As<DPIControl>(Page::kLevels);
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->GetItemCount(), 4);
  EXPECT_EQ(levels->GetSelectItem(), 1);
  EXPECT_EQ(As<ReporteCtrl>(Page::kRates)->GetItemCount(), 7);
  EXPECT_EQ(As<DPISlider>(Page::kSlider)->GetProgress(), 8);  // 800 DPI
  Screenshot("dpi-page-vela.png");

  // Level 3: stored, sent (count 4, index 2 → byte 5 = 0x24), tip with its value.
  ClickAt(CardBody(2));
  EXPECT_EQ(rig->Get("dpi_index"), "2");
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{DpiFrame(4, 2, {4, 8, 16, 32, 64, 120})}));
  EXPECT_EQ(tips, (std::vector<int>{1600}));
  EXPECT_EQ(As<DPISlider>(Page::kSlider)->GetProgress(), 16);

  // 1234 typed into level 2: 1200 stored and shown, code 12 twice; the click on the value
  // made level 2 current too, and both changes go out in one send.
  ClickAt(CardValue(1));
  ASSERT_TRUE(levels->IsEditing());
  Key(42);  // Backspace empties the selected "800"
  Type("1234");
  Screenshot("dpi-page-editing.png");
  Key(kScanEnter);
  EXPECT_EQ(rig->Get("dpi_group1_value"), "1200");
  EXPECT_EQ(levels->GetDPIValue(1), 1200);
  EXPECT_EQ(rig->Get("dpi_index"), "1");
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{DpiFrame(4, 1, {4, 12, 16, 32, 64, 120})}));

  // 2000 Hz: code 16 in both keys, report-rate frame, the wait dialog.
  waits = 0;
  ClickAt(CPoint(As<ReporteCtrl>(Page::kRates)->GetWindowPosRect().left + 10 + 120 * 4 + 50, Centre(Page::kRates).y));
  EXPECT_EQ(rig->Get("report_rate"), "16");
  EXPECT_EQ(rig->Get("report_rate_wireless"), "16");
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{Report(65, {{1, 0x02}, {3, 1}, {4, 1}, {5, 16}})}));
  EXPECT_EQ(waits, 1);

  // 2.0 mm: lift-off frame with the sensor bits of the stored 16 (neither 4 nor 8).
  Click(Page::kLod2);
  EXPECT_EQ(rig->Get("liftoff_height"), "2");
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{Report(65, {{1, 0x06}, {3, 1}, {4, 5}, {5, 2}})}));

  // The second sensor option by a click (code 2), then off again with Space (code 7). A
  // send reads the store when it runs, so each is run before the next change.
  Click(Page::kSensor2);
  EXPECT_EQ(rig->Get("sensor_flag"), "24");
  Drain();
  Key(kScanSpace);
  EXPECT_EQ(rig->Get("sensor_flag"), "16");
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{Report(65, {{1, 0x06}, {3, 1}, {4, 5}, {5, 2}, {6, 1}}),
                                          Report(65, {{1, 0x06}, {3, 1}, {4, 5}, {5, 2}})}));

  // Sleep after 5 minutes (data 30, not the default 60).
  Choose(Page::kSleep, 2);
  EXPECT_EQ(rig->Get("sleep_light"), "30");
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{Report(65, {{1, 0x07}, {3, 1}, {4, 4}, {5, 30}, {8, 8}})}));

  // The response time steps down from 8 and stops at 4; each step is stored and sent.
  auto* respond = As<NumberEdit>(Page::kRespond);
  const CPoint minus = respond->GetControl(NumberEdit::kSubtractId)->GetWindowPosRect().CenterPoint();
  for (int i = 0; i < 6; ++i) {
    ClickAt(minus);
    Drain();
  }
  EXPECT_EQ(rig->Get("button_respondtime"), "4");
  EXPECT_EQ(respond->GetEditText(), "4");
  const auto steps = Frames();
  ASSERT_EQ(steps.size(), 4u);
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(steps[i], Report(65, {{1, 0x07}, {3, 1}, {4, 4}, {5, 30}, {8, 7 - static_cast<int>(i)}})) << i;

  // Wake on movement.
  Click(Page::kWake);
  EXPECT_EQ(rig->Get("move_wakeup"), "1");
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{Report(65, {{1, 0x07}, {3, 1}, {4, 4}, {5, 30}, {6, 1}, {8, 4}})}));

  // Three levels: stored, the list shrinks, the current level 2 stays.
  Choose(Page::kCount, 2);
  EXPECT_EQ(rig->Get("dpi_count"), "3");
  EXPECT_EQ(levels->GetItemCount(), 3);
  Drain();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{DpiFrame(3, 1, {4, 12, 16, 32, 64, 120})}));
}

// The response time typed: below 4 and above 20 are limited, written back and stored; the
// end of an edit stores without a send, a step sends.
TEST_F(DpiPageTest, ResponseTimeTypedIsLimited) {
  Start(tavrick::emu::KestrelWired(), "kestrel", tavrick::test::kKestrelType);
  Screenshot("dpi-page-kestrel.png");
  auto* respond = As<NumberEdit>(Page::kRespond);
  struct Case {
    const char* typed;
    const char* stored;
  };
  for (const Case& c : {Case{"2", "4"}, Case{"25", "20"}, Case{"13", "13"}}) {
    ClickAt(respond->GetEdit()->GetWindowPosRect().CenterPoint());
    Key(42);
    Key(42);
    Type(c.typed);
    Key(kScanEnter);
    EXPECT_EQ(rig->Get("button_respondtime"), c.stored) << c.typed;
    EXPECT_EQ(respond->GetEditText(), c.stored) << c.typed;
  }
  Drain();
  EXPECT_TRUE(Frames().empty());
  // The Kestrel's description has no wait dialog.
  Click(Page::kWake);
  Drain();
  EXPECT_EQ(Frames().size(), 1u);
  EXPECT_EQ(waits, 0);
}

// Counts and levels the model cannot show are limited, stored as limited, and never index
// past the cards.
TEST_F(DpiPageTest, StoredCountAndIndexOutsideTheModelAreLimited) {
  Start(tavrick::emu::VelaWired(), "vela");
  struct Case {
    const char* count;
    const char* index;
    int shownCount, shownIndex;
  };
  for (const Case& c : {Case{"0", "0", 1, 0}, Case{"7", "6", 6, 5}, Case{"3", "5", 3, 2}, Case{"-4", "-1", 1, 0}}) {
    SCOPED_TRACE(std::string(c.count) + "/" + c.index);
    rig->Set("dpi_count", c.count);
    rig->Set("dpi_index", c.index);
    page->Refresh();
    auto* levels = As<DPIControl>(Page::kLevels);
    EXPECT_EQ(levels->GetItemCount(), c.shownCount);
    EXPECT_EQ(levels->GetSelectItem(), c.shownIndex);
    EXPECT_EQ(rig->Get("dpi_count"), std::to_string(c.shownCount));
    EXPECT_EQ(rig->Get("dpi_index"), std::to_string(c.shownIndex));
    EXPECT_EQ(As<MComboBox>(Page::kCount)->GetCurData(), c.shownCount);
  }
}

// A model of type 125 (four levels at most) whose mouse reports six levels by itself: the
// session keeps four, and the page shows four with level 4 current.
TEST_F(DpiPageTest, FourLevelModelKeepsFourWhenTheMouseReportsSix) {
  tavrick::emu::UnitSpec spec = tavrick::emu::VelaWired();
  spec.product_id = 0x0005;
  spec.device_id = {'T', '5', 0x35, 0x40};  // byte 2: the sensor
  Start(spec, "vela", 125, [](tavrick::test::SessionRig& r) {
    r.devices->AddSupportedDevice(0x1209, 0x0005, "", 125, tavrick::kModeWired, "T55@");
  });
  EXPECT_EQ(rig->Get("dpi_count"), "4");
  auto* levels = As<DPIControl>(Page::kLevels);
  EXPECT_EQ(As<MComboBox>(Page::kCount)->GetItemCount(), 4);

  rig->emu->SendDpiChange(unit, 0x56);  // level 6 of 6
  rig->worker->SetPresence(true);
  rig->worker->RunOneCycle();
  rig->worker->SetPresence(false);
  EXPECT_EQ(rig->Get("dpi_count"), "4");
  EXPECT_EQ(rig->Get("dpi_index"), "3");
  page->OnMouseDpiChanged();
  EXPECT_EQ(levels->GetItemCount(), 4);
  EXPECT_EQ(levels->GetSelectItem(), 3);
}

// Acts on the message box once it runs; a box that is not there yet is looked for again on
// the next turns of the loop, and one still there after its action is ended so that a
// failing case cannot hang the test.
void ActOnBox(std::function<void(HWND)> act, bool* found, int turns = 20, const char* title = "MessageBox") {
  Native::PostTask([act, found, turns, title] {
    HWND box = Native::FindWindow("MWindow", title);
    if (!box) {
      if (turns > 0) ActOnBox(act, found, turns - 1, title);
      return;
    }
    *found = true;
    act(box);
  });
}

// Presses a control and acts on the modal box its release opens.
void PressWhileBoxRuns(PageTest* t, CPoint at, std::function<void(HWND)> act, bool* found,
                       const char* title = "MessageBox") {
  t->ClickAtThen(at, [act, found, title] { ActOnBox(act, found, 20, title); });
}

void ClickInBox(HWND box, CPoint client) {
  Native::ClientToScreen(box, &client);
  Headless::MouseMove(client);
  Headless::Click(Headless::Button::Left, client);
}

// The reset asks first: the window manager's close (Alt+F4) answers 2 and nothing changes;
// only the first button resets the levels to the description's defaults and sends them.
TEST_F(DpiPageTest, DpiResetOnlyWhenConfirmed) {
  Start(tavrick::emu::VelaWired(), "vela");
  rig->Set("dpi_group0_value", "5000");
  page->Refresh();
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    bool reset;
  };
  const std::vector<Case> cases = {
      {"closed by the window manager", [](HWND box) { Headless::RequestClose(box); }, false},
      {"second button", [](HWND box) { ClickInBox(box, CPoint(285, 198)); }, false},
      {"Esc", [](HWND) { Headless::KeyPress(kScanEsc); }, false},
      {"first button", [](HWND box) { ClickInBox(box, CPoint(145, 198)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waits = 0;
    bool found = false;
    PressWhileBoxRuns(this, Centre(Page::kDpiReset), c.act, &found);
    Pump();
    EXPECT_TRUE(found);
    EXPECT_EQ(Native::FindWindow("MWindow", "MessageBox"), nullptr);
    Drain();
    const auto frames = Frames();
    if (!c.reset) {
      EXPECT_TRUE(frames.empty());
      EXPECT_EQ(rig->Get("dpi_group0_value"), "5000");
      EXPECT_EQ(waits, 0);
      continue;
    }
    // The rig's description: six levels 400 ... 12000, level 2 current, red, green, blue,
    // yellow, cyan, magenta.
    EXPECT_EQ(rig->Get("dpi_group0_value"), "400");
    EXPECT_EQ(frames, (std::vector<Bytes>{
                          DpiFrame(6, 1, {4, 8, 16, 32, 64, 120}),
                          Report(65, {{1, 0x04}, {3, 1}, {4, 18}, {5, 0xFF}, {9, 0xFF}, {13, 0xFF}, {14, 0xFF},
                                      {15, 0xFF}, {18, 0xFF}, {19, 0xFF}, {20, 0xFF}, {22, 0xFF}})}));
    EXPECT_EQ(rig->hooks.Count("page dpi"), 1);
    EXPECT_EQ(waits, 1);
    page->Refresh();
    EXPECT_EQ(As<DPIControl>(Page::kLevels)->GetItemCount(), 6);
    EXPECT_EQ(As<DPIControl>(Page::kLevels)->GetDPIValue(0), 400);
  }
}

// A release on a colour band makes the level current and stored like any click, then the
// palette opens with the level's colour. OK stores and sends the chosen colour; a dialog closed
// otherwise, or a level that is gone when it returns (the worker refreshed the page while it
// was open), changes no colour.
TEST_F(DpiPageTest, ColourBandOpensThePaletteForThatLevel) {
  // Palette dialog points (client coordinates of the 330 x 320 dialog).
  const CPoint greenPreset(30 + 35 * 2 + 13, 243), ok(255, 289), close(305, 25);
  struct Case {
    const char* name;
    bool shrink;  // a refresh with two levels runs while the dialog is open
    std::vector<CPoint> clicks;
    const char* stored;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"preset and OK", false, {greenPreset, ok}, "65280", {0x03, 0x04}},
      {"closed", false, {greenPreset, close}, "0", {0x03}},
      {"level gone meanwhile", true, {greenPreset, ok}, "0", {0x03}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(tavrick::emu::VelaWired(), "vela");
    for (int i = 0; i < 6; ++i) rig->Set(("dpi_group" + std::to_string(i) + "_rgb").c_str(), "0");
    page->Refresh();
    bool found = false;
    tavrick::test::SessionRig* r = rig.get();
    Page* p = page.get();
    PressWhileBoxRuns(
        this, CPoint(216 + 130 * 3 + 55, 172 + 20),
        [c, r, p](HWND box) {
          if (c.shrink) {
            r->Set("dpi_count", "2");
            p->Refresh();
          }
          for (CPoint pt : c.clicks) {
            Headless::AdvanceClock(600);
            ClickInBox(box, pt);
          }
        },
        &found, "PaletteDlg");
    Pump();
    EXPECT_TRUE(found);
    EXPECT_EQ(Native::FindWindow("MWindow", "PaletteDlg"), nullptr);
    EXPECT_EQ(rig->Get("dpi_group3_rgb"), c.stored);
    Drain();
    const auto frames = Frames();
    EXPECT_EQ(Codes(frames), c.codes);
    if (c.codes.size() == 2) {
      EXPECT_EQ(frames[1], Report(65, {{1, 0x04}, {3, 1}, {4, 18}, {15, 0xFF}}));
      EXPECT_EQ(As<DPIControl>(Page::kLevels)->GetDPIColorValue(3), 0x00FF00);
    }
    TearDown();
    SetUp();
  }
}

// A send that fails (a write refused, a receiver that stays silent): the page keeps what is
// stored, the window hears of it with the connection mode, and the next send carries the
// stored value.
TEST_F(DpiPageTest, FailedSendKeepsTheStoredValueForTheNextSend) {
  struct Case {
    const char* name;
    bool silent;
  };
  for (const Case& c : {Case{"write fails", false}, Case{"silent receiver", true}}) {
    SCOPED_TRACE(c.name);
    Start(tavrick::emu::VelaReceiver(), "vela");
    tavrick::emu::Faults faults;
    if (c.silent)
      faults.silent = true;
    else
      faults.fail_writes = 1;
    rig->emu->SetFaults(unit, faults);
    auto* rates = As<ReporteCtrl>(Page::kRates);
    const CPoint hz500(rates->GetWindowPosRect().left + 10 + 120 * 2 + 50, Centre(Page::kRates).y);
    ClickAt(hz500);
    Drain();
    EXPECT_EQ(rig->hooks.Count("failure 1"), 1);
    EXPECT_EQ(rig->Get("report_rate"), "2");
    page->Refresh();
    EXPECT_EQ(rates->GetSelectItem(), 2);
    rig->emu->SetFaults(unit, tavrick::emu::Faults{});
    Frames();
    ClickAt(hz500);
    Drain();
    EXPECT_EQ(Frames(), (std::vector<Bytes>{Report(65, {{1, 0x02}, {3, 1}, {4, 1}, {5, 2}})}));
    TearDown();
    SetUp();
  }
}

// A drag stores every step; while the mouse does not answer only one send waits, and it
// carries the last value when it runs.
TEST_F(DpiPageTest, SliderDragStoresEveryStepAndQueuesOneSend) {
  Start(tavrick::emu::VelaWired(), "vela");
  auto* slider = As<DPISlider>(Page::kSlider);
  const CPoint thumb = slider->GetThumbRect().CenterPoint();
  std::vector<std::string> stored;
  MoveTo(thumb);
  Headless::MouseDown(Headless::Button::Left, thumb);
  Pump();
  for (int x = thumb.x + 12; x <= thumb.x + 240; x += 12) {
    MoveTo(CPoint(x, thumb.y));
    EXPECT_LE(rig->worker->QueuedCount(), 1u);
    stored.push_back(rig->Get("dpi_group1_value"));
  }
  Headless::MouseUp(Headless::Button::Left, CPoint(thumb.x + 240, thumb.y));
  Pump();
  // Each step stored the value of the slider's position (Vela: 100 DPI per position).
  EXPECT_EQ(stored.back(), std::to_string(100 * slider->GetProgress()));
  EXPECT_NE(stored.front(), stored.back());
  EXPECT_EQ(As<DPIControl>(Page::kLevels)->GetDPIValue(1), 100 * slider->GetProgress());
  Drain();
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][10], slider->GetProgress());  // level 2's code: DPI / 100
}

}  // namespace
}  // namespace pagetest
