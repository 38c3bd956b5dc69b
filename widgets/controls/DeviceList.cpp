/*
 * Shows connected devices as a row of cards, plus a small battery gauge and a labelled status
 * tile. CDeviceList owns every Device it is given and keeps m_online, a borrowed subset of the
 * online ones, which Relayout rebuilds and lays out. Selection is kept both as an index into
 * m_online and as the selected device's key, so it follows its device when the row changes.
 * Mutators run only on the UI thread: they change state under m_lock, call Relayout when online
 * state or size may change, and then repaint. Pointer moves set the hover card, a release selects
 * a card and sends NOTIFY_CLICK, and the cards are drawn from the cached surface.
 */
#include "widgets/controls/DeviceList.h"

#include <cairo.h>

#include <algorithm>

#include "base/Trace.h"
#include "platform/gui/Native.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

// The text layer's family check (platform/gui/Canvas.h); declared here because that header's
// text-format constants collide with the widget library's own.
namespace DUI::Fonts {
bool HasFamily(const std::string& family);
}

namespace DUI {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Looked up first among the manager's temporary fonts, then as an installed family; see
// CardFontFace.
constexpr const char* kCardFace = "\xE9\xBB\x91\xE4\xBD\x93";  // the bold-sans face the skin names
constexpr uint32_t kCardFill = 0x82050505;
// Fills the single remaining cell in place of the segment image.
constexpr uint32_t kLowBattery = 0xFFFF0000;

// Draws a part of an image at its own size, never reading outside the image.
void DrawPart(HDC& dc, const ImgResInfo* img, int x, int y, int sx, int sy, int sw, int sh) {
  // A negative source x moves the destination right and shortens the width, e.g. x=100, sx=-3,
  // sw=10 gives x=103, sw=7, sx=0; width and height are then cut to the whole strip (frameWidth *
  // count).
  if (!img || !img->image) return;
  const int iw = img->frameWidth * img->count, ih = img->height;
  if (sx < 0) {
    x -= sx;
    sw += sx;
    sx = 0;
  }
  sw = std::min(sw, iw - sx);
  sh = std::min(sh, ih - sy);
  if (sw <= 0 || sh <= 0) return;
  MRender::DrawImage(dc, img->image, CRect(x, y, x + sw, y + sh), sx, sy, sw, sh);
}

// The whole strip's width, every frame included; 0 for a null image.
int ImageWidth(const ImgResInfo* img) { return img ? img->frameWidth * img->count : 0; }

}  // namespace

// Maps a percentage to a number of cells, e.g. 60 gives 3 and 24 gives 1. Level 0 gives one cell
// only when zeroDrawsRed is set, and negative levels give none.
int BatterySegments(int level, bool zeroDrawsRed) {
  if (level >= 75) return 4;
  if (level >= 50) return 3;
  if (level >= 25) return 2;
  if (level >= 1) return 1;
  if (level == 0 && zeroDrawsRed) return 1;
  return 0;
}

// --- CDeviceList -----------------------------------------------------------------------------

CDeviceList::CDeviceList(MObject* parent, unsigned id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {
  m_imageCount = 1;
}

// m_online only borrows pointers from m_devices, so it is cleared along with them.
CDeviceList::~CDeviceList() {
  Lock lock(m_lock);
  for (Device* d : m_devices) delete d;
  m_devices.clear();
  m_online.clear();
}

// Lays the cards out for the rect the control has once initialised.
void CDeviceList::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  Relayout();
}

// Logs the refused call by name; the caller returns without touching state.
bool CDeviceList::OnUiThread(const char* what) const {
  if (Native::IsUiThread()) return true;
  base::Trace(base::TraceLevel::Error, "CDeviceList::%s called off the UI thread: ignored", what);
  return false;
}

// Null when there is no manager, no file name or no loaded image, and every draw step skips a null
// skin.
ImgResInfo* CDeviceList::LoadSkin(const std::string& file, int count) {
  if (!m_manager || file.empty()) return nullptr;
  ImgResInfo* info = m_manager->AddImgResInfo(file, count);
  return (info && info->image) ? info : nullptr;
}

// Linear search by key, so with duplicate keys the first one added wins. Callers hold m_lock.
CDeviceList::Device* CDeviceList::Find(int key) {
  for (Device* d : m_devices)
    if (d->key == key) return d;
  return nullptr;
}

// The face is cached after the first call, so a font registered later is not picked up; the
// manager's default font is the last fallback.
std::string CDeviceList::CardFontFace() {
  if (!m_fontFace.empty()) return m_fontFace;
  std::string face = m_manager ? m_manager->FindTempFont(kCardFace) : std::string();
  if (face.empty() && Fonts::HasFamily(kCardFace)) face = kCardFace;
  if (face.empty()) face = Manager::GetFontName();
  m_fontFace = face;
  return face;
}

// Returns the index in m_devices, which counts offline devices too, not a card index; -1 off the
// UI thread. Keys are not checked for duplicates.
int CDeviceList::AddDevice(const std::string& name, int key, const std::string& picture) {
  if (!OnUiThread("AddDevice")) return -1;
  auto* d = new Device;
  d->name = name;
  d->key = key;
  d->picture = LoadSkin(picture, 1);
  int index;
  {
    Lock lock(m_lock);
    m_devices.push_back(d);
    index = static_cast<int>(m_devices.size()) - 1;
    Relayout();
  }
  UpdateControl(1, 0);
  return index;
}

// Relayout with an empty list then sets the selection to -1.
void CDeviceList::ClearList() {
  if (!OnUiThread("ClearList")) return;
  {
    Lock lock(m_lock);
    for (Device* d : m_devices) delete d;
    m_devices.clear();
    m_online.clear();
    m_hover = -1;
    m_select = 0;
    m_selectKeyValid = false;
    m_virtualHeight = m_virtualWidth = 0;
    if (m_vbar) m_vbar->SetScrollMaxRange(0);
    if (m_hbar) m_hbar->SetScrollMaxRange(0);
    Relayout();
  }
  UpdateControl(1, 0);
}

// which 0 is the USB link and 1 the wireless one; any other value, or an unknown key, changes
// nothing and skips the repaint.
void CDeviceList::SetDeviceState(int key, int which, int value) {
  if (!OnUiThread("SetDeviceState")) return;
  {
    Lock lock(m_lock);
    Device* d = Find(key);
    if (!d || (which != 0 && which != 1)) return;
    (which == 0 ? d->usb : d->wireless) = value;
    Relayout();
  }
  UpdateControl(1, 0);
}

void CDeviceList::SetDeviceNoAccess(int key, int noAccess) {
  if (!OnUiThread("SetDeviceNoAccess")) return;
  {
    Lock lock(m_lock);
    Device* d = Find(key);
    if (!d) return;
    // Stored as 0 or 1; Relayout follows because a locked card may change the row.
    d->noAccess = noAccess ? 1 : 0;
    Relayout();
  }
  UpdateControl(1, 0);
}

// 1 only when flagged and neither link is up, the same test DrawCard uses to draw the card locked.
int CDeviceList::GetDeviceNoAccess(int key) {
  Lock lock(m_lock);
  Device* d = Find(key);
  return d && d->noAccess && d->usb <= 0 && d->wireless <= 0 ? 1 : 0;
}

void CDeviceList::SetNoAccessText(const std::string& text) {
  if (!OnUiThread("SetNoAccessText")) return;
  m_noAccessText = text;
  UpdateControl(1, 0);
}

void CDeviceList::SetLockImage(const std::string& file) {
  if (!OnUiThread("SetLockImage")) return;
  m_lockImage = LoadSkin(file, 1);
  UpdateControl(1, 0);
}

void CDeviceList::SetAllDeviceState(int value) {
  if (!OnUiThread("SetAllDeviceState")) return;
  {
    Lock lock(m_lock);
    for (Device* d : m_devices) d->usb = d->wireless = value;
    Relayout();
  }
  UpdateControl(1, 0);
}

// Both link values ORed together; 0 for an unknown key.
int CDeviceList::GetDeviceState(int key) {
  Lock lock(m_lock);
  Device* d = Find(key);
  return d ? (d->wireless | d->usb) : 0;
}

// Battery state does not change the layout, so there is no Relayout.
void CDeviceList::SetDeviceBattery(int key, int charging, int level) {
  if (!OnUiThread("SetDeviceBattery")) return;
  {
    Lock lock(m_lock);
    Device* d = Find(key);
    if (!d) return;
    d->charging = charging;
    d->battery = level;
  }
  UpdateControl(1, 0);
}

void CDeviceList::SetDeviceVersion(int key, int version) {
  if (!OnUiThread("SetDeviceVersion")) return;
  {
    Lock lock(m_lock);
    Device* d = Find(key);
    if (!d) return;
    d->version = version;
  }
  UpdateControl(1, 0);
}

void CDeviceList::SetVersionDesc(const std::string& text) {
  if (!OnUiThread("SetVersionDesc")) return;
  m_versionDesc = text;
  UpdateControl(1, 0);
}

// The online subset as of the last Relayout.
int CDeviceList::GetOnlineDevCount() {
  Lock lock(m_lock);
  return static_cast<int>(m_online.size());
}

// An unknown or offline key falls back to the first card; with no cards the selection becomes -1.
void CDeviceList::SetSelectDevice(int key) {
  if (!OnUiThread("SetSelectDevice")) return;
  {
    Lock lock(m_lock);
    int found = -1;
    for (size_t i = 0; i < m_online.size(); ++i)
      if (m_online[i]->key == key) {
        found = static_cast<int>(i);
        break;
      }
    if (found < 0 && !m_online.empty()) found = 0;
    m_select = found;
    m_selectKeyValid = found >= 0;
    if (found >= 0) m_selectKey = m_online[static_cast<size_t>(found)]->key;
  }
  UpdateControl(1, 0);
}

// Returns a key, not an index, with the index clamped into range; 0 with no cards.
int CDeviceList::GetSelectDevice() {
  Lock lock(m_lock);
  if (m_online.empty()) return 0;
  const size_t i = static_cast<size_t>(std::clamp(m_select, 0, static_cast<int>(m_online.size()) - 1));
  return m_online[i]->key;
}

// Wraps one step, e.g. with 3 cards, 2 + 1 goes to 0 and 0 - 1 goes to 2; any other step that
// leaves the range also lands on an end.
void CDeviceList::SetSelectIndex(int delta) {
  if (!OnUiThread("SetSelectIndex")) return;
  {
    Lock lock(m_lock);
    const int n = static_cast<int>(m_online.size());
    if (n == 0) return;
    int s = m_select + delta;
    if (s < 0) s = n - 1;
    if (s >= n) s = 0;
    m_select = s;
    m_selectKey = m_online[static_cast<size_t>(s)]->key;
    m_selectKeyValid = true;
  }
  UpdateControl(1, 0);
}

// Out-of-range indices are ignored. m_lock is recursive, so holding it across UpdateControl is
// allowed.
void CDeviceList::SetSelectItem(int index) {
  if (!OnUiThread("SetSelectItem")) return;
  Lock lock(m_lock);
  if (index < 0 || index >= static_cast<int>(m_online.size())) return;
  m_select = index;
  m_selectKey = m_online[static_cast<size_t>(index)]->key;
  m_selectKeyValid = true;
  UpdateControl(1, 0);
}

int CDeviceList::GetSelectItem() {
  Lock lock(m_lock);
  return m_select;
}

// Despite the name, returns the key of the online card at index, or 0.
int CDeviceList::GetItemDeviceType(int index) {
  Lock lock(m_lock);
  if (index < 0 || index >= static_cast<int>(m_online.size())) return 0;
  return m_online[static_cast<size_t>(index)]->key;
}

// Counts every device, offline ones included, while the hover and selection indices count only
// online cards.
int CDeviceList::GetItemCount() {
  Lock lock(m_lock);
  return static_cast<int>(m_devices.size());
}

int CDeviceList::GetHoverItem() {
  Lock lock(m_lock);
  return m_hover;
}

// Absolute rects, in card order; offline devices have none.
std::vector<CRect> CDeviceList::GetCardRects() {
  Lock lock(m_lock);
  std::vector<CRect> out;
  for (Device* d : m_online) out.push_back(d->card);
  return out;
}

void CDeviceList::SetBatteryBkg(const std::string& file) {
  m_batteryBkg = LoadSkin(file, 1);
  UpdateControl(1, 0);
}

void CDeviceList::SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile) {
  m_batteryValue = LoadSkin(valueFile, 1);
  m_charge = LoadSkin(chargeFile, 1);
  UpdateControl(1, 0);
}

void CDeviceList::SetDevModeImage(const std::string& file) {
  // Loaded as three frames; DrawCard draws frame 0.
  m_modeImage = LoadSkin(file, 3);
  UpdateControl(1, 0);
}

void CDeviceList::SetControlRect(CRect rect) {
  // The base sets m_rect first, so Relayout sees the new size.
  MPanel::SetControlRect(rect);
  Lock lock(m_lock);
  Relayout();
}

// Gaps are 20 pixels. For W=1000 and two cards, width=(1000-60+30)/2=485 and x=(1000-1010+20)/2=5,
// so the cards span 5..490 and 510..995. One card is kSingleCardWidth wide at x=(W-790+20)/2, e.g.
// 115.
void CDeviceList::Relayout() {
  Lock lock(m_lock);
  m_online.clear();
  for (Device* d : m_devices)
    if (d->Online()) m_online.push_back(d);
  const int n = static_cast<int>(m_online.size());
  const int W = m_rect.Width(), H = m_rect.Height();
  int width, x;
  if (n <= 1) {
    width = kSingleCardWidth;
    x = (W - 790 * n + 20) / 2;
  } else {
    width = (W - 30 * n + 30) / n;
    x = (W - (width + 20) * n + 20) / 2;
  }
  // Cards are centred vertically, and all rects are absolute (offset by m_rect).
  const int y = (H - kCardHeight) / 2;
  // Offline devices get empty rects, which DrawControl skips.
  for (Device* d : m_devices) d->card = CRect();
  for (Device* d : m_online) {
    d->card = CRect(m_rect.left + x, m_rect.top + y, m_rect.left + x + width, m_rect.top + y + kCardHeight);
    x += width + 20;
  }
  // The selection follows its device while it stays online; else it is clamped.
  int select = -1;
  if (m_selectKeyValid)
    for (int i = 0; i < n; ++i)
      if (m_online[static_cast<size_t>(i)]->key == m_selectKey) select = i;
  // When the selected device went offline, the old index is clamped, e.g. 3 with two cards left
  // becomes 1.
  if (select < 0) select = n == 0 ? -1 : std::clamp(m_select, 0, n - 1);
  m_select = select;
  m_selectKeyValid = select >= 0;
  if (select >= 0) m_selectKey = m_online[static_cast<size_t>(select)]->key;
  // Card indices may have shifted, so the hover is reset until the next move.
  m_hover = -1;
}

// An index into m_online; -1 outside the control or between cards.
int CDeviceList::CardAt(CPoint pt) {
  Lock lock(m_lock);
  if (!m_rect.PtInRect(pt)) return -1;
  for (size_t i = 0; i < m_online.size(); ++i)
    if (m_online[i]->card.PtInRect(pt)) return static_cast<int>(i);
  return -1;
}

int CDeviceList::OnControlMouseMove(unsigned, CPoint pt) {
  const int card = CardAt(pt);
  bool changed;
  {
    Lock lock(m_lock);
    changed = card != m_hover;
    m_hover = card;
  }
  if (m_manager && m_rect.PtInRect(pt)) m_manager->SetCursorShape(card >= 0 ? IDC_HAND : IDC_ARROW);
  // Repaints only when the hovered card changes.
  if (changed) UpdateControl(1, 0);
  return m_rect.PtInRect(pt) ? 1 : 0;
}

int CDeviceList::OnControlSetCursor(unsigned, CPoint pt) {
  if (!m_rect.PtInRect(pt) || !m_manager) return 0;
  m_manager->SetCursorShape(CardAt(pt) >= 0 ? IDC_HAND : IDC_ARROW);
  return 1;
}

// A press only sets the cursor; selection waits for the release.
int CDeviceList::OnControlLButtonDown(unsigned, CPoint pt) {
  if (CardAt(pt) >= 0 && m_manager) m_manager->SetCursorShape(IDC_HAND);
  return 1;
}

// The card under the release is selected even when the press was elsewhere; the repaint is
// requested before the parent is told.
int CDeviceList::OnControlLButtonUp(unsigned, CPoint pt) {
  const int card = CardAt(pt);
  if (card < 0) return 1;
  {
    Lock lock(m_lock);
    m_select = card;
    m_selectKey = m_online[static_cast<size_t>(card)]->key;
    m_selectKeyValid = true;
  }
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  if (m_manager) m_manager->SetCursorShape(IDC_ARROW);
  return 1;
}

// Scroll events are swallowed without moving anything.
int CDeviceList::OnControlScroll(int, unsigned, CPoint) { return 1; }

void CDeviceList::DrawCard(HDC& dc, const Device& d, bool hover, bool selected) {
  const CRect c = d.card;
  const Color accent(Manager::GetSelectColor());
  // Hover swaps the border for the accent colour, and the selected card gets an accent bar along
  // its bottom.
  MRender::DrawRoundRectange(dc, c.left, c.top, c.Width(), c.Height(), 6, Color(kCardFill),
                             hover ? accent : Color(kCardFill), 2, true);
  if (selected) MRender::DrawColor(dc, CRect(c.left + 24, c.bottom - 6, c.right - 24, c.bottom - 4), accent);

  // A card we may not open: its picture at 40 %, a lock where the link goes, no battery.
  const bool locked = d.noAccess > 0 && d.usb <= 0 && d.wireless <= 0;
  // The picture, fitted into its box keeping its aspect ratio.
  const CRect box(c.left + 50, c.top + 50, c.right - 50, c.bottom - 20);
  if (d.picture && d.picture->image && box.Width() > 0 && box.Height() > 0) {
    const int pw = ImageWidth(d.picture), ph = d.picture->height;
    if (pw > 0 && ph > 0) {
      int w, h;
      // Fits the wider side, e.g. a 200x100 picture in a 300x300 box gives 300x150, placed 75
      // pixels down.
      if (static_cast<int64_t>(pw) * box.Height() > static_cast<int64_t>(ph) * box.Width()) {
        w = box.Width();
        h = static_cast<int>(static_cast<int64_t>(ph) * w / pw);
      } else {
        h = box.Height();
        w = static_cast<int>(static_cast<int64_t>(pw) * h / ph);
      }
      const int x = box.left + (box.Width() - w) / 2, y = box.top + (box.Height() - h) / 2;
      // Drawn into a group and painted at 0.4 alpha, so a locked picture fades as a whole.
      if (locked) cairo_push_group(dc);
      MRender::DrawImage(dc, d.picture->image, CRect(x, y, x + w, y + h), 0, 0, pw, ph);
      if (locked) {
        cairo_pop_group_to_source(dc);
        cairo_paint_with_alpha(dc, 0.4);
      }
    }
  }

  const std::string face = CardFontFace();
  if (locked) {
    if (m_lockImage)
      DrawPart(dc, m_lockImage, c.right - 60, c.top + 20, 0, 0, ImageWidth(m_lockImage), m_lockImage->height);
    if (!d.name.empty()) {
      FontSpec big{face, 25, FontStyleBold};
      MRender::DrawTextW(dc, CRect(c.left + 20, c.top + 20, c.right - 70, c.top + 50), d.name.c_str(),
                         Color(0xFFFFFFFF), big, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    FontSpec small{face, 16, FontStyleRegular};
    MRender::DrawTextW(dc, CRect(c.left + 20, c.top + 54, c.right - 20, c.top + 80), m_noAccessText.c_str(),
                       Color(0xFFFFB020), small, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    return;
  }

  // The battery.
  if (m_batteryValue && m_charge && d.battery > 0) {
    const int a = c.right - 231;
    if (m_batteryBkg) DrawPart(dc, m_batteryBkg, a + 30, c.top + 20, 0, 0, ImageWidth(m_batteryBkg), m_batteryBkg->height);
    // The cell width comes from a four-cell strip with 2-pixel gaps, e.g. a 46-pixel strip gives
    // 10-pixel cells 12 apart.
    const int s = (ImageWidth(m_batteryValue) - 6) / 4;
    const int vh = m_batteryValue->height;
    if (s > 0) {
      const int n = BatterySegments(d.battery, false);
      if (n == 1) {
        MRender::DrawColor(dc, CRect(a + 34, c.top + 24, a + 34 + s, c.top + 24 + vh), Color(kLowBattery));
      } else {
        for (int i = 0; i < n; ++i) DrawPart(dc, m_batteryValue, a + 34 + i * (s + 2), c.top + 24, 0, 0, s, vh);
      }
    }
    // Sits past the background's width, which counts as 0 when no background is loaded.
    if (d.charging == 1)
      DrawPart(dc, m_charge, a + ImageWidth(m_batteryBkg) + 35, c.top + 20, 0, 0, ImageWidth(m_charge), m_charge->height);
  }

  if (m_modeImage && m_modeImage->frameWidth > 0)
    MRender::DrawImage(dc, m_modeImage->image, CRect(c.right - 90, c.top + 25, c.right - 70, c.top + 45), 0, 0,
                       m_modeImage->frameWidth, m_modeImage->height);

  FontSpec small{face, 16, FontStyleRegular};
  // "USB" whenever the USB value is positive, even when wireless is set too.
  MRender::DrawTextW(dc, CRect(c.right - 65, c.top + 20, c.right - 5, c.top + 50), d.usb > 0 ? "USB" : "2.4G",
                     Color(0xFFFFFFFF), small, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (!d.name.empty()) {
    FontSpec big{face, 25, FontStyleBold};
    MRender::DrawTextW(dc, CRect(c.left + 20, c.top + 20, c.left + 320, c.top + 50), d.name.c_str(),
                       Color(0xFFFFFFFF), big, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

void CDeviceList::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    cairo_save(cache);
    // Card rects are absolute, while the cache draws in control coordinates.
    cairo_translate(cache, -m_rect.left, -m_rect.top);
    // Cards never draw outside the control.
    cairo_rectangle(cache, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    cairo_clip(cache);
    // Held while drawing so no mutator changes m_online mid-paint.
    Lock lock(m_lock);
    m_scale = 1.0;
    for (size_t i = 0; i < m_online.size(); ++i) {
      const Device& d = *m_online[i];
      if (d.card.Width() <= 0) continue;
      cairo_save(cache);
      DrawCard(c, d, static_cast<int>(i) == m_hover, static_cast<int>(i) == m_select);
      cairo_restore(cache);
    }
    cairo_restore(cache);
  });
}

// --- BatteryCtrl -----------------------------------------------------------------------------

BatteryCtrl::BatteryCtrl(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_runTimer = 1;
  m_imageCount = 1;
}

// The image count is always 1, whatever the caller passes.
int BatteryCtrl::SetImage(const char* file, int) { return MControlFont::SetImage(file, 1); }

void BatteryCtrl::SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile) {
  // Without a manager nothing changes; an empty or failed file clears that icon.
  if (!m_manager) return;
  auto load = [this](const std::string& f) -> ImgResInfo* {
    if (f.empty()) return nullptr;
    ImgResInfo* info = m_manager->AddImgResInfo(f, 1);
    return (info && info->image) ? info : nullptr;
  };
  m_value = load(valueFile);
  m_charge = load(chargeFile);
  UpdateControl(1, 0);
}

void BatteryCtrl::SetBatteryInfo(int level, int charging) {
  if (!Native::IsUiThread()) {
    base::Trace(base::TraceLevel::Error, "BatteryCtrl::SetBatteryInfo called off the UI thread: ignored");
    return;
  }
  // An unchanged reading skips the repaint.
  if (level == m_level && charging == m_charging) return;
  m_level = level;
  m_charging = charging;
  UpdateControl(1, 0);
}

void BatteryCtrl::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    int bkgWidth = 0;
    if (m_image && m_imageFrameWidth > 0) {
      bkgWidth = m_imageFrameWidth * m_imageCount;
      MRender::DrawImage(c, m_image, CRect(0, 0, bkgWidth, m_imageHeight), 0, 0, bkgWidth, m_imageHeight);
    }
    if (m_value) {
      const int s = (ImageWidth(m_value) - 6) / 4;
      const int t = s + 2;
      const int vh = m_value->height;
      const int n = BatterySegments(m_level, true);
      // With zeroDrawsRed, a level of 0 also shows the single red cell.
      if (s > 0 && n == 1) {
        MRender::DrawColor(c, CRect(4, 4, 4 + s, 4 + vh), Color(kLowBattery));
      } else if (s > 0) {
        for (int i = 0; i < n; ++i) {
          // Cells 0-2 are read from 4 + i*t; the fourth from 3t-1, e.g. 35 for s=10, so a 46-pixel
          // strip still holds all 10 pixels (from 40 it would be cut to 6).
          const int sx = i < 3 ? 4 + i * t : 3 * t - 1;
          DrawPart(c, m_value, 4 + i * t, 4, sx, 0, s, vh);
        }
      }
    }
    // Placed just past the background and centred vertically.
    if (m_charging == 1 && m_charge)
      DrawPart(c, m_charge, bkgWidth + 1, (m_rect.Height() - m_charge->height) / 2, 0, 0, ImageWidth(m_charge),
               m_charge->height);
  });
}

// --- CDeviceState ----------------------------------------------------------------------------

CDeviceState::CDeviceState(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_imageCount = 1;
}

void CDeviceState::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    const CRect whole(0, 0, m_rect.Width(), m_rect.Height());
    // The background is stretched over the whole control and the title centred on it.
    if (m_image && m_imageFrameWidth > 0)
      MRender::DrawImage(c, m_image, whole, 0, 0, m_imageFrameWidth * m_imageCount, m_imageHeight);
    if (!m_title.empty())
      MRender::DrawTextW(c, whole, m_title.c_str(), m_textColor, GetGDIFont(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  });
}

// Registers each class with the control factory under its own name.
LUMET_REGISTER_CONTROL(CDeviceList, new ::DUI::CDeviceList(parent, id, rect, visible))
LUMET_REGISTER_CONTROL(BatteryCtrl, new ::DUI::BatteryCtrl(parent, id, rect, title, visible, enabled))
LUMET_REGISTER_CONTROL(CDeviceState, new ::DUI::CDeviceState(parent, id, rect, title, visible, enabled))

}  // namespace DUI
