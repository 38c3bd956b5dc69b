// Modal results, nested modal owners, the menu and the balloon tip.
#include "tests/widgets/WidgetFixture.h"
#include "widgets/core/MAirBladder.h"
#include "widgets/core/Manager.h"
#include "widgets/core/MenuWnd.h"

namespace wtest {
namespace {

using DialogTest = WidgetTest;

TEST_F(DialogTest, ModalResultIsTheCloseCode) {
  // ShowModal returns the code of whatever ended the loop: OK 1, Cancel and Close 2, Yes 6, No 7,
  // and a system close 0. Each close also destroys the child and re-enables the owner.
  const struct {
    const char* name;
    void (*close)(MDialog&);
    UINT result;
  } cases[] = {
      {"DoOK", [](MDialog& d) { d.DoOK(); }, 1},
      {"DoCancel", [](MDialog& d) { d.DoCancel(); }, 2},
      {"DoClose", [](MDialog& d) { d.DoClose(); }, 2},
      {"DoYes", [](MDialog& d) { d.DoYes(); }, 6},
      {"DoNo", [](MDialog& d) { d.DoNo(); }, 7},
      {"system close", [](MDialog& d) { Headless::RequestClose(d.GetSafeHwnd()); }, 0},
  };
  TestDialog& owner = MakeDialog();
  for (const auto& c : cases) {
    // A new child is made for each case, because every close destroys the window.
    TestDialog child;
    ASSERT_TRUE(child.Create(owner.GetSafeHwnd(), "Child", WS_POPUP, 0, CRect(150, 150, 350, 250)));
    // The request comes from inside the loop, as a control handler would make it.
    Native::PostTask([&] { c.close(child); });
    EXPECT_EQ(child.ShowModal(), c.result) << c.name;
    EXPECT_FALSE(Native::IsWindow(child.GetSafeHwnd())) << c.name;
    EXPECT_TRUE(Native::IsWindowEnabled(owner.GetSafeHwnd())) << c.name;
  }
  TestDialog never;
  // A dialog that was never created returns (UINT)-1 from ShowModal without running a loop.
  EXPECT_EQ(never.ShowModal(), static_cast<UINT>(-1)) << "no window";
}

TEST_F(DialogTest, QuitEndsTheModalLoopAndIsPostedAgain) {
  TestDialog& owner = MakeDialog();
  TestDialog child;
  child.Create(owner.GetSafeHwnd(), "Child", WS_POPUP, 0, CRect(150, 150, 350, 250));
  Native::PostTask([] { Native::PostQuitMessage(5); });
  // A quit ends the modal loop with 0. The quit is then posted again with its code, so the next
  // GetMessage sees WM_QUIT with 5 and returns false.
  EXPECT_EQ(child.ShowModal(), 0u);
  MSG msg;
  EXPECT_FALSE(Native::GetMessage(&msg));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(DialogTest, OwnerStaysDisabledUntilTheLastModalOverItCloses) {
  TestDialog& owner = MakeDialog();
  HWND o = owner.GetSafeHwnd();
  TestDialog first, second;
  first.Create(o, "First", WS_POPUP, 0, CRect(150, 150, 350, 250));
  second.Create(o, "Second", WS_POPUP, 0, CRect(160, 160, 360, 260));
  bool disabledAfterInnerClose = false;
  // The first task runs inside first's modal loop and opens second modally over the same owner.
  // Second is closed from inside its own loop. The next task then checks, from first's loop, that
  // the owner is still disabled, and only after that cancels first.
  Native::PostTask([&] {
    EXPECT_FALSE(Native::IsWindowEnabled(o));
    Native::PostTask([&] {
      second.DoOK();
      Native::PostTask([&] {
        disabledAfterInnerClose = !Native::IsWindowEnabled(o);
        first.DoCancel();
      });
    });
    EXPECT_EQ(second.ShowModal(), 1u);
  });
  EXPECT_EQ(first.ShowModal(), 2u);
  EXPECT_TRUE(disabledAfterInnerClose) << "closing the inner dialog must not free the owner";
  EXPECT_TRUE(Native::IsWindowEnabled(o));
}

TEST_F(DialogTest, InitUiBuildsControlsThroughTheFactoryAndUiSizeFollowsResizes) {
  struct Built : TestDialog {
    // InitUI receives the client rectangle, here 200 × 100 for the 200 × 100 popup. Controls are
    // made by class name through CreateControl.
    void InitUI(CRect client) override {
      initClient = client;
      page = CreateControl("MTabLayout", 7, CRect(0, 0, 50, 50));
      // An unknown class name yields null and adds no control, so the dialog ends up holding only
      // control 7.
      missing = CreateControl("NoSuchControl", 8, CRect(0, 0, 50, 50));
    }
    void UISize(CRect client) override { sized = client; }
    CRect initClient, sized;
    MControl* page = nullptr;
    MControl* missing = nullptr;
  } d;
  d.Create(nullptr, "Built", WS_POPUP | WS_VISIBLE, 0, CRect(10, 10, 210, 110));
  EXPECT_EQ(d.initClient, CRect(0, 0, 200, 100));
  ASSERT_NE(d.page, nullptr);
  EXPECT_EQ(d.missing, nullptr);
  EXPECT_EQ(d.GetControls().size(), 1u);
  EXPECT_EQ(d.GetControl(7), d.page);
  EXPECT_EQ(d.page->GetManager(), &d.GetPaintManager());
  // Resizing the window calls UISize with the new client rectangle.
  d.MoveWindow(10, 10, 300, 150);
  EXPECT_EQ(d.sized, CRect(0, 0, 300, 150));
}

TEST_F(DialogTest, MenuClickPostsTheCommandAndClosesAnOutsidePressOnlyCloses) {
  TestDialog& owner = MakeDialog(400, 300);
  constexpr UINT kNotify = WM_USER + 709;
  std::vector<MSG> posted;
  // Collects the kNotify messages while still dispatching everything else, so the menu keeps
  // running.
  auto pumpOwner = [&] {
    MSG msg;
    while (Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == kNotify) posted.push_back(msg);
      Native::DispatchMessage(&msg);
    }
  };

  auto menu = std::make_unique<MenuWnd>(&owner);
  // Create takes the owner, the screen position, the message to post and the width (150). It
  // returns 1 on success.
  ASSERT_EQ(menu->Create(owner.GetSafeHwnd(), CPoint(200, 200), kNotify, 150), 1);
  menu->AddMenu("Copy", 41);
  menu->AddSeparator(42);
  menu->AddMenu("Paste", 43);
  HWND m = menu->GetSafeHwnd();
  EXPECT_EQ(Native::GetWindowText(m), "Menu Window");
  // Layout: margin 6, items 25 high, a separator takes 4, margin 6 below.
  CRect wr;
  Native::GetWindowRect(m, &wr);
  EXPECT_EQ(wr, CRect(200, 200, 350, 200 + 6 + 25 + 4 + 25 + 6));
  // Item rectangles are client-relative and inset 2 on each side. Paste begins at 6 + 25 + 4 = 35.
  EXPECT_EQ(menu->GetControl(43)->GetRect(), CRect(2, 35, 148, 60));

  // Screen (250, 240) is client (50, 40) of the menu at (200, 200), which falls inside Paste's
  // 35..60 band.
  Headless::MouseMove(CPoint(250, 240));  // over "Paste"
  Headless::Click(Headless::Button::Left, CPoint(250, 240));
  pumpOwner();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].hwnd, owner.GetSafeHwnd());
  // The command reaches the owner in lParam, as the item's id, with wParam 0.
  EXPECT_EQ(posted[0].wParam, 0u);
  EXPECT_EQ(posted[0].lParam, 43);
  EXPECT_FALSE(Native::IsWindow(m)) << "a click closes the menu";

  posted.clear();
  auto second = std::make_unique<MenuWnd>(&owner);
  second->Create(owner.GetSafeHwnd(), CPoint(200, 200), kNotify, 150);
  second->AddMenu("Copy", 41);
  HWND m2 = second->GetSafeHwnd();
  pumpOwner();
  Headless::Click(Headless::Button::Left, CPoint(110, 110));  // on the owner, outside the menu
  pumpOwner();
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(Native::IsWindow(m2)) << "an outside press closes the menu";
}

TEST_F(DialogTest, MenuKeysMoveTheHoverItemChooseItAndClose) {
  TestDialog& owner = MakeDialog(400, 300);
  constexpr UINT kNotify = WM_USER + 709;
  constexpr int kUp = 82, kDown = 81, kEnter = 40, kEsc = 41;
  // Copy, a separator, Paste, a disabled Cut, Delete; rows from y 206 (margin 6).
  const struct {
    const char* name;
    std::vector<int> keys;
    bool mouseOverPaste;
    long chosen;  // the item posted, 0: none
  } cases[] = {
      {"Down, Enter: the first item", {kDown, kEnter}, false, 41},
      {"the separator is passed over", {kDown, kDown, kEnter}, false, 43},
      {"so is a disabled item", {kDown, kDown, kDown, kEnter}, false, 45},
      {"Up from nothing: the last item", {kUp, kEnter}, false, 45},
      {"Down from the last wraps to the first", {kUp, kDown, kEnter}, false, 41},
      {"Up from the first wraps to the last", {kDown, kUp, kEnter}, false, 45},
      {"the keys go on from the pointer's item", {kDown, kEnter}, true, 45},
      {"Enter with nothing under the hover does nothing; Esc closes", {kEnter, kEsc}, false, 0},
      {"Esc closes without a command", {kDown, kEsc}, false, 0},
  };
  for (const auto& c : cases) {
    auto menu = std::make_unique<MenuWnd>(&owner);
    ASSERT_EQ(menu->Create(owner.GetSafeHwnd(), CPoint(200, 200), kNotify, 150), 1);
    menu->AddMenu("Copy", 41);
    menu->AddSeparator(42);
    menu->AddMenu("Paste", 43);
    menu->AddMenu("Cut", 44);
    menu->AddMenu("Delete", 45);
    menu->GetControl(44)->SetEnabled(0);
    menu->SetMenuPoint();
    const HWND m = menu->GetSafeHwnd();
    std::vector<MSG> posted;
    auto pump = [&] {
      MSG msg;
      while (Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == kNotify) posted.push_back(msg);
        Native::DispatchMessage(&msg);
      }
    };
    pump();
    if (c.mouseOverPaste) {
      const CRect paste = menu->GetControl(43)->GetRect();
      // Paste's rectangle is relative to the menu's client area. Adding the menu's position (200,
      // 200) turns it into a screen point.
      Headless::MouseMove(CPoint(200 + paste.CenterPoint().x, 200 + paste.CenterPoint().y));
      pump();
    }
    bool enterLeftItOpen = true;
    for (int key : c.keys) {
      // Read just before Esc is pressed. It shows whether the keys before it, e.g. an Enter with
      // no hover item, closed the menu early. Cases without Esc leave it true.
      if (key == kEsc) enterLeftItOpen = Native::IsWindow(m);
      Headless::KeyPress(key);
      pump();
      if (key == kDown || key == kUp) {
        // Exactly one item is drawn as the hover item.
        int hot = 0;
        // The separator's id is not in the list. dynamic_cast gives null for any control that is
        // not a MenuItem, so only menu items can add to the count.
        for (unsigned id : {41u, 43u, 44u, 45u})
          if (auto* item = dynamic_cast<MenuItem*>(menu->GetControl(id))) hot += item->IsHot();
        EXPECT_EQ(hot, 1) << c.name;
      }
    }
    EXPECT_FALSE(Native::IsWindow(m)) << c.name << ": the menu closed";
    EXPECT_TRUE(enterLeftItOpen) << c.name;
    if (c.chosen == 0) {
      EXPECT_TRUE(posted.empty()) << c.name;
    } else {
      ASSERT_EQ(posted.size(), 1u) << c.name;
      EXPECT_EQ(posted[0].hwnd, owner.GetSafeHwnd()) << c.name;
      EXPECT_EQ(posted[0].lParam, c.chosen) << c.name;
    }
    // Destroys the menu if a case left it open, so the next case starts with no menu left over.
    if (Native::IsWindow(m)) Native::DestroyWindow(m);
    pump();
  }
}

TEST_F(DialogTest, BalloonPlacementsAndOwnership) {
  // (point, text width, line height, lines, mode) -> window rectangle.
  const struct {
    int mode;
    CRect expected;
  } cases[] = {
      {1, CRect(500, 400, 500 + 60 + 40, 400 + 2 * 18 + 20)},
      {2, CRect(500 - 60 - 40, 400 - 27, 500, 400 - 27 + 2 * 18 + 20)},
      {3, CRect(500 - 25, 400, 500 + 60 + 15, 400 + 2 * 18 + 30)},
      {4, CRect(500 - 45, 400 - 2 * 18 - 20, 500 + 45, 400)},
      {9, CRect(0, 0, 100, 2 * 18 + 20)},
  };
  for (const auto& c : cases) EXPECT_EQ(MAirBladder::FitRect(CPoint(500, 400), 60, 18, 2, c.mode), c.expected) << c.mode;
  // Placement 5 with a single line would end above its own top; it keeps a positive height.
  const CRect five = MAirBladder::FitRect(CPoint(500, 400), 60, 18, 1, 5);
  EXPECT_GT(five.Height(), 0);

  TestDialog& d = MakeDialog();
  // A point with x of 0 is refused, and the call returns 0.
  EXPECT_EQ(d.SetAirBladderMsg("tip", CPoint(0, 300), 5), 0) << "a zero coordinate is refused";
  PaintManager& pm = d.GetPaintManager();
  // The last argument, 77, is the control that asked for the tip. ShowAirBladder(0, id) hides it
  // only when id is 77.
  pm.SetAirBladderMsg("Hello", CPoint(300, 300), 5, 1, 77);
  pm.ShowAirBladder(1);
  MAirBladder* b = pm.GetAirBladder();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->IsShown());
  EXPECT_EQ(Native::GetWindowText(b->GetSafeHwnd()), "AirBladder Window");
  pm.ShowAirBladder(0, 12);
  EXPECT_TRUE(b->IsShown()) << "only the control that asked last may hide it";
  pm.ShowAirBladder(0, 77);
  EXPECT_FALSE(b->IsShown());

  pm.SetAirBladderMsg("Timed", CPoint(300, 300), 5, 1, 77);
  pm.ShowAirBladder(1);
  // 5100 ms is just over the five-second display time.
  Headless::AdvanceClock(5100);
  Headless::Pump();
  EXPECT_FALSE(b->IsShown()) << "it hides itself after five seconds";
}

}  // namespace
}  // namespace wtest

namespace wtest {
namespace {

TEST_F(DialogTest, MessageLoopDropsMessagesWhileAltF4IsHeld) {
  TestDialog& d = MakeDialog();
  Probe* p = Add<Probe>(d, 1u, CRect(10, 10, 60, 40));
  constexpr int kScanLAlt = 226, kScanF4 = 61;
  int moves = -1;  // read before the close destroys the dialog and its controls
  // Each PostTask is posted from inside the one before it, so the steps run in order, each on a
  // later pass of MessageLoop. While both keys are down, the pointer move never reaches the Probe.
  Native::PostTask([&] {
    Headless::KeyDown(kScanLAlt);
    Headless::KeyDown(kScanF4);
    Native::PostTask([&] {
      Headless::MouseMove(Screen(CPoint(20, 20)));  // dropped: Alt and F4 are down
      Native::PostTask([&] {
        Headless::KeyUp(kScanF4);
        Headless::KeyUp(kScanLAlt);
        Native::PostTask([&] {
          moves = p->moves;
          // The close is sent after both keys are released. PostQuitMessage(3) is what makes
          // MessageLoop return 3.
          Headless::RequestClose(d.GetSafeHwnd());  // a close that is not dropped
          Native::PostQuitMessage(3);
        });
      });
    });
  });
  EXPECT_EQ(Manager::MessageLoop(), 3);
  EXPECT_EQ(moves, 0);
  EXPECT_FALSE(Native::IsWindow(d.GetSafeHwnd()));
}

// A balloon tip never stays over a menu or a dialog that opens over its window.
TEST_F(DialogTest, ABalloonTipHidesWhenAMenuOrAnOwnedDialogOpensOverItsWindow) {
  // One pass opens a menu over the dialog and the other opens a dialog owned by it. Either one
  // must hide the shown tip once the messages have been pumped.
  for (const bool menu : {true, false}) {
    TestDialog& d = MakeDialog();
    PaintManager& pm = d.GetPaintManager();
    pm.SetAirBladderMsg("Hello", CPoint(300, 300), 5, 1, 77);
    pm.ShowAirBladder(1);
    MAirBladder* b = pm.GetAirBladder();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsShown());
    auto popup = std::make_unique<MenuWnd>(&d);
    if (menu) {
      ASSERT_EQ(popup->Create(d.GetSafeHwnd(), CPoint(120, 120), WM_USER + 5, 150), 1);
      popup->AddMenu("Copy", 41);
    } else {
      // The third argument makes the new dialog owned by d.
      MakeDialog(200, 100, d.GetSafeHwnd());  // takes the activation, as a modal dialog does
    }
    Pump(d);
    EXPECT_FALSE(b->IsShown()) << (menu ? "menu" : "owned dialog");
    // Only the menu needs closing by hand. The owned dialog is left as it is.
    if (menu) popup->DestroyWindow();
  }
}

}  // namespace
}  // namespace wtest
