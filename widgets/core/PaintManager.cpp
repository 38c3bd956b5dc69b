// The manager's life with its window: set-up and tear-down, the control lists, forgetting a
// control everywhere, and the window calls it makes for its controls. Input routing, rendering,
// the image cache, the timer table and the overlay live in the PaintManager*.cpp beside it.
#include "widgets/core/PaintManager.h"

#include <algorithm>

#include "base/ProgramFolder.h"
#include "platform/gui/Native.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MAirBladder.h"
#include "widgets/core/MTooltipWnd.h"
#include "widgets/core/MWindow.h"
#include "widgets/core/Manager.h"

namespace DUI {

PaintManager::PaintManager() = default;

// DestroyData does nothing when Init never succeeded, so the ClearAllControls and ClearImgResInfo
// calls after it are still needed to free what was added to a manager that was never initialised.
PaintManager::~PaintManager() {
  // No tick may reach a half-destroyed manager.
  CMTimer::KillTimer();
  DestroyData();
  ClearAllControls();
  ClearImgResInfo();
}

// Returns a path under the program folder's skins directory for the current theme. Backslashes in
// both the name and the theme become '/', and a theme without a trailing '/' gets one. For
// example, with a theme of "theme1", the name "icon\\a.png" gives ProgramFolder() +
// "skins/theme1/icon/a.png".
std::string PaintManager::SkinPath(const std::string& name) {
  // A device picture may come as an absolute path; it is used as given.
  if (!name.empty() && name[0] == '/') return name;
  std::string rel = name;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  std::string theme = Manager::GetTheme();
  std::replace(theme.begin(), theme.end(), '\\', '/');
  if (!theme.empty() && theme.back() != '/') theme += '/';
  return base::ProgramFolder() + "skins/" + theme + rel;
}

// A null or dead window leaves the manager untouched and not initialised, so a later DestroyData
// is a no-op. m_tickHwnd is set alongside m_hwnd and cleared last in DestroyData.
void PaintManager::Init(HWND hwnd, MWindow* owner) {
  if (!hwnd || !Native::IsWindow(hwnd)) return;
  m_hwnd = hwnd;
  m_tickHwnd.store(hwnd);
  m_owner = owner;
  const std::string fonts = base::ProgramFolder() + "font/";
  // Missing files are skipped: the library's own Semibold face below stands in.
  AddTempFont("Open Sans", fonts + "OpenSans-Regular.ttf");
  AddTempFont("Open Sans Semibold", fonts + "OpenSans-Semibold.ttf");
  m_initialised = true;
  // These scroll resource ids replace any that SetScrollResID set before Init.
  m_scrollV = 102;
  m_scrollH = 101;
  // The result is ignored: when the resource is missing or registers no family, the window still
  // comes up.
  AddGDITempFont(106, "TTF");
}

// Guarded by m_initialised, so WM_NCDESTROY and the destructor together tear down once. Timers
// stop before the controls are deleted so that no tick or OnTimer reaches a deleted control. The
// hover, focus, press and caret pointers are nulled after the controls go, since they may point at
// them.
void PaintManager::DestroyData() {
  if (!m_initialised) return;
  KillMTimer();
  ClearTimers();
  // The caret blinks on a plain window timer that is not in m_timers, so it is killed here, and
  // only while the window still exists.
  if (m_hwnd && Native::IsWindow(m_hwnd)) Native::KillTimer(m_hwnd, TIMER_CARET);
  ClearTooltip();
  m_tooltipWnd.reset();
  m_balloon.reset();
  ClearAllControls();
  ClearImgResInfo();
  ClearTempFont();
  m_bkImage.reset();
  m_back.Reset();
  m_hover = m_focus = m_pressed = m_caretOwner = nullptr;
  m_initialised = false;
  m_tickHwnd.store(nullptr);
}

MControl* PaintManager::CreateControl(MObject* parent, const char* className, unsigned id, CRect rect,
                                      const char* title, int visible, int enabled) {
  return CreateControl(1, parent, className, id, rect, title, visible, enabled);
}

MControl* PaintManager::CreateArea(MObject* parent, const char* className, unsigned id, CRect rect,
                                   const char* title, int visible, int enabled) {
  return CreateControl(0, parent, className, id, rect, title, visible, enabled);
}

// The factory gives null for an unknown class name, and then nothing is listed. The manager is set
// before InitControl so InitControl can use it. Listing hands ownership to this manager: Clear*
// and RemoveControl delete the control.
MControl* PaintManager::CreateControl(int kind, MObject* parent, const char* className, unsigned id, CRect rect,
                                      const char* title, int visible, int enabled) {
  MControl* control = ControlFactory::Create(FactoryKind::Window, className, parent, id, rect, title, visible, enabled);
  if (!control) return nullptr;
  control->SetManager(this);
  control->InitControl(this);
  AddControl(control, kind);
  return control;
}

// A manager already set on the control is kept. Any kind other than 0 goes to the control list. A
// pointer added twice is listed twice.
void PaintManager::AddControl(MControl* control, int kind) {
  if (!control) return;
  if (!control->GetManager()) control->SetManager(this);
  if (kind == 0) {
    Lock lock(m_areasLock);
    m_areas.push_back(control);
  } else {
    Lock lock(m_controlsLock);
    m_controls.push_back(control);
  }
}

// The control list is searched before the area list. Each top-level control is tested itself and
// then through its own GetControl before the next one, so with repeated ids the first in list
// order wins. Null when no control matches.
MControl* PaintManager::GetControl(unsigned id) {
  {
    Lock lock(m_controlsLock);
    for (MControl* c : m_controls) {
      if (c->GetControlID() == id) return c;
      if (MControl* found = c->GetControl(id)) return found;
    }
  }
  Lock lock(m_areasLock);
  for (MControl* c : m_areas) {
    if (c->GetControlID() == id) return c;
    if (MControl* found = c->GetControl(id)) return found;
  }
  return nullptr;
}

// Returns a copy taken under the lock, so callers can walk it while the list changes.
std::vector<MControl*> PaintManager::GetControls() const {
  Lock lock(m_controlsLock);
  return m_controls;
}

std::vector<MControl*> PaintManager::GetAreas() const {
  Lock lock(m_areasLock);
  return m_areas;
}

// Only controls listed by this manager are deleted; anything else gives 0 and is left alone. The
// rectangle is read before the delete so the area the control covered is repainted. Focus is
// cleared through SetFocusControl so the control gets its focus-off call while it still exists.
int PaintManager::RemoveControl(MControl* control) {
  if (!control) return 0;
  bool found = false;
  {
    Lock lock(m_controlsLock);
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it != m_controls.end()) {
      m_controls.erase(it);
      found = true;
    }
  }
  if (!found) {
    Lock lock(m_areasLock);
    auto it = std::find(m_areas.begin(), m_areas.end(), control);
    if (it != m_areas.end()) {
      m_areas.erase(it);
      found = true;
    }
  }
  if (!found) return 0;
  const CRect rect = control->GetRect();
  if (m_focus == control) SetFocusControl(nullptr);
  delete control;
  InvalidateRect(rect, 0);
  return 1;
}

// The list is swapped out under the lock and deleted outside it. A destructor that calls
// ForgetControl then finds an empty list rather than changing the vector being walked.
void PaintManager::ClearAreaControls() {
  std::vector<MControl*> list;
  {
    Lock lock(m_areasLock);
    list.swap(m_areas);
  }
  for (MControl* c : list) delete c;
}

void PaintManager::ClearControls() {
  std::vector<MControl*> list;
  {
    Lock lock(m_controlsLock);
    list.swap(m_controls);
  }
  for (MControl* c : list) delete c;
}

void PaintManager::ClearAllControls() {
  ClearAreaControls();
  ClearControls();
}

// m_captured records that this manager took the capture, so ReleaseCapture releases only a capture
// taken here.
void PaintManager::SetCapture() {
  if (!m_hwnd) return;
  Native::SetCapture(m_hwnd);
  m_captured = 1;
}

void PaintManager::ReleaseCapture() {
  if (m_captured) Native::ReleaseCapture();
  m_captured = 0;
}

LRESULT PaintManager::SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_hwnd ? Native::SendMessage(m_hwnd, msg, wParam, lParam) : 0;
}

bool PaintManager::PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_hwnd && Native::PostMessage(m_hwnd, msg, wParam, lParam);
}

CRect PaintManager::GetClientRect() const {
  CRect r;
  if (m_hwnd) Native::GetClientRect(m_hwnd, &r);
  return r;
}

CRect PaintManager::GetWindowRect() const {
  CRect r;
  if (m_hwnd) Native::GetWindowRect(m_hwnd, &r);
  return r;
}

CSize PaintManager::GetClientSize() const {
  const CRect r = GetClientRect();
  return CSize(r.Width(), r.Height());
}

// Shape 0 leaves the current cursor as it is.
void PaintManager::SetCursorShape(int shape) {
  if (shape) Native::SetCursor(Native::LoadCursor(shape));
}

// Drops every reference the manager holds to the control without deleting it, unlike
// RemoveControl. A pressed control also clears the held buttons and the capture so later moves are
// not routed to it. Erase-remove takes out every copy from both lists.
void PaintManager::ForgetControl(MControl* control) {
  if (!control) return;
  if (m_hover == control) m_hover = nullptr;
  if (m_pressed == control) {
    m_pressed = nullptr;
    m_lButtonHeld = m_rButtonHeld = 0;
    ReleaseCapture();
  }
  if (m_focus == control) m_focus = nullptr;
  if (m_tooltipOwner == control) ClearTooltip();
  if (m_caretOwner == control) {
    m_caretOwner = nullptr;
    m_caretVisible = m_caretShown = 0;
    if (m_hwnd && Native::IsWindow(m_hwnd)) Native::KillTimer(m_hwnd, TIMER_CARET);
  }
  DeleteTimer(control);
  KillTimer(control);
  {
    Lock lock(m_controlsLock);
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
  }
  Lock lock(m_areasLock);
  m_areas.erase(std::remove(m_areas.begin(), m_areas.end(), control), m_areas.end());
}

// Only hover and the tooltip are dropped; focus, press, caret and timers are kept for a control
// that is merely hidden.
void PaintManager::ForgetHidden(MControl* control) {
  if (m_hover == control) m_hover = nullptr;
  if (m_tooltipOwner == control) ClearTooltip();
}

}  // namespace DUI
