// lumet-demo: a borderless skinned window with shapes, an image and text; hover and clicks,
// a window timer, a tick animation, a modal child window and a pop-up that closes on a press
// outside it.
//
//   lumet-demo [--exit-after MS] [--x X --y Y]
//
// The window is titled "Lumet Demo"; its "Click me" button turns the accent colour when
// pressed (the end-to-end test checks that by pixels).
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ProgramFolder.h"
#include "base/Trace.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/core/CMTimer.h"
#include "tools/common/DemoOptions.h"

using namespace DUI;

namespace {

constexpr ARGB kAccent = 0xFF49FFE6;
constexpr ARGB kBack = 0xFE060B11;
constexpr ARGB kCard = 0xFF121C26;
// Private message the Ticker posts to the main window; MainProc handles it on the UI thread.
constexpr UINT kTick = WM_USER + 1;
// Posted by the dialog to itself with IDOK or IDCANCEL in wParam, which it passes on to WM_CLOSE.
constexpr UINT kUserClose = WM_USER + 66;

// Client-space rectangles used both for painting and for hit-testing, so moving one moves what is
// drawn and where it reacts together.
const CRect kCaption(0, 0, 640, 40);
const CRect kClose(606, 8, 630, 32);
const CRect kClickButton(40, 300, 200, 344);
const CRect kModalButton(220, 300, 380, 344);
const CRect kOkButton(110, 80, 190, 114);

// The animation tick: on the timer thread it only posts; the UI thread moves the bar.
class Ticker : public CMTimer {
 public:
  explicit Ticker(HWND target) : target_(target) {}
  ~Ticker() override { KillTimer(); }

 protected:
  // Runs on the timer thread. The exchange keeps at most one kTick in the queue: later ticks are
  // dropped until the UI thread clears pending_, so a slow UI thread does not pile up messages.
  void OnMTimer(uint32_t) override {
    if (!pending_.exchange(true)) Native::PostMessage(target_, kTick);
  }

 public:
  // Public so that MainProc can clear it when it handles kTick.
  std::atomic<bool> pending_{false};

 private:
  HWND target_;
};

// State shared by the window procedures; only ticker->pending_ is touched from another thread.
struct Demo {
  HWND main = nullptr;
  Surface buffer;
  bool hoverClick = false, hoverModal = false, hoverClose = false;
  bool toggled = false;
  int clicks = 0;
  int seconds = 0;
  double barPos = 0;
  uint64_t lastTick = 0;
  std::string status = "Right-click for a pop-up.";
  Image picture;
  // Points to the Ticker local to main and is set before the message loop starts.
  Ticker* ticker = nullptr;
} g;

Image MakePicture() {
  // A small 8×8 picture: four colour quadrants with a white diagonal.
  Surface s(8, 8);
  const ARGB q[4] = {0xFFE6493F, 0xFF49FFE6, 0xFF3F7BE6, 0xFFE6C83F};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) s.SetPixel(x, y, x == y ? 0xFFFFFFFF : q[(y / 4) * 2 + x / 4]);
  return Image(std::move(s));
}

void Button(Canvas& c, const CRect& r, const char* text, bool hover, bool on) {
  // The pressed state takes precedence over hover.
  ARGB fill = on ? kAccent : hover ? 0xFF2C3E50 : 0xFF1E2A36;
  c.FillRoundRect(r.left, r.top, r.Width(), r.Height(), 6, fill);
  c.DrawRoundRect(r.left, r.top, r.Width(), r.Height(), 6, on ? kAccent : 0xFF3A4B5C);
  c.DrawText(text, r, Font{"Open Sans Semibold", 15, 0}, on ? 0xFF060B11 : 0xFFFFFFFF,
             DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void PaintMain(HWND h) {
  CRect client;
  Native::GetClientRect(h, &client);
  // The buffer is recreated only when the client size changes, so repeated paints reuse it.
  if (g.buffer.Size() != client.Size()) g.buffer.Create(client.Width(), client.Height());
  Canvas c(g.buffer);
  c.ClearRect(client, 0);
  c.FillRect(client, 0xFE49FFE6);
  CRect inner = client;
  // Filling the inner rectangle over the full one leaves a one-pixel frame of the first colour.
  inner.DeflateRect(1, 1);
  c.FillRect(inner, kBack);
  c.DrawText("Lumet Demo", CRect(16, 0, 400, 40), Font{"Open Sans Semibold", 16, 0}, 0xFFFFFFFF,
             DT_SINGLELINE | DT_VCENTER);
  c.FillRect(CRect(1, 39, 639, 40), 0xFF1E2A36);
  c.FillRoundRect(kClose.left, kClose.top, kClose.Width(), kClose.Height(), 4, g.hoverClose ? 0xFFE6493F : 0xFF1E2A36);
  c.DrawLine(kClose.left + 7, kClose.top + 7, kClose.right - 7, kClose.bottom - 7, 0xFFFFFFFF, 2);
  c.DrawLine(kClose.right - 7, kClose.top + 7, kClose.left + 7, kClose.bottom - 7, 0xFFFFFFFF, 2);
  // A card with text and a gradient.
  c.FillRoundRect(20, 60, 280, 160, 10, kCard);
  c.DrawText("Shapes, an image and text drawn with cairo and pango. Drag the window by its caption.",
             CRect(36, 72, 284, 170), Font{"Open Sans", 14, 0}, 0xFFC8D2DC, DT_WORDBREAK);
  c.FillGradient(CRect(36, 182, 284, 198), kAccent, 0x0049FFE6, false);
  c.FillEllipse(250, 140, 30, 30, 0xC0E6493F);
  // The picture whole, and its top-left quadrant scaled up.
  c.DrawImage(g.picture, CRect(320, 60, 460, 200));
  // The source rectangle 0,0,4,4 is the picture's top-left quadrant, stretched into a 140 by 140
  // target.
  c.DrawImage(g.picture, CRect(470, 60, 610, 200), CRect(0, 0, 4, 4), 200);
  // The tick animation.
  c.FillRect(CRect(20, 240, 620, 250), 0xFF121C26);
  // barPos stays below 540 and the bar is 60 wide, so it ends at most at x = 620, the track's
  // right edge.
  int x = 20 + static_cast<int>(g.barPos);
  c.FillRoundRect(x, 240, 60, 10, 5, kAccent);
  char line[128];
  std::snprintf(line, sizeof line, "Timer: %d s   Clicks: %d", g.seconds, g.clicks);
  c.DrawText(line, CRect(20, 256, 620, 290), Font{"Open Sans", 14, 0}, 0xFFFFFFFF, DT_SINGLELINE | DT_VCENTER);
  Button(c, kClickButton, "Click me", g.hoverClick, g.toggled);
  Button(c, kModalButton, "Modal", g.hoverModal, false);
  c.DrawText(g.status, CRect(20, 356, 620, 390), Font{"Open Sans", 14, FontStyleItalic}, 0xFF8CA0B4,
             DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void Present(HWND h, Surface& s) {
  PAINTSTRUCT ps;
  Native::BeginPaint(h, &ps);
  // Only the invalid part given by BeginPaint is copied from the surface to the window.
  Native::PresentSurface(h, s, ps.rcPaint);
  Native::EndPaint(h, &ps);
}

LRESULT DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);

void OpenModal(HWND owner) {
  CRect r;
  Native::GetWindowRect(owner, &r);
  // The offsets centre the 300 by 130 dialog on a 640 by 400 main window: (640 - 300) / 2 = 170
  // and (400 - 130) / 2 = 135.
  HWND dlg = Native::CreateWindowEx(WS_EX_TOOLWINDOW, "LumetDemoDialog", "Lumet Demo Dialog", WS_POPUP,
                                    r.left + 170, r.top + 135, 300, 130, owner, nullptr);
  if (!dlg) return;
  // Blocks until the dialog closes and returns its result; the status line is then repainted with
  // that result.
  UINT result = Native::RunModalLoop(dlg, SW_SHOWNORMAL);
  g.status = "The modal window returned " + std::to_string(result) + ".";
  Native::InvalidateRect(owner, nullptr, false);
}

void OpenPopup(HWND owner, CPoint screen) {
  // PopupProc destroys the pop-up when it loses activation, which is how a press outside it closes
  // it.
  HWND p = Native::CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LUMET_POPUP, "LumetDemoPopup",
                                  "Lumet Demo Popup", WS_POPUP, screen.x, screen.y, 180, 70, owner, nullptr);
  if (p) Native::ShowWindow(p, SW_SHOW);
}

LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT:
      PaintMain(h);
      Present(h, g.buffer);
      return 0;
    case WM_NCHITTEST: {
      CPoint pt = PointFromLParam(l);
      Native::ScreenToClient(h, &pt);
      // The caption, except the close button, reports HTCAPTION so a press there drags the window;
      // the close button stays client area so it gets the click.
      return kCaption.PtInRect(pt) && !kClose.PtInRect(pt) ? HTCAPTION : HTCLIENT;
    }
    case WM_MOUSEMOVE: {
      CPoint pt = PointFromLParam(l);
      bool a = kClickButton.PtInRect(pt), b = kModalButton.PtInRect(pt), c = kClose.PtInRect(pt);
      // Repaints only when some hover state changes, not on every move.
      if (a != g.hoverClick || b != g.hoverModal || c != g.hoverClose) {
        g.hoverClick = a;
        g.hoverModal = b;
        g.hoverClose = c;
        Native::InvalidateRect(h, nullptr, false);
      }
      Native::SetCursor(a || b || c ? IDC_HAND : IDC_ARROW);
      // Re-armed on each move so that WM_MOUSELEAVE arrives and clears the hover states.
      Native::TrackMouseEvent(h, TME_LEAVE);
      return 0;
    }
    case WM_MOUSELEAVE:
      g.hoverClick = g.hoverModal = g.hoverClose = false;
      Native::InvalidateRect(h, nullptr, false);
      return 0;
    case WM_LBUTTONDOWN:
    // The class is registered with CS_DBLCLKS, so the second press of a double click arrives as
    // WM_LBUTTONDBLCLK; it still toggles, so a double click toggles twice and adds two clicks.
    case WM_LBUTTONDBLCLK: {
      CPoint pt = PointFromLParam(l);
      if (kClickButton.PtInRect(pt)) {
        g.toggled = !g.toggled;
        ++g.clicks;
        g.status = m == WM_LBUTTONDBLCLK ? "A double click." : "A click.";
        Native::InvalidateRect(h, nullptr, false);
      } else if (kModalButton.PtInRect(pt)) {
        // Posted as a task so that the modal loop starts after this mouse handler has returned,
        // not nested inside it.
        Native::PostTask([h] { OpenModal(h); });
      } else if (kClose.PtInRect(pt)) {
        Native::PostMessage(h, WM_CLOSE);
      }
      return 0;
    }
    case WM_RBUTTONUP: {
      CPoint pt = PointFromLParam(l);
      Native::ClientToScreen(h, &pt);
      OpenPopup(h, pt);
      return 0;
    }
    case WM_TIMER:
      // Id 1 is the one-second timer set in main; other timer ids are ignored.
      if (w == 1) {
        ++g.seconds;
        Native::InvalidateRect(h, nullptr, false);
      }
      return 0;
    case kTick: {
      // Cleared first so that the next timer tick may post again.
      g.ticker->pending_.store(false);
      uint64_t now = Native::Now();
      // The first tick gives dt = 0. The bar moves 0.2 per unit of Now and wraps at 540: at 530, a
      // step of 16 gives 533.2, and at 539 a step of 16 gives 2.2.
      double dt = g.lastTick ? static_cast<double>(now - g.lastTick) : 0;
      g.lastTick = now;
      g.barPos = std::fmod(g.barPos + dt * 0.2, 540.0);
      CRect bar(20, 240, 620, 250);
      // Only the bar's track is invalidated, not the whole window.
      Native::InvalidateRect(h, &bar, false);
      return 0;
    }
    case WM_DESTROY:
      // Ends the message loop in main with exit code 0.
      Native::PostQuitMessage(0);
      return 0;
    default:
      return Native::DefWindowProc(h, m, w, l);
  }
}

LRESULT DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // A static buffer is shared by every dialog window and recreated on each paint.
  static Surface buffer;
  switch (m) {
    case WM_PAINT: {
      CRect client;
      Native::GetClientRect(h, &client);
      buffer.Create(client.Width(), client.Height());
      Canvas c(buffer);
      c.FillRect(client, kAccent);
      CRect inner = client;
      inner.DeflateRect(1, 1);
      c.FillRect(inner, 0xFF101820);
      c.DrawText("A modal window: the main window is disabled.", CRect(16, 16, 284, 70), Font{"Open Sans", 14, 0},
                 0xFFFFFFFF, DT_WORDBREAK | DT_CENTER);
      Button(c, kOkButton, "OK", false, false);
      Present(h, buffer);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // OK goes through kUserClose rather than WM_CLOSE directly, so it closes the same way as the
      // keys.
      if (kOkButton.PtInRect(PointFromLParam(l))) Native::PostMessage(h, kUserClose, IDOK, 0);
      return 0;
    case WM_KEYDOWN:
      if (w == VK_ESCAPE) Native::PostMessage(h, kUserClose, IDCANCEL, 0);
      if (w == VK_RETURN) Native::PostMessage(h, kUserClose, IDOK, 0);
      return 0;
    case kUserClose:
      Native::PostMessage(h, WM_CLOSE, w, l);
      return 1;
    default:
      return Native::DefWindowProc(h, m, w, l);
  }
}

LRESULT PopupProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  static Surface buffer;
  switch (m) {
    case WM_PAINT: {
      CRect client;
      Native::GetClientRect(h, &client);
      buffer.Create(client.Width(), client.Height());
      Canvas c(buffer);
      c.FillRect(client, 0xFF1E2A36);
      c.DrawRect(client, kAccent);
      c.DrawText("A pop-up: press outside it to close it.", CRect(10, 6, 170, 64), Font{"Open Sans", 13, 0},
                 0xFFFFFFFF, DT_WORDBREAK | DT_VCENTER);
      Present(h, buffer);
      return 0;
    }
    case WM_NCACTIVATE:
      // Losing the activation closes it; the destruction waits until this handler returns.
      if (w == 0) Native::DestroyWindow(h);
      return 1;
    default:
      return Native::DefWindowProc(h, m, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The bindings follow the field order of DemoOptions: exitAfter, x, y.
  const auto [exitAfter, x, y] = lumet_demo::ParseDemoOptions(argc, argv);
  // Ctrl+C, SIGTERM and SIGHUP end the demo through its loop, with exit code 0.
  Native::InstallQuitSignals();
  if (!Native::Initialize()) {
    std::fprintf(stderr, "lumet-demo: no display\n");
    return 2;
  }
  // Fonts are registered from the program's font folder before any window paints text.
  std::string fonts = base::ProgramFolder() + "font/";
  Fonts::AddFile(fonts + "OpenSans-Regular.ttf");
  Fonts::AddFile(fonts + "OpenSans-Semibold.ttf");
  Fonts::AddFile(fonts + "OpenSans-Italic.ttf");
  g.picture = MakePicture();
  Native::RegisterClass("LumetDemo", CS_DBLCLKS, &MainProc);
  Native::RegisterClass("LumetDemoDialog", 0, &DialogProc);
  Native::RegisterClass("LumetDemoPopup", 0, &PopupProc);
  HWND h = Native::CreateWindowEx(0, "LumetDemo", "Lumet Demo", 0x96000000, x, y, 640, 400, nullptr, nullptr);
  if (!h) return 1;
  g.main = h;
  Native::SetWindowIcon(h, g.picture);
  // Timer id 1 every 1000 ms drives the seconds counter in MainProc.
  Native::SetTimer(h, 1, 1000);
  Ticker ticker(h);
  g.ticker = &ticker;
  // A 16 ms interval drives the bar animation through kTick.
  ticker.SetTimer(16);
  // A window-less timer quits with code 3, so a run ended by --exit-after can be told apart from
  // one closed by the user (0).
  if (exitAfter > 0) Native::SetTimer(nullptr, 0, static_cast<UINT>(exitAfter), [](HWND, UINT, uintptr_t, DWORD) {
      Native::PostQuitMessage(3);
    });
  int code = Native::RunMessageLoop();
  // Stopped before Native::Shutdown so the timer thread posts nothing once the platform is shut
  // down.
  ticker.KillTimer();
  Native::Shutdown();
  return code;
}
