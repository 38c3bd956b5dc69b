// Windows, messages, modal loops and destruction on the headless backend.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "GuiFixture.h"

namespace guitest {
namespace {

TEST_F(GuiTest, CreationAndDestructionSendMessagesInOrder) {
  // The rectangle is in screen coordinates: 1300 by 788 placed at (100,50).
  HWND main = Make("Main", CRect(100, 50, 1400, 838));
  ASSERT_NE(main, nullptr);
  // Only these eight messages are picked from the log, and they must come in exactly this
  // sequence: creation, sizing and moving, showing, activation, then focus.
  EXPECT_EQ(Messages(main, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE,
                            WM_SETFOCUS}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE,
                               WM_SETFOCUS}));
  auto size = Of(main, WM_SIZE);
  ASSERT_EQ(size.size(), 1u);
  // lParam packs width and height: 1400-100=1300 and 838-50=788, the same as the client rectangle
  // below, so no frame takes space.
  EXPECT_EQ(size[0].lParam, MAKELPARAM(1300, 788));
  EXPECT_EQ(Native::GetActiveWindow(), main);
  CRect r;
  ASSERT_TRUE(Native::GetClientRect(main, &r));
  EXPECT_EQ(r, CRect(0, 0, 1300, 788));
  CPoint pt(10, 20);
  // (10,20) plus the window origin (100,50) gives (110,70).
  Native::ClientToScreen(main, &pt);
  EXPECT_EQ(pt, CPoint(110, 70));

  HWND dlg = Make("Dialog", CRect(0, 0, 430, 230), main, WS_EX_TOOLWINDOW);
  // Cleared so the log below holds only messages sent during destruction.
  Log().clear();
  ASSERT_TRUE(Native::DestroyWindow(main));
  // Owned windows go first; WM_NCDESTROY is each window's last message.
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : Log())
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) order.push_back({l.hwnd, l.message});
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {dlg, WM_DESTROY}, {dlg, WM_NCDESTROY}, {main, WM_DESTROY}, {main, WM_NCDESTROY}}));
  EXPECT_FALSE(Native::IsWindow(main));
  EXPECT_FALSE(Native::IsWindow(dlg));
  // A handle that is gone refuses posts.
  EXPECT_FALSE(Native::PostMessage(main, WM_USER));
}

TEST_F(GuiTest, CreationFailsForUnknownClassOrRefusingProcedure) {
  EXPECT_EQ(Make("x", CRect(0, 0, 10, 10), nullptr, 0, nullptr, "NoSuchClass"), nullptr);
  // A procedure returning true has handled the message and *r is its result; -1 from WM_CREATE
  // makes creation fail and Make return null.
  HWND refused = Make("y", CRect(0, 0, 10, 10), nullptr, 0, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  });
  EXPECT_EQ(refused, nullptr);
  // An empty class name matches any class, so the refused window left nothing findable under its
  // title.
  EXPECT_EQ(Native::FindWindow("", "y"), nullptr);
}

TEST_F(GuiTest, FindWindowByClassAndTitle) {
  HWND a = Make("Menu Window", CRect(0, 0, 10, 10));
  HWND b = Make("AirBladder Window", CRect(0, 0, 10, 10), nullptr, 0, nullptr, "NoDbl");
  EXPECT_EQ(Native::FindWindow("MWindow", "Menu Window"), a);
  EXPECT_EQ(Native::FindWindow("", "AirBladder Window"), b);
  // When both are given both must match; an empty string matches anything.
  EXPECT_EQ(Native::FindWindow("MWindow", "AirBladder Window"), nullptr);
  EXPECT_EQ(Native::FindWindow("NoDbl", ""), b);
  Native::SetWindowText(a, "Renamed");
  EXPECT_EQ(Native::FindWindow("", "Menu Window"), nullptr);
  EXPECT_EQ(Native::GetWindowText(a), "Renamed");
  int count = 0;
  // The callback returns true to go on; the cap of 100 only stops a runaway walk, and the count of
  // 2 means a and b are the only windows enumerated.
  Native::EnumWindows([&](HWND) { return ++count < 100; });
  EXPECT_EQ(count, 2);
}

TEST_F(GuiTest, ShowCommandsTrackStateAndSizeTypes) {
  HWND w = Make("W", CRect(10, 10, 310, 210));
  Log().clear();
  Native::ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(Native::IsIconic(w));
  // Minimizing moves activation away from the window.
  EXPECT_NE(Native::GetActiveWindow(), w);
  Native::ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(Native::IsIconic(w));
  Native::ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(Native::IsZoomed(w));
  CRect r;
  Native::GetWindowRect(w, &r);
  EXPECT_EQ(r, Native::GetWorkArea());
  Native::ShowWindow(w, SW_SHOWNORMAL);
  Native::GetWindowRect(w, &r);
  // SW_SHOWNORMAL brings back the rectangle from before the minimize and maximize.
  EXPECT_EQ(r, CRect(10, 10, 310, 210));
  std::vector<WPARAM> types;
  for (const Logged& l : Of(w, WM_SIZE)) types.push_back(l.wParam);
  // One WM_SIZE per state change, its wParam naming the new state; both restores report
  // SIZE_RESTORED.
  EXPECT_EQ(types, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MAXIMIZED, SIZE_RESTORED}));
  // ShowWindow returns whether the window was visible before the call: true before hiding, false
  // before SW_SHOWNA, which still shows it.
  EXPECT_TRUE(Native::ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(Native::IsWindowVisible(w));
  EXPECT_FALSE(Native::ShowWindow(w, SW_SHOWNA));
  EXPECT_TRUE(Native::IsWindowVisible(w));
}

TEST_F(GuiTest, PostedMessagesKeepOrderAndTasksRunInLine) {
  HWND w = Make("W", CRect(0, 0, 50, 50));
  Log().clear();
  std::vector<int> seen;
  Hooks()[w] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m >= WM_USER) seen.push_back(static_cast<int>(wp));
    return false;
  };
  Native::PostMessage(w, WM_USER + 1, 1);
  // Tasks share one queue with posted messages, so 2 lands between 1 and 3.
  Native::PostTask([&] { seen.push_back(2); });
  Native::PostMessage(w, WM_USER + 1, 3);
  // Bound to a window that is destroyed before the loop runs, so 99 must never be seen.
  Native::PostTask([&] { seen.push_back(99); }, Make("Gone", CRect(0, 0, 5, 5)));
  Native::DestroyWindow(Native::FindWindow("", "Gone"));  // its task is dropped
  Native::PostQuitMessage(7);
  MSG msg;
  // The loop handles everything queued ahead of the quit and then returns its code, 7.
  int code = Native::RunMessageLoop();
  (void)msg;
  EXPECT_EQ(code, 7);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// An idle task waits for everything the loop has to do: posted work (and what that work posts),
// then the first paint of a shown window, but not for a paint its pacing holds back. A filtered fetch cannot tell idle; a task of a window
// that is gone is dropped; a post from another thread wakes a waiting loop.
TEST_F(GuiTest, IdleTasksRunAfterQueuedWorkAndPaints) {
  HWND w = Make("W", CRect(0, 0, 50, 50));
  HWND gone = Make("Gone", CRect(0, 0, 5, 5));
  // Flushes creation work, including the first paint, so the only paint counted below is the one
  // from the invalidation.
  Headless::Pump();
  Log().clear();
  std::vector<std::string> seen;
  Hooks()[w] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m >= WM_USER) seen.push_back("message " + std::to_string(wp));
    if (m == WM_PAINT) seen.push_back("paint");
    return false;
  };
  Native::PostIdleTask([&] { seen.push_back("idle"); }, w);
  Native::PostIdleTask([&] { seen.push_back("gone"); }, gone);
  // Destroying the window drops its idle task, so "gone" never appears.
  Native::DestroyWindow(gone);
  Native::InvalidateRect(w, nullptr, false);
  Native::PostMessage(w, WM_USER + 1, 1);
  // This task posts message 2 while it runs, so idle work must also wait for work that queued work
  // creates.
  Native::PostTask([&] { Native::PostMessage(w, WM_USER + 1, 2); });
  // The filtered fetch below takes only w's messages in WM_USER..WM_USER+1; message 2 does not
  // exist yet because its task has not run, so only message 1 comes out.
  MSG msg;
  while (Native::PeekMessage(&msg, w, WM_USER, WM_USER + 1, PM_REMOVE)) Native::DispatchMessage(&msg);
  EXPECT_EQ(seen, (std::vector<std::string>{"message 1"})) << "a filtered fetch released the idle task";
  Headless::Pump();
  // Both messages, then the pending paint, and only then the idle task.
  EXPECT_EQ(seen, (std::vector<std::string>{"message 1", "message 2", "paint", "idle"}));
  // A paint held back by its pacing (an animation's next frame) does not keep idle work back.
  seen.clear();
  // Hold values are milliseconds, as the held-paint test measures; 10000 outlasts the test, so
  // only the idle task lifting the hold lets the paint through.
  Native::HoldPaint(w, 10000);
  Native::InvalidateRect(w, nullptr, false);
  // Runs while the paint is held, then ends the hold so the paint follows within the same pump.
  Native::PostIdleTask([&] { seen.push_back("idle while held"); Native::HoldPaint(w, 0); }, w);
  Headless::Pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"idle while held", "paint"}));
  // A windowless idle task posted from another thread must wake the blocked loop and end it with
  // 4.
  std::thread t([] { Native::PostIdleTask([] { Native::PostQuitMessage(4); }); });
  EXPECT_EQ(Native::RunMessageLoop(), 4);
  t.join();
}

TEST_F(GuiTest, SendMessageFromAnotherThreadIsRefused) {
  HWND w = Make("W", CRect(0, 0, 50, 50));
  Log().clear();
  // Starts at 1 so a returned 0 is visible.
  LRESULT r = 1;
  // The call from another thread returns 0 and the window never receives WM_USER.
  std::thread t([&] { r = Native::SendMessage(w, WM_USER, 0, 0); });
  t.join();
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(Of(w, WM_USER).empty());
}

TEST(GuiThreads, PostsFromWorkersArriveInOrderAndWakeTheLoop) {
  // Without the fixture, this test sets up the headless backend, the window class, hooks and log
  // itself, and shuts down at the end.
  ASSERT_TRUE(Native::Initialize(Native::Backend::Headless));
  Native::RegisterClass("MWindow", 0, &LoggingProc);
  Hooks().clear();
  Log().clear();
  HWND w = Native::CreateWindowEx(0, "MWindow", "W", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  constexpr int kEach = 2000;
  std::vector<int> fromA, fromB;
  // lParam tells the two workers apart: 0 for a, 1 for b.
  Hooks()[w] = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
    if (m == WM_USER + 10) (lp == 0 ? fromA : fromB).push_back(static_cast<int>(wp));
    return false;
  };
  std::atomic<int> done{0};
  auto worker = [&](LPARAM which) {
    for (int i = 0; i < kEach; ++i) Native::PostMessage(w, WM_USER + 10, i, which);
    // Only the second worker to finish posts the quit task, after all 4000 messages from both are
    // queued, so none is left behind when the loop ends.
    if (++done == 2) Native::PostTask([] { Native::PostQuitMessage(3); });
  };
  std::thread a(worker, 0), b(worker, 1);
  // The loop blocks with nothing queued; only the workers' posts can wake it.
  int code = Native::RunMessageLoop();
  a.join();
  b.join();
  EXPECT_EQ(code, 3);
  ASSERT_EQ(fromA.size(), static_cast<size_t>(kEach));
  ASSERT_EQ(fromB.size(), static_cast<size_t>(kEach));
  // Each worker's messages keep their own order; how the two streams interleave is not checked.
  for (int i = 0; i < kEach; ++i) {
    ASSERT_EQ(fromA[i], i);
    ASSERT_EQ(fromB[i], i);
  }
  Native::Shutdown();
  // After Shutdown a post is refused.
  EXPECT_FALSE(Native::PostMessage(nullptr, WM_USER));
  // The hook captures local vectors, so it is removed before they go out of scope.
  Hooks().clear();
}

// The dialog's close-code protocol: 1090 asks the window to post WM_CLOSE with the code.
constexpr UINT kUserClose = WM_USER + 66;
// Turns kUserClose into a posted WM_CLOSE carrying the same wParam and lParam and reports it
// handled with 1; every other message gets default handling.
bool DialogHook(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  if (m == kUserClose) {
    Native::PostMessage(h, WM_CLOSE, w, l);
    *r = 1;
    return true;
  }
  return false;
}

// The modal result is the wParam of the WM_CLOSE that ended the dialog; a window-manager close or
// a plain destroy carries no code and gives 0.
TEST_F(GuiTest, ModalLoopResultsForEveryClosePath) {
  HWND main = Make("Main", CRect(0, 0, 1300, 788));
  struct Case {
    const char* name;
    std::function<void(HWND)> close;
    UINT expected;
  };
  const Case cases[] = {
      {"DoOK", [](HWND d) { Native::PostMessage(d, kUserClose, 1, 0); }, 1},
      {"DoCancel", [](HWND d) { Native::PostMessage(d, kUserClose, 2, 0); }, 2},
      {"DoYes", [](HWND d) { Native::PostMessage(d, kUserClose, 6, 0); }, 6},
      {"DoNo", [](HWND d) { Native::PostMessage(d, kUserClose, 7, 0); }, 7},
      {"posted close", [](HWND d) { Native::PostMessage(d, WM_CLOSE, 2, 0); }, 2},
      {"window manager close", [](HWND d) { Headless::RequestClose(d); }, 0},
      {"destroyed", [](HWND d) { Native::DestroyWindow(d); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND dlg = Make("Dlg", CRect(0, 0, 430, 230), main, 0, &DialogHook, "MWindow", WS_POPUP);
    bool ownerDisabledInside = false;
    // The task runs inside the modal loop, so it sees the owner while disabled and then closes the
    // dialog.
    Native::PostTask([&] {
      ownerDisabledInside = !Native::IsWindowEnabled(main);
      c.close(dlg);
    });
    UINT result = Native::RunModalLoop(dlg, SW_SHOWNORMAL);
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(ownerDisabledInside);
    // Whatever the close path, the loop re-enables the owner, gives it focus back and leaves the
    // dialog destroyed.
    EXPECT_TRUE(Native::IsWindowEnabled(main));
    EXPECT_EQ(Native::GetFocus(), main);
    EXPECT_FALSE(Native::IsWindow(dlg));
  }
  // A null dialog returns -1 at once, read as UINT.
  EXPECT_EQ(Native::RunModalLoop(nullptr, SW_SHOW), static_cast<UINT>(-1));
}

TEST_F(GuiTest, QuitEndsNestedModalLoopsAndIsPostedAgain) {
  HWND main = Make("Main", CRect(0, 0, 800, 600));
  HWND outer = Make("Outer", CRect(0, 0, 400, 300), main, 0, &DialogHook, "MWindow", WS_POPUP);
  HWND inner = Make("Inner", CRect(0, 0, 200, 100), main, 0, &DialogHook, "MWindow", WS_POPUP);
  UINT innerResult = 99, outerResult = 99;
  bool mainDisabledAfterInner = false;
  Native::PostTask([&] {
    // Two modal windows over the same owner: the first one ending must not enable it.
    Native::PostMessage(inner, kUserClose, 6, 0);
    // The close is already queued, so the inner loop ends at once with 6 while the outer one still
    // keeps main disabled.
    innerResult = Native::RunModalLoop(inner, SW_SHOW);
    mainDisabledAfterInner = !Native::IsWindowEnabled(main);
    // The quit ends the outer loop, which returns 0 and leaves the outer dialog alive; the quit is
    // posted again for the loop's caller.
    Native::PostQuitMessage(42);
  });
  outerResult = Native::RunModalLoop(outer, SW_SHOW);
  EXPECT_EQ(innerResult, 6u);
  EXPECT_TRUE(mainDisabledAfterInner);
  EXPECT_EQ(outerResult, 0u);  // ended by the quit message
  EXPECT_TRUE(Native::IsWindow(outer));
  EXPECT_TRUE(Native::IsWindowEnabled(main));
  MSG msg;
  // GetMessage returns false when it fetches the re-posted WM_QUIT, whose wParam keeps the 42.
  EXPECT_FALSE(Native::GetMessage(&msg));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(GuiTest, DisabledOwnerIgnoresInputAndCloseAndRaisesItsModal) {
  HWND main = Make("Main", CRect(0, 0, 800, 600));
  HWND dlg = Make("Dlg", CRect(500, 400, 700, 500), main);
  // Disables main as a modal dialog would, without running a loop.
  Native::BeginModalOver(main);
  Native::SetFocus(main);  // refused: disabled
  EXPECT_EQ(Native::GetFocus(), dlg);
  Native::SetFocus(nullptr);
  Log().clear();
  // (50,50) lies in main, far from the dialog at (500,400,700,500).
  Headless::Click(Headless::Button::Left, CPoint(50, 50));
  Headless::RequestClose(main);
  Headless::KeyPress(4);
  Headless::Pump();
  EXPECT_TRUE(Of(main, WM_LBUTTONDOWN).empty());
  EXPECT_TRUE(Of(main, WM_CLOSE).empty());
  // The close request was swallowed, so main still exists.
  EXPECT_TRUE(Native::IsWindow(main));
  EXPECT_EQ(Native::GetActiveWindow(), dlg);  // the press brought the modal dialog forward
  // (600,450) is inside the dialog's rectangle, which is on top.
  EXPECT_EQ(Native::WindowFromPoint(CPoint(600, 450)), dlg);
  Native::EndModalOver(main);
  EXPECT_TRUE(Native::IsWindowEnabled(main));
}

TEST_F(GuiTest, DestroyInsideOwnHandlerWaitsForTheHandler) {
  std::vector<std::string> trace;
  // The procedure destroys its own window while handling the press.
  HWND popup = Make("ComboWnd", CRect(0, 0, 100, 100), nullptr, 0, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_LBUTTONDOWN) {
      Native::DestroyWindow(h);
      trace.push_back(Native::IsWindow(h) ? "alive" : "gone");
      trace.push_back("handler end");
    }
    if (m == WM_NCDESTROY) trace.push_back("ncdestroy");
    return false;
  });
  Headless::Click(Headless::Button::Left, CPoint(10, 10));
  Headless::Pump();
  // The handle is invalid as soon as DestroyWindow returns, yet WM_NCDESTROY waits until the
  // handler has finished.
  EXPECT_EQ(trace, (std::vector<std::string>{"gone", "handler end", "ncdestroy"}));
  EXPECT_FALSE(Native::IsWindow(popup));
  // The release of the click is never delivered to the destroyed window.
  EXPECT_TRUE(Of(popup, WM_LBUTTONUP).empty());
}

TEST_F(GuiTest, PaintRequestsMergeIntoOneRectangle) {
  HWND w = Make("W", CRect(0, 0, 200, 100));
  Headless::Pump();  // the first paint
  Log().clear();
  CRect a(10, 10, 20, 20), b(50, 40, 60, 90);
  // Together they bound left 10, top 10, right 60, bottom 90.
  Native::InvalidateRect(w, &a, false);
  Native::InvalidateRect(w, &b, false);
  CRect seen;
  std::vector<CRect> rects;
  Hooks()[w] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    Native::BeginPaint(h, &ps);
    seen = ps.rcPaint;
    rects = ps.rects;
    Native::EndPaint(h, &ps);
    return true;
  };
  Headless::Pump();
  // Two invalidations, one WM_PAINT.
  EXPECT_EQ(Of(w, WM_PAINT).size(), 1u);
  EXPECT_EQ(seen, CRect(10, 10, 60, 90));
  EXPECT_EQ(rects, (std::vector<CRect>{a, b})) << "the paint also gets each area on its own";
  // A handler that never takes the update area gets no endless repaint.
  Hooks()[w] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_PAINT; };
  Native::InvalidateRect(w, nullptr, false);
  Log().clear();
  // Returning true without BeginPaint leaves the area invalid, yet the pump delivers the paint
  // once and reports 1 instead of repainting forever.
  EXPECT_EQ(Headless::Pump(), 1);
}

// Paint pacing: a held paint lets posted work go first, still comes within the same pump once
// the hold's real time is over, and moves no virtual clock (the timers would run early).
TEST_F(GuiTest, HeldPaintWaitsInRealTimeWithinThePump) {
  HWND w = Make("W", CRect(0, 0, 200, 100));
  Headless::Pump();
  Log().clear();
  const uint64_t virtualBefore = Native::Now();
  const auto start = std::chrono::steady_clock::now();
  // Holds w's paints for 40 milliseconds of real time.
  Native::HoldPaint(w, 40);
  Native::InvalidateRect(w, nullptr, false);
  Native::PostMessage(w, WM_USER + 5, 0, 0);
  Headless::Pump();
  // The single pump lasted at least as long as the hold.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  ASSERT_EQ(Of(w, WM_PAINT).size(), 1u);
  std::vector<UINT> order;
  for (const Logged& m : Log())
    if (m.message == WM_PAINT || m.message == WM_USER + 5) order.push_back(m.message);
  // The posted message goes first, the held paint after it.
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 5, WM_PAINT}));
  EXPECT_EQ(Native::Now(), virtualBefore);
}

TEST_F(GuiTest, PresentedFramesKeepPixelsAndLayeredRules) {
  HWND w = Make("W", CRect(0, 0, 40, 20));
  Surface s(40, 20);
  // Colours are 0xAARRGGBB; the corner fill below overwrites the red there.
  s.Fill(CRect(0, 0, 40, 20), 0x80FF0000);  // half-transparent red
  s.Fill(CRect(0, 0, 10, 10), 0xFFF1F1F1);  // 15856113 as a colour key
  ASSERT_TRUE(Native::PresentSurface(w, s, CRect(0, 0, 40, 20)));
  Surface f = Headless::Frame(w);
  // An opaque window shows the colour bytes as they are (red at half strength).
  EXPECT_EQ(f.GetPixel(20, 10), 0xFF800000u);
  // One present so far.
  EXPECT_EQ(Headless::FrameCount(w), 1);

  Native::ModifyStyleEx(w, 0, WS_EX_LAYERED);
  // A layered window takes its pixels through UpdateLayeredWindow.
  ASSERT_TRUE(Native::UpdateLayeredWindow(w, s));
  f = Headless::Frame(w);
  EXPECT_EQ(f.GetPixel(20, 10) >> 24, 0x80u);  // per-pixel alpha kept
  // The key matches the 0xFFF1F1F1 corner; alpha 255 leaves the other pixels alone.
  Native::SetLayeredWindowAttributes(w, RGB(0xF1, 0xF1, 0xF1), 255, LWA_COLORKEY);
  Native::PresentSurface(w, s, CRect(0, 0, 40, 20));
  f = Headless::Frame(w);
  EXPECT_EQ(f.GetPixel(5, 5), 0u);  // the colour key is transparent
  // A constant alpha of 128, then a window shape rounded with radius 3.
  Native::SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA);
  Native::SetWindowRoundRegion(w, 3);
  s.Fill(CRect(0, 0, 40, 20), 0xFF00FF00);
  Native::PresentSurface(w, s, CRect(0, 0, 40, 20));
  f = Headless::Frame(w);
  // Opaque green shows with the window's constant alpha, 128.
  EXPECT_EQ(f.GetPixel(20, 10) >> 24, 128u);
  EXPECT_EQ(f.GetPixel(0, 0), 0u);   // outside the rounded corner
  EXPECT_NE(f.GetPixel(3, 0), 0u);   // the edge beyond the corner
  // Four frames in all: three PresentSurface calls and one UpdateLayeredWindow, so a layered
  // update counts too.
  EXPECT_EQ(Headless::FrameHistory(w).size(), 4u);
}

TEST_F(GuiTest, FrameHistoryKeepsTheLastPresentsAndCanBeOff) {
  HWND w = Make("W", CRect(0, 0, 40, 20));
  // Keep only the two most recent frames.
  Headless::SetFrameHistory(2);
  Surface s(40, 20);
  // Three presents of different colours, the last one only in part: the kept frames are whole
  // windows, oldest first, each as it was shown (a reused frame keeps nothing of its past).
  const uint32_t colours[] = {0xFF100000, 0xFF002000, 0xFF000030};
  for (int i = 0; i < 3; ++i) {
    s.Fill(CRect(0, 0, 40, 20), colours[i]);
    ASSERT_TRUE(Native::PresentSurface(w, s, i == 2 ? CRect(0, 0, 10, 10) : CRect(0, 0, 40, 20)));
  }
  std::vector<Surface> h = Headless::FrameHistory(w);
  ASSERT_EQ(h.size(), 2u);
  // The first present was pushed out; the oldest kept frame is the second.
  EXPECT_EQ(h[0].GetPixel(20, 10), colours[1]);
  EXPECT_EQ(h[1].GetPixel(5, 5), colours[2]);
  EXPECT_EQ(h[1].GetPixel(20, 10), colours[1]) << "outside the presented part the window kept its pixels";
  // A history of 0 turns recording off.
  Headless::SetFrameHistory(0);
  ASSERT_TRUE(Native::PresentSurface(w, s, CRect(0, 0, 40, 20)));
  EXPECT_TRUE(Headless::FrameHistory(w).empty());
  EXPECT_EQ(Headless::Frame(w).GetPixel(20, 10), colours[2]) << "the window itself still shows it";
  // Leaves recording on with room for eight frames.
  Headless::SetFrameHistory(8);
}

}  // namespace
}  // namespace guitest
