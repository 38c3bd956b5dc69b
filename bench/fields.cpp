// Costs of the edit field, the combo list and the device cards on the headless window layer:
// a key typed into a full 120-character field and the repaint it asks for (into the window's
// surface; presenting is measured by bench_gui_frame), opening a 20-item
// combo list, repainting three device cards, and one caret blink. The 15 ms pause after each
// paint is switched off: it throttles animation on purpose and is no cost of ours.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Text.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MEdit.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/PaintManager.h"

namespace {

using namespace DUI;

struct Scene {
  explicit Scene(int w = 1000, int h = 600) {
    Native::Initialize(Native::Backend::Headless);
    dialog.Create(nullptr, "Bench", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, w, h));
    dialog.GetPaintManager().SetPaintPause(0);
    Native::SetFocus(dialog.GetSafeHwnd());
  }
  ~Scene() {
    dialog.DestroyWindow();
    Native::Shutdown();
  }
  template <class T, class... A>
  T* Add(A&&... args) {
    T* c = new T(&dialog, std::forward<A>(args)...);
    dialog.GetPaintManager().AddControl(c);
    c->InitControl(&dialog.GetPaintManager());
    return c;
  }
  void Pump() {
    MSG msg;
    while (Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) Native::DispatchMessage(&msg);
  }
  // The repaint the last message asked for, into the window's surface; presenting the pixels
  // is the platform's part (bench_gui_frame measures it).
  void Repaint() {
    CRect update;
    if (Native::GetUpdateRect(dialog.GetSafeHwnd(), &update)) {
      dialog.GetPaintManager().Render(update);
      Native::ValidateRect(dialog.GetSafeHwnd(), nullptr);
    }
  }
  MDialog dialog;
};

// One typed character (alternately a letter and Backspace, so the field stays at 119-120
// characters), routed as the window delivers it, and the paint that follows.
void BM_KeyInto120CharacterField(benchmark::State& state) {
  Scene s;
  auto* edit = s.Add<MEdit>(1u, CRect(20, 20, 420, 56), "", 1, 1);
  edit->SetImage("img_edit.png", 4);
  edit->SetEditText(std::string(119, 'a'));
  edit->ShowEdit();
  Native::SendMessage(s.dialog.GetSafeHwnd(), WM_KEYDOWN, VK_END, 1);
  s.Pump();
  bool type = true;
  for (auto _ : state) {
    if (type)
      Native::SendMessage(s.dialog.GetSafeHwnd(), WM_CHAR, 'x', 1);
    else
      Native::SendMessage(s.dialog.GetSafeHwnd(), WM_KEYDOWN, VK_BACK, 1);
    type = !type;
    s.Repaint();
  }
  if (base::Utf16Length(edit->GetTitle()) < 119) state.SkipWithError("the field lost text");
}
BENCHMARK(BM_KeyInto120CharacterField)->Unit(benchmark::kMicrosecond);

// Opening the kept pop-up with 20 items (refill, place, show and paint it), then hiding it.
void BM_OpenTwentyItemList(benchmark::State& state) {
  Scene s;
  auto* combo = s.Add<MComboBox>(1u, CRect(20, 20, 220, 52), "", 1, 1);
  combo->SetImage("img_combobox.png", 4);
  for (int i = 0; i < 20; ++i) combo->AddItem("Choice " + std::to_string(i), i);
  combo->SetCurSel(3);
  combo->ShowDropList();
  s.Pump();
  combo->HideDropList();
  for (auto _ : state) {
    combo->ShowDropList();
    combo->GetPopup()->GetPaintManager().SetPaintPause(0);
    s.Pump();
    combo->HideDropList();
  }
}
BENCHMARK(BM_OpenTwentyItemList)->Unit(benchmark::kMicrosecond);

// Three cards with pictures, batteries and texts, every cache dirty.
void BM_ThreeCardsRepaint(benchmark::State& state) {
  Scene s;
  auto* list = s.Add<CDeviceList>(57u, CRect(0, 0, 1000, 600), 1);
  list->SetBatteryBkg("icon/icon_battery_bkg.png");
  list->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
  list->SetDevModeImage("device_mode.png");
  const char* pictures[] = {"device/vela.png", "device/kestrel.png", "device/vela.png"};
  for (int i = 0; i < 3; ++i) {
    list->AddDevice("Mouse " + std::to_string(i), i + 1, pictures[i]);
    list->SetDeviceState(i + 1, i % 2, 1);
    list->SetDeviceBattery(i + 1, i == 1, 30 + 30 * i);
  }
  PaintManager& pm = s.dialog.GetPaintManager();
  pm.Render(CRect(0, 0, 1000, 600));
  for (auto _ : state) {
    list->SetUpdate(0, Color(0));
    pm.Render(CRect(0, 0, 1000, 600));
  }
}
BENCHMARK(BM_ThreeCardsRepaint)->Unit(benchmark::kMillisecond);

// One caret blink in an open field: the caret timer and the paint of the caret's rectangle.
void BM_CaretBlink(benchmark::State& state) {
  Scene s;
  auto* edit = s.Add<MEdit>(1u, CRect(20, 20, 420, 56), "", 1, 1);
  edit->SetImage("img_edit.png", 4);
  edit->SetEditText("Tavrick caret");
  edit->ShowEdit();
  s.Pump();
  for (auto _ : state) {
    Native::SendMessage(s.dialog.GetSafeHwnd(), WM_TIMER, TIMER_CARET, 0);
    s.Repaint();
  }
}
BENCHMARK(BM_CaretBlink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
