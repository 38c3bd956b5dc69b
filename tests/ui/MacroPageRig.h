/*
 * SetUp builds the button page first, in hidden containers 50 and 51 with the Vela's description,
 * then the macro page in visible container 53 with the database. It then wires the macro page's
 * callbacks: each queued command is recorded and its worker handler runs at once, each macro
 * change reaches the button page, and frame locks are kept in a flag. The helpers read each side
 * back: the event list against the stored records, the macro list, and the button page's macro
 * selector. They also catch message box text through a task posted before the click that opens the
 * box.
 */
#pragma once
// The macro page on a headless window over a real settings database and the emulated Vela,
// beside the button page (whose macro selector follows the macro list through the window's
// hook): the fixture the macro page tests share. Clicks and keys go in through the window
// layer on a virtual clock.
#include <gtest/gtest.h>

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
#include "store/Records.h"
#include "tests/support/Screenshot.h"
#include "tests/support/device/SessionRig.h"
#include "tests/ui/PageWindow.h"
#include "ui/ButtonPage.h"
#include "ui/MacroPage.h"
#include "ui/MainLayout.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/CRecordList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MText.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui::macro_rig {

using namespace DUI;
using M = MacroPage;
using Bytes = std::vector<uint8_t>;

// SDL scancodes.
constexpr int kScanA = 4, kScanB = 5, kScanEnter = 40, kScanEsc = 41, kScanTab = 43, kScanSpace = 44;
// Prefixes of a key row's text, one for a press and one for a release, which KeyRow joins to the
// key name.
constexpr const char* kDown = "\xE2\x86\x93  ";
constexpr const char* kUp = "\xE2\x86\x91  ";

using test_pages::PageWindow;

// One event row as the list shows it and as the store keeps it, so ListRows and StoredRows compare
// directly with ==.
struct Row {
  std::string text;
  int type, value;
  bool operator==(const Row&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Row& r) { return os << "{" << r.text << ", " << r.type << ", " << r.value << "}"; }
// A pause row: Pause(50) gives {"50 ms", 1, 50}.
inline Row Pause(int ms) { return {std::to_string(ms) + " ms", 1, ms}; }
// Type 2 for a press and 3 for a release; the value is the key's code.
inline Row KeyRow(bool down, const std::string& name, int vk) { return {(down ? kDown : kUp) + name, down ? 2 : 3, vk}; }

class MacroPageTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(window_.Open());
    SetCurrentLanguageId(1033);
    unit_ = rig_.Plug(emu::VelaWired());
    ASSERT_TRUE(rig_.session->ReadMouseSettings(ReadMode::Full));
    const CRect pages = window_.Pages();
    auto container = [&](unsigned id, bool visible) { return window_.Container(id, visible); };
    PageContext keys;
    keys.dialog = &window_.Host();
    // The button page gets hidden containers, no database and no macro callback, and its queued
    // commands are dropped.
    keys.containers = {container(50, false), container(51, false)};
    keys.session = rig_.session.get();
    keys.text = [](int n) { return GetLanguageText(n); };
    keys.queue_command = [](int) {};
    buttons_ = std::make_unique<ButtonPage>();
    buttons_->Build(keys);
    buttons_->Layout(pages, 1.0);
    MainWindowDescription d;
    // A failed read of the Vela's description from the program folder stops SetUp here.
    ASSERT_TRUE(ReadMainWindowDescription(base::ProgramFolder() + "device/vela.xml", &d));
    buttons_->ApplyDescription(d);

    PageContext context;
    context.dialog = &window_.Host();
    context.containers = {container(53, true)};
    context.session = rig_.session.get();
    context.database = &rig_.db;
    context.text = [](int n) { return GetLanguageText(n); };
    // Records each code in order, then runs the worker's handler for it synchronously, so the
    // frames are written by the time the page's call returns.
    context.queue_command = [this](int code) {
      commands_.push_back(code);
      if (auto handler = rig_.worker->GetHandler(code)) handler();
    };
    // Keeps the button page's macro selector in step with each change this page reports.
    context.macros_changed = [this](MacroChange change, int id) { buttons_->OnMacrosChanged(change, id); };
    context.lock_frame = [this](bool lock) { frame_locked_ = lock; };
    page_ = std::make_unique<MacroPage>();
    page_->Build(context);
    // The macro page comes first, so a control message it takes is never offered to the button
    // page.
    window_.Host().pages = {page_.get(), buttons_.get()};
    page_->Layout(pages, 1.0);
    page_->Refresh();
    buttons_->Refresh();
    // Dispatches what Refresh and the layout posted before a test starts.
    Pump();
  }
  void TearDown() override {
    // The pages go before the window, whose containers hold their controls.
    page_.reset();
    buttons_.reset();
    window_.Close();
  }

  void Pump() { window_.Pump(); }
  void ClickScreen(CPoint pt, bool pump = true) { window_.Click(pt, pump); }
  template <class T = MControl>
  T* Get(int id) {
    // Looks only in the macro page's container 53; nullptr when the container is missing, the id
    // is absent or the control is not a T.
    MControl* container = window_.Paint().GetControl(53);
    return container ? dynamic_cast<T*>(container->GetControl(static_cast<unsigned>(id))) : nullptr;
  }
  void ClickControl(int id, bool pump = true) {
    MControl* c = Get(id);
    ASSERT_NE(c, nullptr) << id;
    // A click on a hidden or disabled control would land on whatever lies beneath it; the ASSERT
    // ends this helper on failure.
    ASSERT_TRUE(c->IsVisible() && c->IsEnabled()) << id;
    ClickScreen(c->GetRect().CenterPoint(), pump);
  }
  void ClickRow(int id, int row) {
    auto* list = Get<RowList>(id);
    const CRect r = list->RowRect(row);
    // 30 pixels in from the list's left edge, at the row's vertical middle.
    ClickScreen(CPoint(list->GetRect().left + 30, (r.top + r.bottom) / 2));
  }
  void Key(int scancode) {
    Headless::KeyPress(scancode);
    Pump();
  }
  // Runs fn in the modal loop of the window with that title, once it is open.
  void WhenOpen(const char* title, std::function<void(HWND)> fn, int turns = 50) {
    Native::PostTask([this, title, fn, turns] {
      HWND w = Native::FindWindow("MWindow", title);
      if (!w) {
        // Each retry is a fresh posted task, so it runs on a later pass of whichever loop is
        // pumping; after the last turn fn is never called.
        if (turns > 0) WhenOpen(title, fn, turns - 1);
        return;
      }
      fn(w);
    });
  }
  // Closes the next message box and keeps its text.
  void AnswerBox() {
    WhenOpen("MessageBox", [this](HWND box) {
      auto* dialog = reinterpret_cast<MDialog*>(Native::GetWindowLongPtr(box, GWLP_USERDATA));
      // box_text_ changes only when control 32 is an MText; Esc then closes the box either way.
      if (auto* text = dynamic_cast<MText*>(dialog->GetPaintManager().GetControl(32))) box_text_ = text->GetTitle();
      Headless::KeyPress(kScanEsc);
    });
  }
  std::vector<Row> ListRows() {
    std::vector<Row> out;
    for (const RecordItem& r : Get<CRecordList>(M::kEvents)->GetRecordItems()) out.push_back({r.text, r.type, r.value});
    return out;
  }
  // The macro's records in the order the database lists them, shaped like ListRows so the two can
  // be compared.
  std::vector<Row> StoredRows(int macro) {
    std::vector<MacroRecord> records;
    rig_.db.ListMacroRecords(macro, records);
    std::vector<Row> out;
    for (const MacroRecord& r : records) out.push_back({r.desc, r.type, r.value});
    return out;
  }
  MacroInfo Stored(int macro) {
    MacroInfo info;
    // A failed read is recorded, but the test goes on with a default MacroInfo.
    EXPECT_TRUE(rig_.db.GetMacro(macro, info).ok());
    return info;
  }
  int MakeMacro(const std::string& name, const std::vector<MacroEventRow>& rows) {
    const int id = rig_.db.CreateMacro(name);
    // EXPECT records a failure, and the id is returned anyway.
    EXPECT_GT(id, 0);
    EXPECT_TRUE(rig_.db.ReplaceMacroRecords(id, rows).ok());
    return id;
  }
  std::vector<std::string> SelectorItems() {
    std::vector<std::string> out;
    MControl* c50 = window_.Paint().GetControl(50);
    // The button page's macro selector in container 50, which follows this page through
    // macros_changed.
    auto* selector = dynamic_cast<MComboBox2*>(c50->GetControl(ButtonPage::kMacro));
    for (int i = 0; i < selector->GetItemCount(); ++i) out.push_back(selector->GetItemText(i));
    return out;
  }
  std::vector<std::string> MacroNames() {
    std::vector<std::string> out;
    auto* list = Get<MacroList>(M::kMacroList);
    for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i));
    return out;
  }
  void TypeInto(int field, const std::string& text, bool commit = true) {
    ClickControl(field);
    auto* edit = Get<MEdit>(field);
    ASSERT_TRUE(edit->IsEditFocused()) << field;
    // Selecting everything first makes the typed text replace the field's contents instead of
    // adding to them.
    edit->GetEditor().SelectAll();
    Headless::Text(text);
    Pump();
    // Without commit the text stays in the edit, so a test can check the state before Enter.
    if (commit) Key(kScanEnter);
  }
  void Screenshot(const std::string& name) {
    // Invalidating first makes the pump repaint, so the picture shows the current state.
    window_.Paint().Invalidate();
    Pump();
    test::WriteScreenshot(window_.Host().GetSafeHwnd(), name);
  }

  test::SessionRig rig_;
  int unit_ = 0;
  PageWindow window_;
  std::unique_ptr<ButtonPage> buttons_;
  std::unique_ptr<MacroPage> page_;
  // The codes in the order the macro page queued them.
  std::vector<int> commands_;
  // The last value the page passed to lock_frame.
  bool frame_locked_ = false;
  std::string box_text_;
};

}  // namespace tavrick::ui::macro_rig
