// The window table: classes, creation and destruction, procedures, properties, styles,
// geometry, visibility and the window system's close, move and resize.
#include "platform/gui/detail/NativeState.h"

#include <algorithm>

#include "base/Trace.h"
#include "platform/gui/Keys.h"

namespace DUI {
namespace detail {

namespace {

// Hides without destroying: visibility, activation and capture follow.
void HideWindowState(WindowRec* w) {
  State& s = S();
  HWND h = w->hwnd;
  // Returns early for a window that is already hidden, so calling it again, as FinishDestroy does
  // after a deferred DestroyWindow, has no further effect.
  if (!w->visible) return;
  w->visible = false;
  if (s.backend) s.backend->ShowNative(*w, false);
  ReleaseCaptureOf(h);
  // Clears every pointer-tracking reference to this window, so no drag, leave or hover event is
  // aimed at a window that is no longer shown.
  if (s.pointer.dragWindow == h) s.pointer.dragWindow = nullptr;
  if (s.pointer.trackLeave == h) s.pointer.trackLeave = nullptr;
  if (s.pointer.trackHover == h) s.pointer.trackHover = nullptr;
  if (s.pointer.pointerWindow == h) s.pointer.pointerWindow = nullptr;
  // Activation moves away if this window is active, or if the active window is a pop-up owned
  // (directly or further up) by it. It goes to the owner only when the owner is visible, not
  // minimized and enabled; otherwise no window is active.
  if (s.windows.active == h || (s.windows.active && IsOwnedBy(s.windows.active, h) && Alive(s.windows.active) && Alive(s.windows.active)->IsPopup())) {
    WindowRec* o = Alive(w->owner);
    Activate(o && o->visible && !o->minimized && o->Enabled() ? w->owner : nullptr, WA_ACTIVE, false);
  }
}

void SendSize(WindowRec* w, WPARAM type) {
  HWND h = w->hwnd;
  // A minimized window reports a 0 by 0 size in WM_SIZE.
  int cx = type == SIZE_MINIMIZED ? 0 : w->rect.Width();
  int cy = type == SIZE_MINIMIZED ? 0 : w->rect.Height();
  Send(h, WM_SIZE, type, MAKELPARAM(cx, cy));
}

HWND NewHandle() {
  State& s = S();
  // Each call returns a value 16 above the previous one, so handles are opaque counter values and
  // not addresses.
  s.windows.nextHandle += 0x10;
  return reinterpret_cast<HWND>(s.windows.nextHandle);
}

}  // namespace

WindowRec* Alive(HWND h) {
  WindowRec* w = Find(h);
  // A record marked dying counts as gone here, although Find still returns it until FinishDestroy
  // erases it from the table.
  return (w && !w->dying) ? w : nullptr;
}

LRESULT CallProc(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp) {
  // A window without a procedure gets DefWindowProc.
  if (!w->proc) return Native::DefWindowProc(w->hwnd, msg, wp, lp);
  HWND h = w->hwnd;
  // depth counts procedure calls in progress for this window. A destruction deferred by
  // DestroyWindow runs when the outermost call returns. Find rather than Alive is used afterwards,
  // because the window may now be dying and its depth must still be lowered.
  ++w->depth;
  LRESULT r = w->proc(h, msg, wp, lp);
  WindowRec* again = Find(h);
  if (again) {
    --again->depth;
    if (again->depth == 0 && again->destroyPending && !again->destroyed) FinishDestroy(again);
  }
  return r;
}

LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowRec* w = Alive(h);
  return w ? CallProc(w, msg, wp, lp) : 0;
}

bool IsOwnedBy(HWND h, HWND owner) {
  // True when owner is h's owner, its owner's owner, ...
  WindowRec* w = Find(h);
  // The walk is limited to 64 steps, so an ownership cycle cannot loop forever. For example, if h
  // is owned by a and a is owned by b, then IsOwnedBy(h, b) is true.
  int guard = 0;
  while (w && w->owner && guard++ < 64) {
    if (w->owner == owner) return true;
    w = Find(w->owner);
  }
  return false;
}

void FinishDestroy(WindowRec* w) {
  State& s = S();
  HWND h = w->hwnd;
  // The destroyed flag makes re-entry return at once. dying is set first so Alive already treats
  // the window as gone during the notifications below.
  if (w->destroyed) return;
  w->destroyed = true;
  w->destroyPending = false;
  w->dying = true;
  // Owned windows go first, front to back.
  std::vector<HWND> owned;
  // Handles are collected first because destroying an owned window erases it from this same map
  // during the loop.
  for (auto& [id, o] : s.windows.windows)
    if (o->owner == h && !o->destroyed) owned.push_back(o->hwnd);
  for (HWND o : owned) {
    WindowRec* ow = Find(o);
    if (ow && !ow->destroyed) {
      ow->dying = true;
      // An owned window that is inside its own handler is only hidden and marked pending; CallProc
      // finishes it when that handler returns.
      if (ow->depth > 0) {
        HideWindowState(ow);
        ow->destroyPending = true;
      } else {
        FinishDestroy(ow);
      }
    }
  }
  HideWindowState(w);
  if (s.windows.active == h) s.windows.active = nullptr;
  if (s.keyboard.textInputWindow == h) s.keyboard.textInputWindow = nullptr;
  if (s.pointer.lastPressWindow == h) s.pointer.lastPressWindow = nullptr;
  s.timers.timers.erase(std::remove_if(s.timers.timers.begin(), s.timers.timers.end(),
                                [h](const Timer& t) { return t.hwnd == h; }),
                 s.timers.timers.end());
  s.modal.modal.erase(Id(h));
  // Also removes the window from the live set and deletes the tasks of its queued task messages,
  // so later posts to it are refused.
  DropQueued(h);
  // The destroy messages go to the procedure directly: the window is already gone for
  // IsWindow, but its object still gets its last calls.
  if (w->proc) {
    // depth is raised so that a CallProc returning inside these calls does not start another
    // finish.
    ++w->depth;
    w->proc(h, WM_DESTROY, 0, 0);
    w->proc(h, WM_NCDESTROY, 0, 0);
    --w->depth;
  }
  if (s.backend) s.backend->DestroyNative(*w);
  ZRemove(h);
  // Erasing the entry frees the WindowRec, so w must not be used after this point.
  s.windows.windows.erase(Id(h));
}

WindowRec* Find(HWND hwnd) {
  // A null handle yields null; dying records are still found.
  if (!hwnd) return nullptr;
  auto& ws = S().windows.windows;
  auto it = ws.find(Id(hwnd));
  return it == ws.end() ? nullptr : it->second.get();
}

WindowRec* FindByNativeId(uint32_t id) {
  for (auto& [k, w] : S().windows.windows)
    if (w->nativeId == id && !w->dying) return w.get();
  return nullptr;
}

HWND TopWindowAt(CPoint screen) {
  // The first match in zorder wins, so the front of zorder is the topmost window for hit tests.
  // The point is compared in logical screen coordinates.
  for (HWND h : S().windows.zorder) {
    WindowRec* w = Alive(h);
    if (w && w->visible && !w->minimized && w->rect.PtInRect(screen)) return h;
  }
  return nullptr;
}

void OnCloseRequest(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  // A disabled window (one under a modal dialog) ignores the window manager's close, as it
  // ignores every other input; closing it would tear the dialog down from under its loop.
  if (!w || !w->Enabled()) return;
  // The default handling of WM_CLOSE in DefWindowProc destroys the window.
  Send(hwnd, WM_CLOSE, 0, 0);
}

void OnSystemMoved(HWND hwnd, CPoint topLeft) {
  WindowRec* w = Alive(hwnd);
  // Our own move coming back from the window system is no move.
  if (!w || DeviceRect(*w).TopLeft() == topLeft) return;
  // The device position is converted to logical pixels. toBackend is false, so the new place is
  // not sent back to the window system it came from.
  MoveWindowTo(w, CPoint(LogicalPos(topLeft.x), LogicalPos(topLeft.y)), false);
}

void OnSystemResized(HWND hwnd, CSize device) {
  WindowRec* w = Alive(hwnd);
  if (!w || DeviceRect(*w).Size() == device) return;
  const CSize size(LogicalPos(device.cx), LogicalPos(device.cy));
  // A second check runs after rounding, because a device change can map to the same logical size.
  // At scale 1.5, device widths 301 and 302 both round to 201.
  if (w->rect.Size() == size) return;
  // Only the right and bottom edges move; the top-left corner stays.
  w->rect.right = w->rect.left + size.cx;
  w->rect.bottom = w->rect.top + size.cy;
  SendSize(w, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
  Native::InvalidateRect(hwnd, nullptr, false);
}

void MoveWindowTo(WindowRec* w, CPoint topLeft, bool toBackend) {
  // A move to the current position sends nothing.
  if (w->rect.TopLeft() == topLeft) return;
  HWND h = w->hwnd;
  WINDOWPOS pos;
  pos.hwnd = h;
  pos.x = topLeft.x;
  pos.y = topLeft.y;
  pos.cx = w->rect.Width();
  pos.cy = w->rect.Height();
  pos.flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The WM_WINDOWPOSCHANGING handler may have destroyed the window.
  w = Alive(h);
  if (!w) return;
  w->rect.MoveToXY(topLeft.x, topLeft.y);
  if (toBackend && S().backend) S().backend->GeometryNative(*w);
  DeactivatePopupsOver(h, h);
  Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

}  // namespace detail

namespace Native {

using namespace detail;

bool RegisterClass(const std::string& name, UINT classStyle, WNDPROC proc) {
  if (name.empty()) return false;
  // emplace keeps an existing entry, so registering a name again still returns true but leaves the
  // first style and procedure in place.
  S().windows.classes.emplace(name, ClassRec{classStyle, proc});
  return true;
}

bool IsClassRegistered(const std::string& name) { return S().windows.classes.count(name) != 0; }

WNDPROC GetClassProc(const std::string& name) {
  auto it = S().windows.classes.find(name);
  return it == S().windows.classes.end() ? nullptr : it->second.proc;
}

HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& title, DWORD style,
                    int x, int y, int cx, int cy, HWND owner, void* createParam) {
  State& s = S();
  // The first window created initializes the backend if that has not happened yet.
  if (!s.backend && !Initialize()) return nullptr;
  if (!OnUi()) return nullptr;
  auto cls = s.windows.classes.find(className);
  if (cls == s.windows.classes.end()) {
    base::Trace(base::TraceLevel::Error, "gui: unknown window class '%s'", className.c_str());
    return nullptr;
  }
  auto rec = std::make_unique<WindowRec>();
  WindowRec* w = rec.get();
  w->hwnd = NewHandle();
  w->className = className;
  w->classStyle = cls->second.style;
  w->proc = cls->second.proc;
  w->title = title;
  // Visible, minimized and maximized are held in separate flags rather than style bits. They are
  // applied by the ShowWindow calls at the end of creation.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  // An owner that is not alive is dropped, so the window is created unowned.
  w->owner = Alive(owner) ? owner : nullptr;
  // A negative size is clamped to 0, giving an empty rectangle at (x, y).
  w->rect = CRect(x, y, x + std::max(cx, 0), y + std::max(cy, 0));
  w->restoreRect = w->rect;
  HWND h = w->hwnd;
  s.windows.windows.emplace(Id(h), std::move(rec));
  s.windows.zorder.push_back(h);
  // Table and z-order entries exist before CreateNative, so the backend can look the window up;
  // both are undone if the native window fails.
  ZFront(h);
  if (!s.backend->CreateNative(*w)) {
    ZRemove(h);
    s.windows.windows.erase(Id(h));
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(s.queue.mutex);
    // Only from here on does Post, on any thread, accept messages for this handle.
    s.queue.live.insert(Id(h));
  }
  CREATESTRUCT cs;
  cs.lpCreateParams = createParam;
  cs.hwndParent = w->owner;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.style = style;
  cs.lpszName = title.c_str();
  cs.lpszClass = className.c_str();
  cs.dwExStyle = exStyle;
  // WM_NCCREATE returning 0 aborts creation. The window is torn down through FinishDestroy, which
  // still sends it WM_DESTROY and WM_NCDESTROY.
  if (CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    if ((w = Find(h)) != nullptr) FinishDestroy(w);
    return nullptr;
  }
  if (!Alive(h)) return nullptr;
  // WM_CREATE returning -1 aborts creation through the normal destroy path.
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  w = Alive(h);
  if (!w) return nullptr;
  // Each notification may destroy the window, so Alive is checked again after each one.
  SendSize(w, SIZE_RESTORED);
  if ((w = Alive(h)) != nullptr) Send(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if ((w = Alive(h)) == nullptr) return nullptr;
  // Maximize takes precedence over minimize, and minimize over plain visibility. The minimized
  // show does not activate the window.
  if (style & WS_MAXIMIZE) ShowWindow(h, SW_SHOWMAXIMIZED);
  else if (style & WS_MINIMIZE) ShowWindow(h, SW_SHOWMINNOACTIVE);
  else if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  // A window destroyed during creation yields null even though creation got this far.
  return Alive(h) ? h : nullptr;
}

bool DestroyWindow(HWND hwnd) {
  if (!OnUi()) return false;
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  // Setting dying first makes every Alive check fail for this window straight away, and removing
  // it from live makes posts from other threads fail.
  w->dying = true;
  {
    std::lock_guard<std::mutex> lock(S().queue.mutex);
    S().queue.live.erase(Id(hwnd));
  }
  if (w->depth > 0) {
    // Called from inside one of its own handlers: finish when that handler returns.
    HideWindowState(w);
    w->destroyPending = true;
    return true;
  }
  FinishDestroy(w);
  return true;
}

// Off the UI thread every handle is reported as not a window.
bool IsWindow(HWND hwnd) { return OnUi() ? Alive(hwnd) != nullptr : false; }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_NCCREATE:
      // A nonzero reply lets CreateWindowEx continue.
      return 1;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCACTIVATE:
      return 1;
    case WM_PAINT:
      // Validating is what keeps an unhandled WM_PAINT from repeating.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      WindowRec* w = Alive(hwnd);
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!w || !pos) return 0;
      // SetWindowPos adds SWP_NOMOVE or SWP_NOSIZE when nothing changed, and MoveWindowTo passes
      // SWP_NOSIZE. So only real changes produce WM_MOVE or WM_SIZE here.
      if (!(pos->flags & SWP_NOMOVE)) Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
      if ((w = Alive(hwnd)) && !(pos->flags & SWP_NOSIZE))
        SendSize(w, w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION) {
        // Start our own move of the window while the left button stays down.
        State& s = S();
        WindowRec* w = Alive(hwnd);
        // The drag starts only while the keyboard table shows the left button as held. dragOffset
        // keeps the cursor at the same spot on the window as it moves.
        if (w && s.keyboard.keys[VK_LBUTTON]) {
          s.pointer.dragWindow = hwnd;
          s.pointer.dragOffset = CPoint(s.pointer.cursor.x - w->rect.left, s.pointer.cursor.y - w->rect.top);
          if (s.backend) s.backend->CaptureNative(true);
        }
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Uses the same depth bookkeeping as CallProc, so a DestroyWindow inside proc is deferred until
  // proc returns. For an unknown handle, proc is called with no bookkeeping.
  if (!proc) return DefWindowProc(hwnd, message, wParam, lParam);
  WindowRec* w = Find(hwnd);
  if (!w) return proc(hwnd, message, wParam, lParam);
  ++w->depth;
  LRESULT r = proc(hwnd, message, wParam, lParam);
  if ((w = Find(hwnd)) != nullptr) {
    --w->depth;
    if (w->depth == 0 && w->destroyPending && !w->destroyed) FinishDestroy(w);
  }
  return r;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  // Uses Find, so the procedure can be swapped on a dying window too.
  WindowRec* w = Find(hwnd);
  if (!w) return nullptr;
  WNDPROC old = w->proc;
  w->proc = proc;
  return old;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  WindowRec* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_USERDATA: return w->userData;
    case GWL_STYLE: return static_cast<LONG_PTR>(GetStyle(hwnd));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WindowRec* w = Find(hwnd);
  if (!w) return 0;
  // The previous value is read before the change and returned.
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_USERDATA: w->userData = value; break;
    // Removing every bit and adding value routes the change through ModifyStyle. A change to
    // WS_VISIBLE or WS_DISABLED then takes effect through ShowWindow or EnableWindow.
    case GWL_STYLE: ModifyStyle(hwnd, 0xFFFFFFFF, static_cast<DWORD>(value)); break;
    case GWL_EXSTYLE: ModifyStyleEx(hwnd, 0xFFFFFFFF, static_cast<DWORD>(value)); break;
    default: break;
  }
  return old;
}

bool SetProp(HWND hwnd, const std::string& name, void* value) {
  WindowRec* w = Find(hwnd);
  if (!w) return false;
  w->props[name] = value;
  return true;
}

void* GetProp(HWND hwnd, const std::string& name) {
  WindowRec* w = Find(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(name);
  return it == w->props.end() ? nullptr : it->second;
}

void* RemoveProp(HWND hwnd, const std::string& name) {
  WindowRec* w = Find(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(name);
  if (it == w->props.end()) return nullptr;
  void* v = it->second;
  w->props.erase(it);
  return v;
}

std::string GetClassName(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w ? w->className : std::string();
}

bool SetWindowText(HWND hwnd, const std::string& title) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  w->title = title;
  if (S().backend) S().backend->TitleNative(*w);
  return true;
}

std::string GetWindowText(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w ? w->title : std::string();
}

unsigned long GetX11Window(HWND hwnd) {
  WindowRec* w = OnUi() ? Alive(hwnd) : nullptr;
  return w && S().backend ? S().backend->X11Window(*w) : 0;
}

HWND GetOwner(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w ? w->owner : nullptr;
}

DWORD GetStyle(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  if (!w) return 0;
  // Combines the stored style with the visible, minimized and maximized flags, so callers see the
  // state-derived bits as well.
  DWORD st = w->style;
  if (w->visible) st |= WS_VISIBLE;
  if (w->minimized) st |= WS_MINIMIZE;
  if (w->maximized) st |= WS_MAXIMIZE;
  return st;
}

DWORD GetExStyle(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w ? w->exStyle : 0;
}

bool ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags) {
  (void)swpFlags;
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  DWORD before = GetStyle(hwnd);
  // For example, with WS_VISIBLE in before and remove, after lacks WS_VISIBLE, which makes the
  // window hide below.
  DWORD after = (before & ~remove) | add;
  w->style = after & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
  // WS_DISABLED keeps its old value here; only EnableWindow changes it, and EnableWindow also
  // sends WM_ENABLE.
  w->style |= before & WS_DISABLED;
  if ((before ^ after) & WS_DISABLED) EnableWindow(hwnd, !(after & WS_DISABLED));
  // Showing through the style uses SW_SHOWNA, so it never activates the window.
  if ((before ^ after) & WS_VISIBLE) ShowWindow(hwnd, (after & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
  return true;
}

bool ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags) {
  (void)swpFlags;
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  DWORD before = w->exStyle;
  w->exStyle = (before & ~remove) | add;
  // Toggling topmost brings the window to the front of the z-order and updates the native window.
  if ((before ^ w->exStyle) & WS_EX_TOPMOST) {
    ZFront(hwnd);
    if (S().backend) S().backend->TopmostNative(*w);
  }
  // A layered change repaints the whole client area.
  if ((before ^ w->exStyle) & WS_EX_LAYERED) InvalidateRect(hwnd, nullptr, false);
  return true;
}

void EnumWindows(const std::function<bool(HWND)>& callback) {
  // The z-order is copied so the callback can create or destroy windows without breaking the walk.
  // Returning false from the callback stops it.
  std::vector<HWND> list = S().windows.zorder;
  for (HWND h : list)
    if (Alive(h) && !callback(h)) return;
}

HWND FindWindow(const std::string& className, const std::string& title) {
  for (HWND h : S().windows.zorder) {
    WindowRec* w = Alive(h);
    if (!w) continue;
    // An empty class name or title matches any window; the first match in z-order is returned.
    if (!className.empty() && w->className != className) continue;
    if (!title.empty() && w->title != title) continue;
    return h;
  }
  return nullptr;
}

bool ShowWindow(HWND hwnd, int cmd) {
  State& s = S();
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  bool wasVisible = w->visible;
  if (cmd == SW_HIDE) {
    if (wasVisible) {
      // WM_SHOWWINDOW is sent with 0 before the state changes, and the handler may destroy the
      // window.
      Send(hwnd, WM_SHOWWINDOW, 0, 0);
      if ((w = Alive(hwnd))) HideWindowState(w);
    }
    // Like every exit of ShowWindow, this returns whether the window was visible beforehand.
    return wasVisible;
  }
  // The four commands listed leave activation alone; every other command activates.
  bool activate = !(cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE ||
                    cmd == SW_MINIMIZE);
  bool minimize = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
  bool maximize = cmd == SW_MAXIMIZE;
  bool restore = cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWNOACTIVATE;
  if (!wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, 1, 0);
    if (!(w = Alive(hwnd))) return wasVisible;
    w->visible = true;
    ZFront(hwnd);
    s.backend->ShowNative(*w, true);
    if (!w->everShown) {
      w->everShown = true;
    }
    // The first appearance asks for an erase together with the paint.
    InvalidateRect(hwnd, nullptr, true);
  } else if (activate) {
    ZFront(hwnd);
  }
  if (minimize && !w->minimized) {
    w->minimized = true;
    s.backend->MinimizeNative(*w);
    DeactivatePopupsOver(hwnd, nullptr);
    if (s.windows.active == hwnd) Activate(nullptr, WA_INACTIVE, false);
    ReleaseCaptureOf(hwnd);
    if ((w = Alive(hwnd))) SendSize(w, SIZE_MINIMIZED);
    // Minimizing returns here, skipping the activation step at the end.
    return wasVisible;
  }
  if (maximize && !w->maximized) {
    // restoreRect is only saved from a window that is not minimized, so the rectangle saved
    // earlier is kept while minimized.
    if (!w->minimized) w->restoreRect = w->rect;
    w->minimized = false;
    CRect work = Native::GetWorkAreaFromPoint(w->rect.CenterPoint());
    MINMAXINFO mmi;
    mmi.ptMaxPosition = work.TopLeft();
    mmi.ptMaxSize = CPoint(work.Width(), work.Height());
    // The procedure may change ptMaxPosition and ptMaxSize before they are applied. By default
    // they are the work area around the window's centre; for a work area of (0,0,1920,1040) the
    // window becomes exactly that rectangle.
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!(w = Alive(hwnd))) return wasVisible;
    w->maximized = true;
    w->rect = CRect(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                    mmi.ptMaxPosition.y + mmi.ptMaxSize.y);
    s.backend->GeometryNative(*w);
    SendSize(w, SIZE_MAXIMIZED);
    InvalidateRect(hwnd, nullptr, true);
  } else if (restore && (w->minimized || w->maximized)) {
    bool wasMax = w->maximized;
    w->minimized = false;
    w->maximized = false;
    // Restoring from maximized brings back restoreRect; restoring from minimized only changes the
    // flags.
    if (wasMax) w->rect = w->restoreRect;
    s.backend->GeometryNative(*w);
    s.backend->ShowNative(*w, true);
    SendSize(w, SIZE_RESTORED);
    InvalidateRect(hwnd, nullptr, true);
  } else if (w->minimized && activate) {
    // Un-minimizing this way keeps maximized, so a maximized window comes back maximized.
    w->minimized = false;
    s.backend->ShowNative(*w, true);
    SendSize(w, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    InvalidateRect(hwnd, nullptr, true);
  }
  if (!(w = Alive(hwnd))) return wasVisible;
  if (activate && w->Enabled() && !(w->exStyle & WS_EX_NOACTIVATE)) {
    // Only enabled windows without WS_EX_NOACTIVATE are raised and activated. The second argument
    // to RaiseNative is true for non-pop-ups.
    s.backend->RaiseNative(*w, !w->IsPopup());
    Activate(hwnd, WA_ACTIVE, false);
  }
  return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  return w && w->visible;
}

bool IsIconic(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  return w && w->minimized;
}

bool IsZoomed(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  return w && w->maximized;
}

bool GetWindowRect(HWND hwnd, CRect* rect) {
  WindowRec* w = Find(hwnd);
  if (!w || !rect) return false;
  *rect = w->rect;
  return true;
}

bool GetClientRect(HWND hwnd, CRect* rect) {
  WindowRec* w = Find(hwnd);
  if (!w || !rect) return false;
  *rect = w->minimized ? CRect() : CRect(0, 0, w->rect.Width(), w->rect.Height());
  return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  State& s = S();
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.hwndInsertAfter = insertAfter;
  pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  // A negative size is clamped to 0.
  pos.cx = (flags & SWP_NOSIZE) ? w->rect.Width() : std::max(cx, 0);
  pos.cy = (flags & SWP_NOSIZE) ? w->rect.Height() : std::max(cy, 0);
  pos.flags = flags;
  // The handler may edit pos, and the edited x, y, cx and cy are what get applied.
  Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Alive(hwnd))) return false;
  CRect next(pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);
  bool moved = next.TopLeft() != w->rect.TopLeft();
  bool sized = next.Size() != w->rect.Size();
  // These flags tell DefWindowProc's WM_WINDOWPOSCHANGED which of WM_MOVE and WM_SIZE to send.
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  if (moved || sized) {
    w->rect = next;
    // Resizing a maximized window ends its maximized state; a pure move keeps it.
    if (w->maximized && sized) w->maximized = false;
    s.backend->GeometryNative(*w);
    if (moved) DeactivatePopupsOver(hwnd, hwnd);
    if (sized && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, true);
  }
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) s.backend->TopmostNative(*w);
    // Any insertAfter except HWND_BOTTOM brings the window to the front, including a specific
    // window handle. HWND_BOTTOM leaves the z-order unchanged.
    if (insertAfter != HWND_BOTTOM) {
      ZFront(hwnd);
      if (w->visible) s.backend->RaiseNative(*w, false);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // ShowWindow may have destroyed the window, in which case no WM_WINDOWPOSCHANGED is sent.
  if (!Alive(hwnd)) return true;
  if (moved || sized || !(flags & SWP_NOZORDER)) Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint) {
  // repaint false becomes SWP_NOREDRAW, so a resize does not invalidate the window.
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool ClientToScreen(HWND hwnd, CPoint* pt) {
  WindowRec* w = Find(hwnd);
  if (!w || !pt) return false;
  // The client origin is the window's top-left corner. With rect.left 100 and rect.top 50, client
  // (5,5) becomes screen (105,55).
  pt->Offset(w->rect.left, w->rect.top);
  return true;
}

bool ScreenToClient(HWND hwnd, CPoint* pt) {
  WindowRec* w = Find(hwnd);
  if (!w || !pt) return false;
  pt->Offset(-w->rect.left, -w->rect.top);
  return true;
}

HWND WindowFromPoint(CPoint screen) { return TopWindowAt(screen); }

bool EnableWindow(HWND hwnd, bool enable) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  bool wasDisabled = !w->Enabled();
  // Returns whether the window was disabled before. When nothing changes, no WM_ENABLE is sent.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // Disabling releases capture and ends a caption drag, so the window gets no further pointer
    // input.
    ReleaseCaptureOf(hwnd);
    if (S().pointer.dragWindow == hwnd) S().pointer.dragWindow = nullptr;
  }
  Send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  return w && w->Enabled();
}

bool SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  // Only the low 24 bits of the colour key are kept.
  w->colorKey = colorKey & 0xFFFFFF;
  w->constAlpha = alpha;
  w->layeredFlags = flags;
  return true;
}

bool SetWindowRoundRegion(HWND hwnd, int radius) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  // A negative radius is stored as 0.
  w->roundRadius = std::max(radius, 0);
  return true;
}

}  // namespace Native
}  // namespace DUI
