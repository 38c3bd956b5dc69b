// The window layer's lifetime and the screen: Initialize and Shutdown, the backend choice,
// the shared state (NativeState.h lists which file owns which part) and the screen queries.
#include "platform/gui/Native.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Trace.h"
#include "platform/gui/detail/NativeState.h"

namespace DUI {
namespace detail {

State& S() {
  static State* state = new State;  // never destroyed: posts may arrive during exit
  return *state;
}

uintptr_t Id(HWND h) { return reinterpret_cast<uintptr_t>(h); }

// The UI thread is the one recorded by Initialize.
bool OnUi() { return S().uiThread == std::this_thread::get_id(); }

// Returns 0 while no backend runs.
uint64_t Clock() { return S().backend ? S().backend->Now() : 0; }

Backend* CurrentBackendImpl() { return S().backend.get(); }

}  // namespace detail

namespace Native {

using namespace detail;

bool Initialize(Backend backend) {
  State& s = S();
  if (backend == Backend::Auto) {
    const char* env = std::getenv("LUMET_BACKEND");
    // Any value other than "headless", or no value at all, chooses SDL.
    backend = (env && std::strcmp(env, "headless") == 0) ? Backend::Headless : Backend::Sdl;
  }
  if (s.backend) {
    // This compares the resolved kind. For example, an Auto call after a Headless start, with
    // LUMET_BACKEND unset, resolves to Sdl and fails.
    if (s.kind == backend) return true;
    base::Trace(base::TraceLevel::Error, "gui: another backend is running");
    return false;
  }
  std::unique_ptr<detail::Backend> impl(backend == Backend::Headless ? CreateHeadlessBackend() : CreateSdlBackend());
  if (!impl) return false;
  s.uiThread = std::this_thread::get_id();
  s.backend = std::move(impl);
  s.kind = backend;
  // A failed Start leaves no backend and puts kind back to Auto, so Initialize can be tried again.
  if (!s.backend->Start()) {
    s.backend.reset();
    s.kind = Backend::Auto;
    return false;
  }
  {
    // Posting threads read running under this mutex. It becomes true only once the backend has
    // started.
    std::lock_guard<std::mutex> lock(s.queue.mutex);
    s.queue.running = true;
  }
  // The backend gives device pixels; the stored cursor is logical.
  s.pointer.cursor = LogicalPoint(s.backend->CursorPos(), nullptr);
  // Delivers quit requests made before Initialize, now that the queue runs.
  PostPendingQuit();
  return true;
}

void Shutdown() {
  State& s = S();
  if (!s.backend) return;
  // Front to back, owners after what they own (DestroyWindow handles owned windows).
  while (!s.windows.windows.empty()) {
    // Climbs to the outermost live owner, so destroying it takes its owned windows too, before the
    // next pass picks again.
    WindowRec* w = s.windows.windows.begin()->second.get();
    while (w->owner && Find(w->owner) && !Find(w->owner)->destroyed) w = Find(w->owner);
    w->depth = 0;
    FinishDestroy(w);
  }
  {
    // Once running is false under the lock, posts from other threads fail instead of queueing onto
    // a layer that is going away.
    std::lock_guard<std::mutex> lock(s.queue.mutex);
    s.queue.running = false;
    s.queue.queue.clear();
    s.queue.idle.clear();
    s.queue.tasks.clear();
    s.queue.live.clear();
  }
  // The backend stops only after every window is destroyed and the queue is empty.
  s.backend->Stop();
  s.backend.reset();
  s.kind = Backend::Auto;
  s.windows.classes.clear();
  s.windows.zorder.clear();
  s.timers.timers.clear();
  s.modal.modal.clear();
  s.windows.active = s.pointer.capture = s.pointer.pointerWindow = s.pointer.trackLeave = s.pointer.trackHover = nullptr;
  s.pointer.lastPressWindow = s.pointer.dragWindow = s.keyboard.textInputWindow = nullptr;
  s.pointer.lastButton = -1;
  s.pointer.wheelRest = 0;
  std::fill(std::begin(s.keyboard.keys), std::end(s.keyboard.keys), false);
  s.keyboard.numLock = true;
  s.keyboard.textInput = false;
  s.pointer.cursorShape = IDC_ARROW;
  // Every window is gone by now, which SetScale requires.
  Native::SetScale(1.0);
}

bool IsInitialized() { return S().backend != nullptr; }

Backend CurrentBackend() { return S().backend ? S().kind : Backend::Auto; }

bool IsUiThread() { return OnUi(); }

uint64_t Now() { return Clock(); }

CRect GetScreenRect() { return S().backend ? LogicalArea(S().backend->ScreenRect()) : CRect(); }

CRect GetWorkArea() {
  if (!S().backend) return CRect();
  CRect screen = S().backend->ScreenRect();
  // The primary screen's work area is the one that holds the centre of the screen rectangle.
  return LogicalArea(S().backend->WorkArea(screen.CenterPoint()));
}

CRect GetWorkAreaFromPoint(CPoint screen) {
  // Converts the logical point to device pixels for the backend, and the result back to logical.
  return S().backend ? LogicalArea(S().backend->WorkArea(CPoint(DevicePos(screen.x), DevicePos(screen.y)))) : CRect();
}

CRect GetWorkAreaFromWindow(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  // An unknown handle falls back to the primary work area.
  return w ? GetWorkAreaFromPoint(w->rect.CenterPoint()) : GetWorkArea();
}

int GetDpiForWindow(HWND hwnd) {
  (void)hwnd;
  // The window is not consulted; one DPI serves all. Without a backend it is 96.
  return S().backend ? S().backend->Dpi() : 96;
}

}  // namespace Native
}  // namespace DUI
