#pragma once
// Internal: the state of the window layer shared by the core and the two backends.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Native.h"
#include "platform/gui/Surface.h"
#include "platform/gui/UpdateRegion.h"

namespace DUI::detail {

struct WindowRec {
  HWND hwnd = nullptr;
  std::string className;
  UINT classStyle = 0;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND owner = nullptr;
  CRect rect;         // screen
  CRect restoreRect;  // before maximising
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool everShown = false;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  std::map<std::string, void*> props;
  // Painting.
  UpdateRegion update;
  bool erase = false;
  bool paintTaken = false;
  // No WM_PAINT before this moment (real time): the window's paint pacing (Native::HoldPaint).
  std::chrono::steady_clock::time_point paintAfter{};
  // Lifetime: depth of handlers running for it; dying = gone for IsWindow, destroy pending.
  int depth = 0;
  bool dying = false;
  bool destroyPending = false;
  bool destroyed = false;
  // Layered presentation.
  COLORREF colorKey = 0;
  BYTE constAlpha = 255;
  DWORD layeredFlags = 0;
  int roundRadius = 0;
  // The backend's data.
  void* native = nullptr;
  uint32_t nativeId = 0;
  // Headless: what the window shows, and the kept frames.
  Surface frame;
  int frameCount = 0;

  bool IsPopup() const { return (exStyle & WS_EX_LUMET_POPUP) != 0; }
  bool Enabled() const { return (style & WS_DISABLED) == 0; }
  bool Layered() const { return (exStyle & WS_EX_LAYERED) != 0; }
  bool Topmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
};

// What a backend does for the core. All calls on the UI thread, except Wake. A backend speaks
// device pixels: window rectangles (DeviceRect), presented frames, screen and work areas,
// pointer, cursor and caret positions; the core converts (NativeScale.cpp).
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual uint64_t Now() = 0;
  virtual bool CreateNative(WindowRec& w) = 0;
  virtual void DestroyNative(WindowRec& w) = 0;
  virtual void ShowNative(WindowRec& w, bool show) = 0;
  virtual void MinimizeNative(WindowRec& w) = 0;
  virtual void GeometryNative(WindowRec& w) = 0;
  virtual void TitleNative(WindowRec& w) = 0;
  virtual void RaiseNative(WindowRec& w, bool focus) = 0;
  virtual void TopmostNative(WindowRec&) {}
  virtual void IconNative(WindowRec&, const Surface&) {}
  // The layer's composed visible pixels of the window (opaque, or with alpha when layered):
  // rects (device pixels, within composed) changed and are shown together.
  virtual void Present(WindowRec& w, const Surface& composed, const std::vector<CRect>& rects) = 0;
  // Whether the display keeps the window's pixels itself, so that an opaque, square window can
  // be shown straight from the program's surface (its alpha bytes then mean nothing) with no
  // composed frame of the layer's own. The headless backend is the display: it keeps the frame.
  virtual bool KeepsWindowPixels() const { return false; }
  virtual void Pump() = 0;
  virtual void Wait(uint64_t timeoutMs) = 0;
  // Waits up to timeoutMs of real time for an event or a Wake, and never moves a virtual clock
  // (a held paint waits for real time, which the program's timers know nothing of).
  virtual void WaitReal(uint64_t timeoutMs) { Wait(timeoutMs); }
  virtual void Wake() = 0;
  virtual CRect ScreenRect() = 0;
  virtual CRect WorkArea(CPoint near) = 0;
  virtual int Dpi() = 0;
  virtual void SetCursorShape(int idc) = 0;
  virtual CPoint CursorPos() = 0;
  virtual void WarpCursor(CPoint) {}
  virtual void CaptureNative(bool) {}
  virtual void TextInputNative(bool on, const CRect*) { (void)on; }
  virtual bool SetClipboard(const std::string& text) = 0;
  virtual std::string GetClipboard() = 0;
  // Whether the backend moves windows by its own caption drag (the window manager).
  virtual bool SystemCaptionDrag() const { return false; }
  // The display's X resources text, empty without one.
  virtual std::string DisplayResources() { return {}; }
  virtual bool VirtualClock() const { return false; }
  // The X11 window of a native window (for a desktop dialog's parent); 0 when not on X11.
  virtual unsigned long X11Window(WindowRec&) { return 0; }
};

// The X server's RESOURCE_MANAGER text, through a short connection of our own (SDL does not
// hand out its resource database); empty when the server cannot be reached. XResources.cpp,
// which keeps Xlib's macros away from everything else.
std::string ReadXResources();
// Makes X protocol errors (on every connection of the process) a traced warning rather than
// the end of the process. Called once SDL's X11 video is up, after SDL set its own handler.
void KeepXErrorsNonFatal();

Backend* CreateHeadlessBackend();
Backend* CreateSdlBackend();

// The scale (NativeScale.cpp), for the core and the backends.
double Scale();
int DeviceLength(int logical);                 // a size: rounded up, so it covers
int DevicePos(int logical);                    // a position: rounded
CRect DeviceArea(const CRect& logical);        // DevicePos of the corner, DeviceLength of the size
CRect DeviceRect(const WindowRec& w);          // the window on the display
// A display point in logical screen coordinates, exact within ref (the capture or the window
// the point is over; null: the window under it, if any).
CPoint LogicalPoint(CPoint device, HWND ref);
CRect LogicalArea(const CRect& device);        // the whole logical pixels inside a display area
int LogicalPos(int device);                    // a window's place or size on the display ÷ S, rounded
std::string ApplicationClass();                // Native::SetApplicationClass, else the program's name

// The core, for the backends. Points and sizes given to these are device pixels.
WindowRec* Find(HWND hwnd);                   // also dying windows; null when gone
WindowRec* FindByNativeId(uint32_t id);
HWND TopWindowAt(CPoint screen);
void OnPointerMove(CPoint screen, HWND over);  // over: the window under the pointer, if known
void OnButton(int button, bool down, CPoint screen, HWND over);  // 0 left, 1 right, 2 middle
void OnWheel(int delta, CPoint screen, HWND over);
void OnPointerLeft(HWND from);                 // null: left all our windows
void OnKey(int scancode, bool down, bool repeat);
void OnText(const std::string& utf8);
void OnCloseRequest(HWND hwnd);
void OnSystemFocus(HWND hwnd, bool gained);
void OnSystemMoved(HWND hwnd, CPoint topLeft);
void OnSystemResized(HWND hwnd, CSize size);
void OnExposed(HWND hwnd);
void SetNumLockState(bool on);
LRESULT HitTest(HWND hwnd, CPoint screen);  // a logical point (LogicalPoint)
void CheckHoverAndTimers();  // headless clock moves
Backend* CurrentBackendImpl();

}  // namespace DUI::detail
