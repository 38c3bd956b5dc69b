// The button assignment page on a headless window over a real settings database and the
// emulated Vela: clicks and keys go in through the window layer, and what comes out is
// checked in the store (t_key_macro_data) and in the frames the emulated mouse received.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ProgramFolder.h"
#include "device/DeviceCatalogue.h"
#include "device/DeviceWorker.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "store/Profiles.h"
#include "store/Records.h"
#include "tests/support/Screenshot.h"
#include "tests/support/device/SessionRig.h"
#include "tests/ui/PageWindow.h"
#include "ui/ButtonPage.h"
#include "ui/MainLayout.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MText.h"
#include "widgets/controls/MouseCtrl.h"
#include "widgets/controls/MouseKeyCtrl.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui {
namespace {

using namespace DUI;
using Bytes = std::vector<uint8_t>;
using P = ButtonPage;

// SDL scancodes.
constexpr int kScanA = 4, kScanEnter = 40, kScanEsc = 41, kScanTab = 43, kScanKp8 = 96;
constexpr int kScanLCtrl = 224, kScanRShift = 229, kScanLGui = 227;

using test_pages::PageWindow;

MainWindowDescription Description(const std::string& model) {
  MainWindowDescription d;
  EXPECT_TRUE(ReadMainWindowDescription(base::ProgramFolder() + "device/" + model + ".xml", &d)) << model;
  return d;
}

class ButtonPageTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(window_.Open());
    SetCurrentLanguageId(1033);
    unit_ = rig_.Plug(emu::VelaWired());
    ASSERT_TRUE(rig_.session->ReadMouseSettings(ReadMode::Full));
    pages_ = window_.Pages();
    PageContext context;
    context.dialog = &window_.Host();
    for (unsigned id : {50u, 51u}) context.containers.push_back(window_.Container(id, true));
    context.session = rig_.session.get();
    context.queue_command = [this](int code) {
      commands_.push_back(code);
      // The worker's own work for the code, run here so the frames are there when it returns.
      if (auto handler = rig_.worker->GetHandler(code)) handler();
    };
    context.text = [](int n) { return GetLanguageText(n); };
    page_ = std::make_unique<ButtonPage>();
    page_->Build(context);
    window_.Host().pages = {page_.get()};
    page_->Layout(pages_, 1.0);
    page_->ApplyDescription(Description("vela"));
    page_->Refresh();
    Pump();
    Forget();
  }
  void TearDown() override {
    page_.reset();
    window_.Close();
  }

  void Forget() {
    rig_.ForgetWritten(unit_);
    commands_.clear();
  }
  // The wait dialog shown after a change (the Vela's show_savetips) hides two seconds later.
  bool WaitShown() {
    const HWND wait = Native::FindWindow("MWindow", "SaveWaitDlg");
    return wait && Native::IsWindowVisible(wait);
  }
  void WaitOut() {
    Headless::AdvanceClock(2100);
    Pump();
  }
  void Pump() { window_.Pump(); }
  // What the release starts (a modal box) runs at the next Pump, so an answer can be queued
  // first (AnswerBox).
  void PressAndRelease(CPoint pt) { window_.PressAndRelease(pt); }
  // A click of its own (never a double click), its release not yet pumped.
  void NewClickUnpumped(CPoint pt) { window_.Click(pt, false); }
  void ClickScreen(CPoint pt) { window_.Click(pt); }
  template <class T = MControl>
  T* Get(int id) {
    for (unsigned c : {50u, 51u})
      if (MControl* container = window_.Paint().GetControl(c))
        if (MControl* found = container->GetControl(static_cast<unsigned>(id))) return dynamic_cast<T*>(found);
    return nullptr;
  }
  void ClickControl(int id) {
    MControl* c = Get(id);
    ASSERT_NE(c, nullptr) << id;
    ASSERT_TRUE(c->IsVisible()) << id;
    ClickScreen(c->GetRect().CenterPoint());
  }
  // Clicks the button's row in the list.
  void ChooseButton(int index) {
    auto* list = Get<MouseKeyCtrl>(P::kList);
    const CRect row = list->GetRowRect(index);
    ClickScreen(CPoint(list->GetRect().left + row.CenterPoint().x, list->GetRect().top + row.CenterPoint().y));
    ASSERT_EQ(page_->SelectedKey(), index);
  }
  // Opens the selector's list and clicks its row.
  void Choose(int selector, int row) {
    ClickControl(selector);
    auto* combo = Get<MComboBox2>(selector);
    ASSERT_TRUE(combo->GetPopup() && Native::IsWindowVisible(combo->GetPopup()->GetSafeHwnd()))
        << selector << " state " << combo->GetState() << " items " << combo->GetItemCount() << " rect "
        << combo->GetRect().left << "," << combo->GetRect().top << " hover "
        << (window_.Paint().GetHoverControl() ? window_.Paint().GetHoverControl()->GetControlID() : 0);
    CRect r;
    Native::GetWindowRect(combo->GetPopup()->GetSafeHwnd(), &r);
    ClickScreen(CPoint(r.left + 40, r.top + 6 + row * 30 + 15));
  }
  // Opens the selector's list and walks to the row with the arrow keys (rows past the eighth
  // are scrolled into view that way), then Enter.
  void ChooseByKeys(int selector, int row) {
    auto* combo = Get<MComboBox2>(selector);
    const int from = combo->GetCurSel();
    ClickControl(selector);
    ASSERT_TRUE(combo->GetPopup() && Native::IsWindowVisible(combo->GetPopup()->GetSafeHwnd()));
    for (int i = from; i < row; ++i) Headless::KeyPress(81);  // Down
    Headless::KeyPress(kScanEnter);
    Pump();
  }
  // Acts on the message box once it runs (the next click opens it); what it said is kept.
  void AnswerBox(std::function<void(HWND)> act, int turns = 50) {
    Native::PostTask([this, act, turns] {
      HWND box = Native::FindWindow("MWindow", "MessageBox");
      if (!box) {
        if (turns > 0) AnswerBox(act, turns - 1);
        return;
      }
      ++boxes_;
      act(box);
    });
  }
  static void ClickBox(HWND box, CPoint client) {
    Native::ClientToScreen(box, &client);
    Headless::MouseMove(client);
    Headless::Click(Headless::Button::Left, client);
  }

  // The window's last frame into build/screenshots/ (beside the program folder), to look at.
  void Screenshot(const std::string& name) {
    window_.Paint().Invalidate();
    Pump();
    test::WriteScreenshot(window_.Host().GetSafeHwnd(), name);
  }
  int Profile() const { return rig_.session->CurrentProfile(); }
  bool Row(int key, KeyAssignment& row) { return rig_.db.GetKeyAssignment(Profile(), key, row).ok(); }
  int RowCount() {
    std::vector<KeyAssignment> rows;
    return rig_.db.ListKeyAssignments(Profile(), rows);
  }
  std::vector<Bytes> Frames(uint8_t code) const {
    std::vector<Bytes> out;
    for (const Bytes& w : rig_.Written(unit_))
      if (w.size() > 1 && w[1] == code) out.push_back(w);
    return out;
  }
  // The three bytes of a slot in the last button map the mouse received.
  Bytes Slot(int slot) const {
    const auto maps = Frames(0x09);
    if (maps.empty()) return {};
    const Bytes& f = maps.back();
    return Bytes(f.begin() + 5 + 3 * slot, f.begin() + 8 + 3 * slot);
  }
  std::string ListText(int index) { return Get<MouseKeyCtrl>(P::kList)->GetItemKeyDesc(index); }
  std::string LabelText(int index) { return Get<MouseCtrl>(P::kPicture)->GetItemText(index); }
  std::vector<int> Checked() {
    std::vector<int> out;
    for (int id : {P::kMouse, P::kMedia, P::kMacro, P::kShortcut, P::kDpi, P::kSpecial})
      if (Get<MComboBox2>(id)->GetCheck()) out.push_back(id);
    for (int id : {P::kCustom, P::kFire, P::kDisable})
      if (Get<MButton2>(id)->GetCheck()) out.push_back(id);
    return out;
  }
  int Macro(const std::string& name, int times) {
    const int id = rig_.db.CreateMacro(name);
    EXPECT_TRUE(rig_.db.ReplaceMacroRecords(id, {{"", 2, 65, 0}, {"", 3, 65, 0}}).ok());
    MacroInfo info;
    EXPECT_TRUE(rig_.db.GetMacro(id, info).ok());
    info.play_times = times;
    EXPECT_TRUE(rig_.db.UpdateMacro(info).ok());
    return id;
  }
  void TypeInto(int field, const std::string& text) {
    ClickControl(field);
    auto* edit = Get<MEdit>(field);
    edit->GetEditor().SelectAll();
    if (text.empty())
      Headless::KeyPress(42);  // Backspace
    else
      Headless::Text(text);
    Pump();
  }

  test::SessionRig rig_;
  int unit_ = 0;
  PageWindow window_;
  std::unique_ptr<ButtonPage> page_;
  CRect pages_;
  std::vector<int> commands_;
  int boxes_ = 0;
};

TEST_F(ButtonPageTest, ChoosingAButtonOpensThePanelAndNoButtonClosesIt) {
  EXPECT_FALSE(page_->PanelShown());
  EXPECT_EQ(Get(P::kFrame)->GetRect().Width(), 276);
  // A label on the picture chooses its button in the list too.
  auto* callouts = Get<MouseCtrl>(P::kPicture);
  const CRect label = callouts->GetItemLabel(2);
  ClickScreen(CPoint(callouts->GetRect().left + label.CenterPoint().x, callouts->GetRect().top + label.CenterPoint().y));
  EXPECT_EQ(page_->SelectedKey(), 2);
  EXPECT_EQ(Get<MouseKeyCtrl>(P::kList)->GetSelectItem(), 2);
  EXPECT_EQ(Get<MText>(P::kPanelTitle)->GetTitle(), "Middle button");
  EXPECT_TRUE(page_->PanelShown());
  EXPECT_EQ(Get(P::kFrame)->GetRect().Width(), 516);
  // A click in the list below the rows: no button, the frame narrows, the panel goes.
  auto* list = Get<MouseKeyCtrl>(P::kList);
  ClickScreen(CPoint(list->GetRect().left + 30, list->GetRect().bottom - 5));
  EXPECT_EQ(page_->SelectedKey(), -1);
  EXPECT_EQ(callouts->GetSelectItem(), -1);
  EXPECT_FALSE(page_->PanelShown());
  EXPECT_FALSE(Get(P::kDisable)->IsVisible());
  EXPECT_EQ(Get(P::kFrame)->GetRect().Width(), 276);
}

TEST_F(ButtonPageTest, EveryFunctionKindIsStoredShownAndSent) {
  const int macro = Macro("Burst", 2);
  page_->OnMacroAdded(macro);
  struct Case {
    const char* name;
    int button;
    std::function<void(ButtonPageTest&)> act;
    int type, value, value2;
    std::string desc, shown;
    int checked;
    Bytes slot;
  };
  const std::vector<Case> cases = {
      {"right click", 2, [](ButtonPageTest& t) { t.Choose(P::kMouse, 1); }, 1, 3, 0, "Right click", "Right click",
       P::kMouse, {0x10, 0x02, 0x00}},
      {"volume up", 3, [](ButtonPageTest& t) { t.Choose(P::kMedia, 0); }, 3, 6, 0, "Volume up", "Volume up", P::kMedia,
       {0x80, 0xE9, 0x00}},
      {"DPI +", 4, [](ButtonPageTest& t) { t.Choose(P::kDpi, 1); }, 5, 1, 0, "DPI +", "DPI +", P::kDpi,
       {0x40, 0x02, 0x00}},
      {"copy", 5, [](ButtonPageTest& t) { t.ChooseByKeys(P::kShortcut, 8); }, 8, 9, 0, "Copy", "Copy", P::kShortcut,
       {0x70, 0x01, 0x06}},
      {"profile cycle", 1, [](ButtonPageTest& t) { t.Choose(P::kSpecial, 0); }, 6, 1, 0, "Profile cycle",
       "Profile cycle", P::kSpecial, {0x60, 0x04, 0x00}},
      {"fire 20/3", 2,
       [](ButtonPageTest& t) {
         t.ClickControl(P::kFire);
         t.TypeInto(P::kInterval, "20");
         t.TypeInto(P::kCount, "3");
         t.ClickControl(P::kFireApply);
       },
       7, 20, 3, "Repeated click", "Rapid fire", P::kFire, {0x30, 0x14, 0x03}},
      {"disabled", 3, [](ButtonPageTest& t) { t.ClickControl(P::kDisable); }, 9, 1, 0, "Disable", "Disable",
       P::kDisable, {0x60, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseButton(c.button);
    Forget();
    c.act(*this);
    KeyAssignment row;
    ASSERT_TRUE(Row(c.button, row));
    EXPECT_EQ(row.fn_layer, 0);
    EXPECT_EQ(row.macro_type, c.type);
    EXPECT_EQ(row.macro_value, c.value);
    EXPECT_EQ(row.macro_value2, c.value2);
    EXPECT_EQ(row.macro_desc, c.desc);
    EXPECT_EQ(ListText(c.button), c.shown);
    EXPECT_EQ(LabelText(c.button), c.shown);
    EXPECT_EQ(Checked(), std::vector<int>{c.checked});
    EXPECT_EQ(commands_, std::vector<int>{command::kSendButtons});
    ASSERT_EQ(Frames(0x09).size(), 1u);
    EXPECT_EQ(Slot(c.button), c.slot);
    EXPECT_TRUE(WaitShown());
    WaitOut();
    EXPECT_FALSE(WaitShown());
  }

  // A macro: its events go first (0x08), then the map with the slot and the play count.
  ChooseButton(4);
  Forget();
  Choose(P::kMacro, 0);
  KeyAssignment row;
  ASSERT_TRUE(Row(4, row));
  EXPECT_EQ(row.macro_type, 4);
  EXPECT_EQ(row.macro_value, macro);
  EXPECT_EQ(row.macro_desc, "Burst");
  EXPECT_EQ(ListText(4), "Burst");
  const auto written = rig_.Written(unit_);
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written.front()[1], 0x08);
  EXPECT_EQ(written.front()[5], 4) << "the macro's slot leads its transfer";
  EXPECT_EQ(written.back()[1], 0x09);
  EXPECT_EQ(Slot(4), (Bytes{0x90, 0x24, 0x02}));
  EXPECT_EQ(rig_.session->PendingMacros().size(), 0u);
  WaitOut();
  Screenshot("buttons-headless-assigned.png");
}

TEST_F(ButtonPageTest, CapturedKeysTakeOneKeyAndTheModifiersFromTheToggles) {
  ChooseButton(3);
  // Ctrl and Alt toggles, then A: value 4 (usage of A), mask 5.
  ClickControl(P::kCustom);
  EXPECT_EQ(Checked(), std::vector<int>{P::kCustom});
  ASSERT_TRUE(Get(P::kKeyField)->IsVisible());
  ClickControl(P::kCtrl);
  ClickControl(P::kAlt);
  ClickControl(P::kKeyField);
  EXPECT_EQ(page_->CaptureMode(), P::kCaptureMode);
  Headless::KeyPress(kScanA);
  Pump();
  EXPECT_EQ(page_->CapturedKey(), 'A');
  EXPECT_EQ(page_->CaptureMode(), 0) << "one key per opening";
  EXPECT_EQ(Get<MEdit>(P::kKeyField)->GetEditText(), "A");
  EXPECT_TRUE(Get(P::kKeyApply)->IsFocused()) << "the focus moved on to Apply";
  Forget();
  ClickControl(P::kKeyApply);
  KeyAssignment row;
  ASSERT_TRUE(Row(3, row));
  EXPECT_EQ(row.macro_type, 2);
  EXPECT_EQ(row.macro_value, 4);
  EXPECT_EQ(row.macro_value2, 5);
  EXPECT_EQ(row.macro_desc, "Ctrl + Alt + A");
  EXPECT_EQ(ListText(3), "Ctrl + Alt + A");
  EXPECT_EQ(Checked(), std::vector<int>{P::kCustom}) << "a stored custom key shows its category";
  EXPECT_EQ(Slot(3), (Bytes{0x70, 0x05, 0x04}));

  // Modifier keys alone capture nothing; the capture keeps waiting for a key.
  struct Case {
    const char* name;
    std::vector<int> keys;  // pressed in order, then released in reverse
    bool numLock;
    int code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"right Shift", {kScanRShift}, true, 0, ""},
      {"Win", {kScanLGui}, true, 0, ""},
      {"left Ctrl", {kScanLCtrl}, true, 0, ""},
      {"keypad 8 without Num Lock", {kScanKp8}, false, 104, "Up"},
      {"Tab is a key too", {kScanTab}, true, 9, "Tab"},
      {"Esc is a key too", {kScanEsc}, true, 27, "Esc"},
      {"Ctrl held, then Enter: only Enter", {kScanLCtrl, kScanEnter}, true, 13, "Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Get(P::kKeyPanel)->IsVisible()) ClickControl(P::kCustom);
    ClickControl(P::kKeyField);
    ASSERT_EQ(page_->CaptureMode(), P::kCaptureMode);
    Headless::SetNumLock(c.numLock);
    for (int k : c.keys) Headless::KeyDown(k);
    for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) Headless::KeyUp(*it);
    Pump();
    EXPECT_EQ(page_->CapturedKey(), c.code);
    EXPECT_EQ(Get<MEdit>(P::kKeyField)->GetEditText(), c.text);
    EXPECT_EQ(page_->CaptureMode(), c.code ? 0 : P::kCaptureMode);
    // A press elsewhere ends the capture too.
    ClickScreen(CPoint(pages_.left + 100, pages_.top + 20));
    EXPECT_EQ(page_->CaptureMode(), 0);
  }
  Headless::SetNumLock(true);

  // Shift toggle only: flags 2 and key 0; nothing at all: nothing stored.
  if (Get(P::kKeyPanel)->IsVisible()) ClickControl(P::kKeyClose);
  ClickControl(P::kCustom);
  Forget();
  ClickControl(P::kKeyApply);
  EXPECT_TRUE(commands_.empty());
  ASSERT_TRUE(Row(3, row));
  EXPECT_EQ(row.macro_value2, 5) << "the stored key is still there";
  ClickControl(P::kShift);
  ClickControl(P::kKeyApply);
  ASSERT_TRUE(Row(3, row));
  EXPECT_EQ(row.macro_value, 0);
  EXPECT_EQ(row.macro_value2, 2);
  EXPECT_EQ(row.macro_desc, "Shift");
}

TEST_F(ButtonPageTest, RepeatedClickNumbersAreLimited) {
  ChooseButton(2);
  ClickControl(P::kFire);
  struct Case {
    int field;
    std::string typed, shown;
  };
  for (const Case& c : std::vector<Case>{{P::kInterval, "3", "5"},
                                         {P::kCount, "300", "255"},
                                         {P::kInterval, "99999999999", "255"},
                                         {P::kCount, "", "0"},
                                         {P::kInterval, "42", "42"}}) {
    TypeInto(c.field, c.typed);
    Headless::KeyPress(kScanTab);  // the edit ends (29)
    Pump();
    EXPECT_EQ(Get<MEdit>(c.field)->GetEditText(), c.shown) << c.typed;
  }
  ClickControl(P::kFireApply);
  KeyAssignment row;
  ASSERT_TRUE(Row(2, row));
  EXPECT_EQ(row.macro_value, 42);
  EXPECT_EQ(row.macro_value2, 0);
  EXPECT_EQ(Slot(2), (Bytes{0x30, 42, 0}));
}

TEST_F(ButtonPageTest, NothingChosenStoresNothingAndShowsTheStoredCategoryAgain) {
  ChooseButton(1);
  EXPECT_EQ(Checked(), std::vector<int>{P::kMouse}) << "Right click by the description";
  struct Case {
    const char* name;
    int selector;
  };
  // No macros: 77 is empty. 81 and 83 have no preset. A list closed with Esc chooses nothing.
  for (const Case& c : {Case{"empty macro list", P::kMacro}, Case{"DPI list closed", P::kDpi},
                        Case{"special list closed", P::kSpecial}}) {
    SCOPED_TRACE(c.name);
    Forget();
    ClickControl(c.selector);
    Headless::KeyPress(kScanEsc);
    Pump();
    EXPECT_EQ(Checked(), std::vector<int>{P::kMouse});
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(commands_.empty());
    EXPECT_TRUE(Frames(0x09).empty());
  }
  // A custom-key panel closed without applying shows the stored category again.
  ClickControl(P::kCustom);
  ClickControl(P::kKeyClose);
  EXPECT_EQ(Checked(), std::vector<int>{P::kMouse});
  EXPECT_FALSE(Get(P::kKeyPanel)->IsVisible());
}

// Only the selector of the button's category names a function; every other selector is empty,
// so the panel never shows a function the button does not have.
TEST_F(ButtonPageTest, OnlyTheCheckedSelectorNamesAFunction) {
  struct Case {
    const char* name;
    int button;
    std::function<void(ButtonPageTest&)> act;  // nothing: the button as the store has it
    int checked;
    std::string shown;  // by the checked selector, "" when it is no selector
  };
  const std::vector<Case> cases = {
      {"no row: the description's right click", 1, nullptr, P::kMouse, "Right click"},
      {"no row: the description's DPI cycle", 5, nullptr, P::kDpi, "DPI cycle"},
      {"volume up", 3, [](ButtonPageTest& t) { t.Choose(P::kMedia, 0); }, P::kMedia, "Volume up"},
      {"DPI +", 4, [](ButtonPageTest& t) { t.Choose(P::kDpi, 1); }, P::kDpi, "DPI +"},
      {"calculator", 2, [](ButtonPageTest& t) { t.Choose(P::kShortcut, 2); }, P::kShortcut, "Calculator"},
      {"disabled", 3, [](ButtonPageTest& t) { t.ClickControl(P::kDisable); }, P::kDisable, ""},
      {"Ctrl + A", 2,
       [](ButtonPageTest& t) {
         t.ClickControl(P::kCustom);
         t.ClickControl(P::kCtrl);
         t.ClickControl(P::kKeyField);
         Headless::KeyPress(kScanA);
         t.Pump();
         t.ClickControl(P::kKeyApply);
       },
       P::kCustom, ""},
      {"repeated click", 4,
       [](ButtonPageTest& t) {
         t.ClickControl(P::kFire);
         t.ClickControl(P::kFireApply);
       },
       P::kFire, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseButton(c.button);
    if (c.act) c.act(*this);
    // Shown again from the store, as after choosing the button anew.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass ? "chosen again" : "after the change");
      if (pass) {
        ChooseButton(0);
        ChooseButton(c.button);
      }
      EXPECT_EQ(Checked(), std::vector<int>{c.checked});
      for (int id : {P::kMouse, P::kMedia, P::kMacro, P::kShortcut, P::kDpi, P::kSpecial}) {
        auto* combo = Get<MComboBox2>(id);
        EXPECT_EQ(combo->GetTitle(), id == c.checked ? c.shown : "") << "selector " << id;
        EXPECT_EQ(combo->GetCurSel() >= 0, id == c.checked) << "selector " << id;
      }
    }
    WaitOut();
  }
}

TEST_F(ButtonPageTest, TheLeftButtonIsNeverReassigned) {
  ChooseButton(0);
  std::string title;
  for (int id : {P::kMouse, P::kDisable, P::kCustom, P::kFire}) {
    SCOPED_TRACE(id);
    Forget();
    const int before = boxes_;
    if (id == P::kMouse) {
      ClickControl(id);
      auto* combo = Get<MComboBox2>(id);
      CRect r;
      Native::GetWindowRect(combo->GetPopup()->GetSafeHwnd(), &r);
      PressAndRelease(CPoint(r.left + 40, r.top + 6 + 30 + 15));
    } else {
      NewClickUnpumped(Get(id)->GetRect().CenterPoint());
    }
    std::vector<int> checkedBehind;
    AnswerBox([&](HWND box) {
      title = Native::GetWindowText(box);
      checkedBehind = Checked();
      Headless::KeyPress(kScanEnter);
    });
    Pump();
    EXPECT_EQ(boxes_, before + 1) << "the notice was shown";
    EXPECT_EQ(checkedBehind, std::vector<int>{P::kMouse}) << "behind the notice the panel shows what the button has";
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(Frames(0x09).empty());
    EXPECT_EQ(Checked(), std::vector<int>{P::kMouse});
    EXPECT_FALSE(Get(P::kKeyPanel)->IsVisible());
    EXPECT_FALSE(Get(P::kFirePanel)->IsVisible());
  }
}

TEST_F(ButtonPageTest, ResetAndRestoreAllAskFirstAndSendTheDefaults) {
  ChooseButton(2);
  ClickControl(P::kDisable);
  ChooseButton(3);
  ClickControl(P::kDisable);
  ASSERT_EQ(RowCount(), 2);

  // Cancelled in every way but the first button: nothing changes.
  const std::vector<std::pair<const char*, std::function<void(HWND)>>> refusals = {
      {"window manager close", [](HWND box) { Headless::RequestClose(box); }},
      {"Esc", [](HWND) { Headless::KeyPress(kScanEsc); }},
      {"Cancel", [](HWND box) { ClickBox(box, CPoint(285, 198)); }},
  };
  for (int id : {P::kReset, P::kRestoreAll})
    for (const auto& [name, act] : refusals) {
      SCOPED_TRACE(name);
      Forget();
      const int before = boxes_;
      NewClickUnpumped(Get(id)->GetRect().CenterPoint());
      AnswerBox(act);
      Pump();
      EXPECT_EQ(boxes_, before + 1);
      EXPECT_EQ(RowCount(), 2);
      EXPECT_TRUE(commands_.empty());
      EXPECT_EQ(ListText(3), "Disable");
    }

  // Reset button 3: its row goes, the default goes to the mouse.
  Forget();
  NewClickUnpumped(Get(P::kReset)->GetRect().CenterPoint());
  AnswerBox([](HWND) { Headless::KeyPress(kScanEnter); });
  Pump();
  KeyAssignment row;
  EXPECT_FALSE(Row(3, row));
  EXPECT_TRUE(Row(2, row));
  EXPECT_EQ(ListText(3), "Back");
  EXPECT_EQ(Checked(), std::vector<int>{P::kMouse});
  EXPECT_EQ(Slot(3), (Bytes{0x10, 0x08, 0x00}));
  EXPECT_EQ(Slot(2), (Bytes{0x60, 0x00, 0x00}));

  // Restore all: no rows, the default map on the wire.
  Forget();
  NewClickUnpumped(Get(P::kRestoreAll)->GetRect().CenterPoint());
  AnswerBox([](HWND box) { ClickBox(box, CPoint(145, 198)); });
  Pump();
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(ListText(2), "Middle click");
  EXPECT_EQ(page_->SelectedKey(), 0);
  const auto maps = Frames(0x09);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(Bytes(maps[0].begin() + 5, maps[0].begin() + 32),
            (Bytes{0x10, 1, 0, 0x10, 2, 0, 0x10, 4, 0, 0x10, 8, 0, 0x10, 0x10, 0, 0x40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ButtonPageTest, AQuestionActsOnlyWhileItsProfileHolds) {
  ChooseButton(2);
  ClickControl(P::kDisable);
  const int first = Profile();
  std::vector<ProfileRecord> profiles;
  ASSERT_GT(rig_.db.ListProfiles(profiles), 1);
  const int other = profiles[1].profile == first ? profiles[0].profile : profiles[1].profile;
  Forget();
  NewClickUnpumped(Get(P::kReset)->GetRect().CenterPoint());
  // The profile changes (and the page refreshes) while the box is up; then it is confirmed.
  AnswerBox([this, other](HWND) {
    rig_.session->SetCurrentProfile(other);
    page_->Refresh();
    Headless::KeyPress(kScanEnter);
  });
  Pump();
  KeyAssignment row;
  EXPECT_TRUE(rig_.db.GetKeyAssignment(first, 2, row).ok()) << "the first profile's row stays";
  EXPECT_TRUE(commands_.empty());
}

TEST_F(ButtonPageTest, RefreshShowsTheProfileAndTheModelInUse) {
  ChooseButton(2);
  ClickControl(P::kDisable);
  std::vector<ProfileRecord> profiles;
  ASSERT_GT(rig_.db.ListProfiles(profiles), 1);
  const int first = Profile();
  const int other = profiles[1].profile == first ? profiles[0].profile : profiles[1].profile;
  KeyAssignment volume;
  volume.profile = other;
  volume.key_code = 3;
  volume.macro_type = 3;
  volume.macro_value = 6;
  volume.macro_desc = "Volume up";
  ASSERT_NE(rig_.db.SaveKeyAssignment(volume), 0);
  rig_.session->SetCurrentProfile(other);
  page_->Refresh();
  EXPECT_EQ(ListText(2), "Middle click");
  EXPECT_EQ(ListText(3), "Volume up");
  EXPECT_EQ(LabelText(3), "Volume up");
  EXPECT_EQ(page_->SelectedKey(), 0);
  EXPECT_EQ(Checked(), std::vector<int>{P::kMouse});

  // The Kestrel has five buttons and no DPI button: nothing of the Vela's list stays.
  page_->ApplyDescription(Description("kestrel"));
  page_->Refresh();
  auto* list = Get<MouseKeyCtrl>(P::kList);
  auto* callouts = Get<MouseCtrl>(P::kPicture);
  EXPECT_EQ(list->GetItemCount(), 5);
  EXPECT_EQ(callouts->GetItemCount(), 5);
  EXPECT_EQ(list->GetItemKeyName(4), "Forward button");
  EXPECT_EQ(list->GetRect().Height(), 5 * 40);
  // A description without buttons leaves none.
  MainWindowDescription none = Description("kestrel");
  none.buttons.reset();
  page_->ApplyDescription(none);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(callouts->GetItemCount(), 0);
  EXPECT_EQ(page_->SelectedKey(), -1);
}

TEST_F(ButtonPageTest, TheListShowsWhatTheStoreHolds) {
  // A failed send: the row is stored and shown, the failure reported.
  ChooseButton(3);
  emu::Faults faults;
  faults.fail_writes = 1;
  rig_.emu->SetFaults(unit_, faults);
  ClickControl(P::kDisable);
  KeyAssignment row;
  EXPECT_TRUE(Row(3, row));
  EXPECT_EQ(ListText(3), "Disable");
  EXPECT_EQ(rig_.hooks.Count("failure 0"), 1);
  // A failed write (the database refuses every insert): the old row stays and is what the
  // list, the label and the mouse show, not the function that was chosen.
  rig_.emu->SetFaults(unit_, emu::Faults{});
  ASSERT_EQ(rig_.db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            0);
  WaitOut();
  Forget();
  Choose(P::kMedia, 0);
  ASSERT_TRUE(Row(3, row));
  EXPECT_EQ(row.macro_type, 9);
  EXPECT_EQ(ListText(3), "Disable");
  EXPECT_EQ(LabelText(3), "Disable");
  EXPECT_EQ(Checked(), std::vector<int>{P::kDisable});
  EXPECT_EQ(Slot(3), (Bytes{0x60, 0x00, 0x00}));
}

TEST_F(ButtonPageTest, MacroSelectorFollowsTheMacroPage) {
  const int a = Macro("Alpha", 1);
  const int b = Macro("Custom 2", 1);
  page_->Refresh();
  auto* combo = Get<MComboBox2>(P::kMacro);
  ASSERT_EQ(combo->GetItemCount(), 2);
  EXPECT_EQ(combo->GetItemData(0), a);
  EXPECT_EQ(combo->GetItemText(1), "Custom 2");
  ChooseButton(4);
  Choose(P::kMacro, 1);
  EXPECT_EQ(combo->GetCurSel(), 1);
  // The macro page deletes the other macro: the list shifts, the selector still shows b.
  ASSERT_TRUE(rig_.db.DeleteMacro(a).ok());
  page_->OnMacroRemoved(a);
  ASSERT_EQ(combo->GetItemCount(), 1);
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(combo->GetItemData(0), b);
  EXPECT_EQ(Checked(), std::vector<int>{P::kMacro});
  // The bound macro goes: the button shows its stored name and the selector no item.
  ASSERT_TRUE(rig_.db.DeleteMacro(b).ok());
  page_->OnMacroRemoved(b);
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(ListText(4), "Custom 2");
}

TEST_F(ButtonPageTest, TextsFollowTheLanguage) {
  ChooseButton(2);
  ClickControl(P::kDisable);
  SetCurrentLanguageId(2052);
  page_->ApplyTexts();
  EXPECT_EQ(ListText(2), GetLanguageText(139));
  EXPECT_EQ(ListText(1), GetLanguageText(107));
  EXPECT_EQ(Get<MouseKeyCtrl>(P::kList)->GetItemKeyName(1), GetLanguageText(191));
  EXPECT_EQ(Get<MComboBox2>(P::kMouse)->GetItemText(0), GetLanguageText(106));
  EXPECT_NE(GetLanguageText(139), "Disable");
  SetCurrentLanguageId(1033);
}

TEST_F(ButtonPageTest, CalloutsShareThePictureOriginAndPointAtTheMouse) {
  for (const char* model : {"vela", "kestrel"}) {
    SCOPED_TRACE(model);
    const MainWindowDescription d = Description(model);
    ASSERT_TRUE(d.mouse_image && d.buttons);
    const std::string path = PaintManager::SkinPath("device/" + *d.mouse_image);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    page_->ApplyDescription(d);
    page_->Layout(pages_, 1.0);
    auto* callouts = Get<MouseCtrl>(P::kPicture);
    const CRect picture = MousePictureRect(pages_, CSize(w, h));
    const CPoint origin(callouts->GetRect().left + callouts->GetOrigin().x, callouts->GetRect().top + callouts->GetOrigin().y);
    EXPECT_EQ(origin, picture.TopLeft());
    const CRect area(0, 0, callouts->GetRect().Width(), callouts->GetRect().Height());
    for (size_t i = 0; i < d.buttons->size(); ++i) {
      const ButtonEntry& b = (*d.buttons)[i];
      SCOPED_TRACE(b.key_value);
      // The circle's centre sits on the shell: an opaque pixel of the picture.
      const int x = b.direction == 1 ? b.line.x1 - 2 : b.line.x2 + 2, y = b.line.y;
      ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h);
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) +
                                                          y * cairo_image_surface_get_stride(png));
      EXPECT_EQ(row[x] >> 24, 255u) << "at " << x << "," << y;
      const CRect label = callouts->GetItemLabel(static_cast<int>(i));
      EXPECT_TRUE(area.PtInRect(label.TopLeft()) && area.PtInRect(CPoint(label.right - 1, label.bottom - 1)));
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(RectsMeet(label, callouts->GetItemLabel(static_cast<int>(j))));
    }
    cairo_surface_destroy(png);
  }
}

}  // namespace
}  // namespace tavrick::ui
