#pragma once
// Internal: the window layer's state and the helpers its files share. The state is split by
// seam, and each part is written by the file named beside it (others only read it, or go
// through that file's helpers):
//   queue     NativeQueue.cpp       posted messages and tasks (the only part other threads touch)
//   windows   NativeWindows.cpp     classes, the window table; z-order and the active window in
//                                   NativeActivation.cpp
//   pointer   NativeInput.cpp       cursor, capture, hover and leave tracking, double clicks, drag
//   keyboard  NativeInput.cpp       key states, text input, raw keyboard records
//   timers    NativeTimers.cpp      window timers
//   modal     NativeModal.cpp       modal counts per owner
// Native.cpp owns the backend and the lifetime of the whole.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gui/Native.h"
#include "platform/gui/detail/Core.h"

namespace DUI::detail {

struct Timer {
  HWND hwnd = nullptr;
  uintptr_t id = 0;
  uint64_t elapse = 0;
  uint64_t due = 0;
  TIMERPROC proc = nullptr;
  bool queued = false;
};

struct ClassRec {
  UINT style = 0;
  WNDPROC proc = nullptr;
};

struct ModalCount {
  int count = 0;
  bool wasEnabled = true;
};

// Everything touched from other threads sits behind `mutex`: the queue, the live-handle set,
// the tasks and the running flag.
struct QueueState {
  std::mutex mutex;
  std::condition_variable cv;  // for the headless backend's waits
  std::deque<MSG> queue;
  std::deque<MSG> idle;  // tasks that join the queue once the loop finds nothing else to do
  std::unordered_set<uintptr_t> live;
  std::unordered_map<uintptr_t, std::function<void()>> tasks;
  uint64_t nextTask = 1;
  bool running = false;
};

struct WindowTable {
  std::map<std::string, ClassRec> classes;
  std::map<uintptr_t, std::unique_ptr<WindowRec>> windows;
  std::vector<HWND> zorder;  // front first
  uintptr_t nextHandle = 0x1000;
  HWND active = nullptr;
};

struct PointerState {
  HWND capture = nullptr;
  CPoint cursor;
  HWND pointerWindow = nullptr;
  HWND trackLeave = nullptr;
  HWND trackHover = nullptr;
  uint64_t hoverStart = 0;
  uint64_t hoverTime = 400;
  CPoint hoverPoint;
  int wheelRest = 0;
  // Double clicks.
  int lastButton = -1;
  uint64_t lastPressTime = 0;
  CPoint lastPressPoint;
  HWND lastPressWindow = nullptr;
  // Our own caption drag (headless, or where the window system does not do it).
  HWND dragWindow = nullptr;
  CPoint dragOffset;
  int cursorShape = IDC_ARROW;
};

struct KeyboardState {
  bool keys[256] = {};
  bool numLock = true;
  bool textInput = false;
  HWND textInputWindow = nullptr;
  HWND rawKeyboardWindow = nullptr;
};

struct TimerTable {
  std::vector<Timer> timers;
  uintptr_t nextTimerId = 0x7F00;
};

struct ModalTable {
  std::map<uintptr_t, ModalCount> modal;
};

struct State {
  // UI thread only, except `queue`.
  std::unique_ptr<Backend> backend;
  Native::Backend kind = Native::Backend::Auto;
  std::thread::id uiThread;
  QueueState queue;
  WindowTable windows;
  PointerState pointer;
  KeyboardState keyboard;
  TimerTable timers;
  ModalTable modal;
};

State& S();
uintptr_t Id(HWND h);
bool OnUi();
uint64_t Clock();

// NativeQueue.cpp
// Queues an input or system message from the UI thread (pointer moves to the same window merge).
void Enqueue(HWND h, UINT message, WPARAM wp, LPARAM lp);
// Drops a destroyed window's queued messages and tasks and forgets its handle.
void DropQueued(HWND h);

// NativeWindows.cpp
WindowRec* Alive(HWND h);  // null for gone and dying windows
// Calls the procedure of a window that may be dying (destroy messages), tracking handler
// depth so that a destroy from inside a handler waits until the handler returns.
LRESULT CallProc(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// True when owner is h's owner, its owner's owner, ...
bool IsOwnedBy(HWND h, HWND owner);
void FinishDestroy(WindowRec* w);
void MoveWindowTo(WindowRec* w, CPoint topLeft, bool toBackend);

// NativeActivation.cpp
void ZRemove(HWND h);
void ZFront(HWND h);  // front of its band: topmost windows stay above the others
// Moves the activation (and so the keyboard focus). fromSystem: the window system already
// focused the window, so it is not asked again.
HWND Activate(HWND target, WPARAM how, bool fromSystem);
// The front-most visible, enabled window owned (at any depth) by h: its modal dialog.
HWND FrontOwnedEnabled(HWND h);
void DeactivatePopupsOver(HWND h, HWND activateInstead);

// NativePaint.cpp
// WM_PAINT for the top-most window with a pending update whose paint is not held. When every
// such window is held, *heldUntil becomes the earliest end of a hold.
bool TakePaint(MSG* out, HWND h, UINT mn, UINT mx, std::chrono::steady_clock::time_point* heldUntil);

// NativeInput.cpp
void TextInputFollowFocus();
void ReleaseCaptureOf(HWND h);
WPARAM KeyFlags();
CPoint ToClient(WindowRec* w, CPoint screen);

// NativeTimers.cpp
void QueueDue();  // due timers and hover checks become queued messages
uint64_t NextDeadline();

// QuitRequests.cpp
void DispatchQuitRequest(const MSG& msg);
void PostPendingQuit();  // delivers requests made before the layer ran

// NativeModal.cpp
// Input for a disabled window goes nowhere; its modal dialog comes to the front instead.
WindowRec* ModalTargetFor(WindowRec* w);

}  // namespace DUI::detail
