// The slider dragged on the UI thread while the worker, on its own thread, takes the mouse's
// own level changes and posts them: no data race (TSan in CI), and at the end the page shows
// exactly what the store holds.
#include <atomic>
#include <chrono>
#include <thread>

#include "PageRig.h"
#include "widgets/controls/DPIControl.h"
#include "widgets/controls/DPISlider.h"

namespace pagetest {
namespace {

using Page = tavrick::ui::DpiPerformancePage;

class DpiPageThreadsTest : public PageTest {};

TEST_F(DpiPageThreadsTest, SliderDragWhileTheMouseChangesLevel) {
  Start(tavrick::emu::VelaWired(), "vela", tavrick::test::kVelaType, {}, /*virtualClock=*/false);
  // The main window's part: each DPI hook of the worker becomes a task on the UI thread.
  std::atomic<int> posted{0};
  std::atomic<int> handled{0};
  Page* target = page.get();
  rig->hooks.onCall = [&posted, &handled, target](const std::string& call) {
    if (call.rfind("count ", 0) == 0 || call.rfind("level ", 0) == 0) {
      ++posted;
      Native::PostTask([target, &handled] {
        target->OnMouseDpiChanged();
        ++handled;
      });
    }
  };
  rig->worker->SetPresence(true);
  ASSERT_TRUE(rig->worker->Start());

  std::atomic<bool> stop{false};
  std::thread mouse([&] {
    // Level 1 .. 4 of 4, then of 3, round and round: 0xC2 reports from the mouse.
    // A bounded number of changes, at most a few ahead of the UI thread: a mouse that never
    // stops, faster than a sanitizer build's UI thread, would keep every pump of the drag busy
    // for ever.
    for (int n = 0; n < 100 && !stop.load(); ++n) {
      while (!stop.load() && posted.load() - handled.load() > 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int count = n % 16 < 8 ? 4 : 3;
      rig->emu->SendDpiChange(unit, static_cast<uint8_t>((n % count) << 4 | count));
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });

  auto* slider = As<DPISlider>(Page::kSlider);
  const CRect track = slider->GetWindowPosRect();
  const int y = slider->GetThumbRect().CenterPoint().y;
  for (int round = 0; round < 6; ++round) {
    const CPoint start = slider->GetThumbRect().CenterPoint();
    MoveTo(start);
    Headless::MouseDown(Headless::Button::Left, start);
    Pump();
    for (int x = track.left + 100; x < track.left + 800; x += 35) MoveTo(CPoint(round % 2 ? track.right - x + track.left : x, y));
    Headless::MouseUp(Headless::Button::Left, CPoint(track.left + 400, y));
    Pump();
  }
  stop = true;
  mouse.join();
  // Let the worker take what the mouse sent, then stop it and run what it posted.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until && rig->worker->QueuedCount() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  rig->worker->Stop();
  rig->hooks.onCall = nullptr;
  Pump();

  EXPECT_GT(posted.load(), 0);
  auto* levels = As<DPIControl>(Page::kLevels);
  const int count = std::stoi(rig->Get("dpi_count"));
  EXPECT_EQ(levels->GetItemCount(), count);
  EXPECT_EQ(levels->GetSelectItem(), std::stoi(rig->Get("dpi_index")));
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(levels->GetDPIValue(i), std::stoi(rig->Get(("dpi_group" + std::to_string(i) + "_value").c_str()))) << i;
}

}  // namespace
}  // namespace pagetest
