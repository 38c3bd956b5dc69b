// The display scale at the window system's edge: the core and the program speak logical pixels,
// the backends device pixels. Window rectangles go out × S; points, screen and work areas come
// back ÷ S. A point is converted relative to the window it belongs to (the capture, or the
// window under it), so a click on a window's first device pixel is on its first logical pixel
// whatever the rounding of the window's place on the display.
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/gui/Native.h"
#include "platform/gui/Surface.h"
#include "platform/gui/detail/NativeState.h"

namespace DUI {
namespace detail {
namespace {

std::atomic<double> g_scale{1.0};

std::string& ClassStore() {
  static std::string name;
  return name;
}

int FloorDiv(int device, double k) { return static_cast<int>(std::floor(device / k + 1e-9)); }

HWND TopWindowAtDevice(CPoint device) {
  for (HWND h : S().windows.zorder) {
    WindowRec* w = Alive(h);
    if (w && w->visible && !w->minimized && DeviceRect(*w).PtInRect(device)) return h;
  }
  return nullptr;
}

}  // namespace

double Scale() { return g_scale.load(std::memory_order_relaxed); }

int DeviceLength(int logical) { return Surface::PixelsFor(logical, Scale()); }

int DevicePos(int logical) {
  const double k = Scale();
  return k == 1.0 ? logical : static_cast<int>(std::lround(logical * k));
}

CRect DeviceRect(const WindowRec& w) { return DeviceArea(w.rect); }

CRect DeviceArea(const CRect& logical) {
  const int left = DevicePos(logical.left), top = DevicePos(logical.top);
  return CRect(left, top, left + DeviceLength(logical.Width()), top + DeviceLength(logical.Height()));
}

CPoint LogicalPoint(CPoint device, HWND ref) {
  const double k = Scale();
  if (k == 1.0) return device;
  WindowRec* w = Alive(ref);
  if (!w) w = Alive(TopWindowAtDevice(device));
  if (w) {
    const CRect d = DeviceRect(*w);
    return CPoint(w->rect.left + FloorDiv(device.x - d.left, k), w->rect.top + FloorDiv(device.y - d.top, k));
  }
  return CPoint(FloorDiv(device.x, k), FloorDiv(device.y, k));
}

CRect LogicalArea(const CRect& device) {
  const double k = Scale();
  if (k == 1.0) return device;
  // Only whole logical pixels inside the area: a window fitted to it stays on the display.
  return CRect(static_cast<int>(std::ceil(device.left / k - 1e-9)), static_cast<int>(std::ceil(device.top / k - 1e-9)),
               FloorDiv(device.right, k), FloorDiv(device.bottom, k));
}

int LogicalPos(int device) {
  const double k = Scale();
  return k == 1.0 ? device : static_cast<int>(std::lround(device / k));
}

std::string ApplicationClass() {
  if (!ClassStore().empty()) return ClassStore();
  // By default the program's file name in lower case, the desktop files' convention (SDL
  // would take the name as it is: "Tavrick").
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string name(path, static_cast<size_t>(n));
  name = name.substr(name.find_last_of('/') + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace detail

namespace Native {

bool SetScale(double scale) {
  if (!(scale >= 0.5 && scale <= 8.0)) return false;
  if (!detail::S().windows.windows.empty()) return false;
  detail::g_scale.store(scale, std::memory_order_relaxed);
  return true;
}

double GetScale() { return detail::Scale(); }

std::string GetDisplayResources() {
  detail::Backend* b = detail::CurrentBackendImpl();
  return b ? b->DisplayResources() : std::string();
}

void SetApplicationClass(const std::string& name) { detail::ClassStore() = name; }

}  // namespace Native
}  // namespace DUI
