// The macro page on the headless window layer over a real database and the emulated Vela.
//
// RecordedKeyToDrawnRow: while a recording runs, one injected key press (down and up): the
// raw records decoded, the rows added, the list painted and presented, the events stored
// (the stop's save is outside the loop); a fresh recording every 50 keys keeps under the
// 60-event stop.
// ShowMacro200Rows: a click on another macro of 200 rows until its events are drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/device/SessionRig.h"
#include "ui/MacroPage.h"
#include "ui/MainLayout.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace {

using namespace DUI;
using tavrick::ui::MacroPage;

// A dialog that hands control notifications, WM_INPUT and key messages to one page, standing in
// for the main window; with page null it behaves as a plain MDialog, except that control
// notifications are dropped.
class PageHost : public MDialog {
 public:
  tavrick::ui::Page* page = nullptr;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    if (page) page->OnControl(static_cast<int>(id), static_cast<int>(code), wParam, lParam);
    return 0;
  }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The page sees the raw keyboard input first, and the message still goes on to MDialog's own
    // handling.
    if (msg == WM_INPUT && page) page->OnRawKeyboard(lParam);
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }
  int PreTranslateMessage(MSG* msg) override {
    // Returning 1 tells Pump that the page consumed the message, so it is neither translated nor
    // dispatched.
    if (page && page->TakeKeyMessage(*msg)) return 1;
    return MDialog::PreTranslateMessage(msg);
  }
};

// At most 10000 messages per call, so a handler that keeps posting cannot hold the loop forever;
// each message goes through the host's PreTranslateMessage first.
void Pump(MDialog& host) {
  MSG msg;
  for (int n = 0; n < 10000 && Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (!host.PreTranslateMessage(&msg)) {
      Native::TranslateMessage(&msg);
      Native::DispatchMessage(&msg);
    }
  }
}

struct Rig {
  // Builds the macro page alone in a host the size of the main window, placed in the pages rect
  // that ComputeMainLayout gives, over the session's database and the emulated Vela; queue_command
  // does nothing, so the page's commands reach no worker.
  Rig() : session(false) {
    Native::Initialize(Native::Backend::Headless);
    Headless::SetFrameHistory(0);
    tavrick::SetCurrentLanguageId(1033);
    session.Plug(tavrick::emu::VelaWired());
    host = std::make_unique<PageHost>();
    const CRect window(0, 0, tavrick::ui::kMainWidth, tavrick::ui::kMainHeight);
    host->Create(nullptr, "Tavrick", WS_POPUP | WS_VISIBLE, 0, window);
    host->GetPaintManager().SetPaintPause(0);
    // Focus is on the host, so the injected key presses reach its window.
    Native::SetFocus(host->GetSafeHwnd());
    const CRect pages = tavrick::ui::ComputeMainLayout({window, {}, {}}).pages;
    auto* c = new MTabLayout(host.get(), 53, pages, 1);
    host->GetPaintManager().AddControl(c);
    c->InitControl(&host->GetPaintManager());
    container = c;
    tavrick::ui::PageContext context;
    context.dialog = host.get();
    context.containers = {c};
    context.session = session.session.get();
    context.database = &session.db;
    context.text = [](int n) { return tavrick::GetLanguageText(n); };
    context.queue_command = [](int) {};
    page = std::make_unique<MacroPage>();
    page->Build(context);
    host->page = page.get();
    page->Layout(pages, 1.0);
  }
  // The page goes before its host, and the backend shuts down after both.
  ~Rig() {
    page.reset();
    host.reset();
    Native::Shutdown();
  }
  // Finds the control by id in the container and clicks its centre, pumping after the move, the
  // press and the release; an unknown id aborts the run.
  void Click(int id) {
    MControl* control = container->GetControl(static_cast<unsigned>(id));
    if (!control) std::abort();
    const CPoint pt = control->GetRect().CenterPoint();
    Headless::AdvanceClock(600);
    Headless::MouseMove(pt);
    Pump(*host);
    Headless::MouseDown(Headless::Button::Left, pt);
    Pump(*host);
    Headless::MouseUp(Headless::Button::Left, pt);
    Pump(*host);
  }

  tavrick::test::SessionRig session;
  std::unique_ptr<PageHost> host;
  std::unique_ptr<MacroPage> page;
  MControl* container = nullptr;
};

void BM_RecordedKeyToDrawnRow(benchmark::State& state) {
  Rig rig;
  if (rig.session.db.CreateMacro("Bench") <= 0) std::abort();
  rig.page->Refresh();
  rig.Click(MacroPage::kDelayNone);
  int keys = 0;
  for (auto _ : state) {
    // Every 25 key presses, each one a down and an up, timing pauses while any running recording
    // is stopped, the events are deleted and a new recording is started; failing to start aborts.
    if (keys % 25 == 0) {
      state.PauseTiming();
      if (rig.page->Recording()) rig.Click(MacroPage::kRecord);
      rig.Click(MacroPage::kDeleteAll);
      rig.Click(MacroPage::kRecord);
      if (!rig.page->Recording()) std::abort();
      state.ResumeTiming();
    }
    Headless::KeyPress(4);  // A
    Pump(*rig.host);
    ++keys;
  }
  // Counts every present of the host window over the whole run, which shows that the key presses
  // led to drawing.
  state.counters["frames"] = Headless::FrameCount(rig.host->GetSafeHwnd());
}
BENCHMARK(BM_RecordedKeyToDrawnRow)->Unit(benchmark::kMicrosecond);

// Two macros of 200 events each; the loop clicks list rows 1 and 0 in turn (row 1 first), so every
// click selects the other macro and its events are loaded and drawn.
void BM_ShowMacro200Rows(benchmark::State& state) {
  Rig rig;
  std::vector<tavrick::MacroEventRow> rows;
  for (int i = 0; i < 200; ++i) rows.push_back({"10 ms", 1, 10, i});
  for (const char* name : {"One", "Two"}) {
    const int id = rig.session.db.CreateMacro(name);
    // A failed create or write aborts, so the timed clicks always find 200 events in each macro.
    if (id <= 0 || !rig.session.db.ReplaceMacroRecords(id, rows).ok()) std::abort();
  }
  rig.page->Refresh();
  auto* list = dynamic_cast<MacroList*>(rig.container->GetControl(MacroPage::kMacroList));
  int row = 0;
  for (auto _ : state) {
    row = 1 - row;
    const CRect r = list->RowRect(row);
    // The point is 30 px in from the list's left edge at the row's vertical centre; the clock
    // moves 600 ms before each click.
    const CPoint pt(list->GetRect().left + 30, (r.top + r.bottom) / 2);
    Headless::AdvanceClock(600);
    Headless::MouseMove(pt);
    Headless::Click(Headless::Button::Left, pt);
    Pump(*rig.host);
  }
}
BENCHMARK(BM_ShowMacro200Rows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
