/*
 * Tooltip and balloon popups built on MTipWindow, which creates a non-activating top-most popup on
 * demand and paints it off-screen. On WM_PAINT it renders the subclass's Paint into a surface the
 * size of the client area, then hands that surface to the window, layered or not. MTooltipWnd
 * sizes its box from the measured text and keeps it beside the mouse. MAirBladder measures its
 * text line by line, takes its rectangle from a mode in FitRect, and hides after a timer or when
 * it loses focus. Both Paint methods fall back to plain shapes when the manager or the skin image
 * is missing.
 */
#include "widgets/core/MTooltipWnd.h"

#include <cairo.h>

#include <algorithm>

#include "widgets/core/MRender.h"
#include "widgets/core/MAirBladder.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
constexpr int kTipMaxWidth = 256;
constexpr int kTipPad = 6;
const FontSpec kTipFont{"Open Sans", 12, 0};
}  // namespace

HWND MTipWindow::EnsureWindow(const char* title, DWORD exStyle) {
  // A live window is reused, so repeated calls keep one popup; the 10 x 10 rectangle only holds
  // until the caller's SetWindowPos sizes it.
  if (m_hwnd && Native::IsWindow(m_hwnd)) return m_hwnd;
  HWND owner = m_manager ? m_manager->GetPaintWnd() : nullptr;
  return Create(owner, title, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LUMET_POPUP | WS_EX_NOACTIVATE | exStyle,
                CRect(0, 0, 10, 10), nullptr);
}

LRESULT MTipWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    Native::BeginPaint(m_hwnd, &ps);
    const CRect client = GetClientRect();
    // Painting is skipped for an empty client area or when the surface cannot be made, but
    // EndPaint still runs to close BeginPaint.
    if (client.Width() > 0 && client.Height() > 0 && m_surface.Create(client.Width(), client.Height(), Native::GetScale())) {
      cairo_t* cr = cairo_create(m_surface.Native());
      // The cairo context is what Paint receives as its device context; it is destroyed before the
      // surface is handed to the window.
      HDC dc = cr;
      Paint(dc, client.Width(), client.Height());
      cairo_destroy(cr);
      if (IsLayeredTip())
        Native::UpdateLayeredWindow(m_hwnd, m_surface, 255);
      else
        Native::PresentSurface(m_hwnd, m_surface, client);
    }
    Native::EndPaint(m_hwnd, &ps);
    return 0;
  }
  // Returning 1 reports the background as erased, so it is not cleared between paints.
  if (msg == WM_ERASEBKGND) return 1;
  return MWindow::OnWindowMessage(msg, wParam, lParam);
}

void MTooltipWnd::ShowTip(const std::string& text, CRect) {
  if (!EnsureWindow("Tooltip Window", WS_EX_TRANSPARENT)) return;
  m_text = text;
  const CSize bounds = MRender::GetTextBounds(kTipFont, text);
  // The width is capped at kTipMaxWidth, and each whole kTipMaxWidth of overflow adds one line
  // height. Example: text 600 wide and 17 high gives a 268 x (17 + 12 + 2 * 17) = 268 x 63 box.
  m_size = CSize(std::min(bounds.cx, kTipMaxWidth) + 2 * kTipPad, bounds.cy + 2 * kTipPad);
  if (bounds.cx > kTipMaxWidth) m_size.cy += bounds.cy * (bounds.cx / kTipMaxWidth);
  CPoint cursor;
  Native::GetCursorPos(&cursor);
  PlaceAt(cursor);
  Native::ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
  Native::InvalidateRect(m_hwnd, nullptr, false);
}

void MTooltipWnd::PlaceAt(CPoint screen) {
  const CRect work = Native::GetWorkAreaFromPoint(screen);
  // The box sits 12 px right of and 20 px below the pointer. Past the work area's right edge it is
  // pulled back to end there; past its bottom it flips to end 4 px above the pointer.
  int x = screen.x + 12, y = screen.y + 20;
  if (x + m_size.cx > work.right) x = work.right - m_size.cx;
  if (y + m_size.cy > work.bottom) y = screen.y - m_size.cy - 4;
  Native::SetWindowPos(m_hwnd, HWND_TOPMOST, x, y, m_size.cx, m_size.cy, SWP_NOACTIVATE);
}

void MTooltipWnd::Hide() {
  m_text.clear();
  if (m_hwnd && Native::IsWindowVisible(m_hwnd)) Native::ShowWindow(m_hwnd, SW_HIDE);
}

bool MTooltipWnd::IsShown() const { return m_hwnd && Native::IsWindowVisible(m_hwnd); }

void MTooltipWnd::RelayEvent(const MSG& msg) {
  // While shown, only mouse moves are acted on, and they make the tip follow the pointer.
  if (!IsShown() || msg.message != WM_MOUSEMOVE) return;
  PlaceAt(msg.pt);
}

void MTooltipWnd::Paint(HDC& dc, int width, int height) {
  ImgResInfo* bk = m_manager ? m_manager->AddImgResInfo("img_tooltip_bk.png", 1) : nullptr;
  Color text(0xFF1E1E1E);
  // With the skin plate (a nine-grid with 4 px corners) the text takes the light colour; without
  // it, a flat fill and a 1 px border stand in under the dark text.
  if (bk) {
    MRender::DrawImageFrame(dc, bk->image, CRect(0, 0, width, height), 0, 0, bk->frameWidth, bk->height, 4);
    text = Color(0xFFE6F0EE);
  } else {
    MRender::DrawColor(dc, CRect(0, 0, width, height), Color::FromCOLORREF(16119285));
    MRender::DrawRectangle(dc, CRect(0, 0, width, height), Color(0xFF767676), 1);
  }
  MRender::DrawTextW(dc, CRect(kTipPad, kTipPad, width - kTipPad, height - kTipPad), m_text.c_str(), text, kTipFont,
                     DT_LEFT | DT_TOP | DT_WORDBREAK);
}

// --- balloon -------------------------------------------------------------------------------

namespace {
const FontSpec kBalloonFont{"Open Sans Semibold", 14, 0};
constexpr UINT kBalloonHideTimer = 1;
}  // namespace

// The window is created at once and layered, and the four skin images are registered with the
// manager before any paint.
MAirBladder::MAirBladder(PaintManager* manager) : MTipWindow(manager) {
  EnsureWindow("AirBladder Window", WS_EX_LAYERED);
  if (m_manager) {
    m_manager->AddImgResInfo("img_tip_bk.png", 1);
    m_manager->AddImgResInfo("img_tip_arrow_left.png", 1);
    m_manager->AddImgResInfo("img_tip_arrow_right.png", 1);
    m_manager->AddImgResInfo("img_tip_arrow_top.png", 1);
  }
  if (m_hwnd) Native::SetWindowRoundRegion(m_hwnd, 3);
}

// Here w is the widest line, h the line height and n the line count; mode decides where p lies on
// the box. Mode 1 puts p at the top-left: w 100, h 18, n 2 give (p.x, p.y, p.x + 140, p.y + 56).
// Mode 4 centres the box horizontally on p with its bottom at p.y, and unlisted modes place it at
// the origin.
CRect MAirBladder::FitRect(CPoint p, int w, int h, int n, int mode) {
  switch (mode) {
    case 1: return CRect(p.x, p.y, p.x + w + 40, p.y + n * h + 20);
    case 2: return CRect(p.x - w - 40, p.y - 27, p.x, p.y - 27 + n * h + 20);
    case 3: return CRect(p.x - 25, p.y, p.x + w + 15, p.y + n * h + 30);
    case 4: return CRect(p.x - (w + 30) / 2, p.y - n * h - 20, p.x - (w + 30) / 2 + w + 30, p.y);
    case 5: {
      // Mode 5 counts two lines fewer than given. With n 3 and h 18, the line-based bottom is p.y
      // - 27 and the fallback is p.y + 18, so p.y + 18 wins.
      const int lines = n - 2;
      // A placement that would end above its start is given the height of its text.
      const int bottom = std::max(p.y - 10 + lines * h - 35, p.y - 10 + h + 10);
      return CRect(p.x, p.y - 10, p.x + w + 40, bottom);
    }
    default: return CRect(0, 0, w + 40, n * h + 20);
  }
}

int MAirBladder::SetMessage(const std::string& text, CPoint screen, int type, int mode) {
  // An identical repeat returns at once, so the window is not moved and the hide timer is not
  // restarted.
  if (text == m_text && screen == m_point && type == m_type && mode == m_mode) return 1;
  m_text = text;
  m_point = screen;
  m_type = type;
  m_mode = mode;
  m_lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  int width = 0;
  size_t start = 0;
  m_lineHeight = 0;
  // The loop runs while start is at most the length, so a trailing newline measures an empty last
  // line, which matches m_lines. Each segment can widen width and raise m_lineHeight to the
  // largest height measured.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const CSize b = MRender::GetTextBounds(kBalloonFont, text.substr(start, end - start));
    width = std::max(width, b.cx);
    m_lineHeight = std::max(m_lineHeight, b.cy);
    start = end + 1;
  }
  m_fit = FitRect(screen, width, m_lineHeight, m_lines, mode);
  if (m_hwnd) {
    Native::SetWindowPos(m_hwnd, HWND_TOPMOST, m_fit.left, m_fit.top, m_fit.Width(), m_fit.Height(), SWP_NOACTIVATE);
    Native::InvalidateRect(m_hwnd, nullptr, false);
    // Type 4 balloons get no timer and stay until hidden; others hide 5 seconds after each new
    // message.
    if (type != 4) Native::SetTimer(m_hwnd, kBalloonHideTimer, 5000);
  }
  return 1;
}

void MAirBladder::ShowBalloon(bool show) {
  if (!m_hwnd) return;
  Native::ShowWindow(m_hwnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (!show) {
    Native::KillTimer(m_hwnd, kBalloonHideTimer);
    m_text.clear();
    // Setting type and mode to -1 stops the next SetMessage from counting as a repeat of the
    // hidden message, unless it passes -1 for both.
    m_type = m_mode = -1;
  }
}

bool MAirBladder::IsShown() const { return m_hwnd && Native::IsWindowVisible(m_hwnd); }

LRESULT MAirBladder::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kBalloonHideTimer) {
    ShowBalloon(false);
    return 0;
  }
  // Mode 5 balloons survive focus loss; the message still reaches the base class afterwards.
  if (msg == WM_KILLFOCUS && m_mode != 5) ShowBalloon(false);
  return MTipWindow::OnWindowMessage(msg, wParam, lParam);
}

void MAirBladder::Paint(HDC& dc, int width, int height) {
  ImgResInfo* bk = m_manager ? m_manager->AddImgResInfo("img_tip_bk.png", 1) : nullptr;
  if (bk)
    MRender::DrawImageFrame(dc, bk->image, CRect(0, 0, width, height), 0, 0, bk->frameWidth, bk->height, 6);
  else
    MRender::DrawRoundRectange(dc, 0, 0, width, height, 3, Color(0xF0141A1E), Color(Manager::GetSelectColor()), 1, true);
  const int nh = m_lines * m_lineHeight;
  // The nh-pixel text block is centred vertically, moved down one pixel per extra line and given 2
  // spare pixels. A height of 56 with 2 lines of 18 gives nh 36 and a text rectangle from y 11 to
  // 49.
  const CRect text(8, (height - nh) / 2 + m_lines - 1, width - 8, (height - nh) / 2 + m_lines - 1 + nh + 2);
  // Single lines and mode 4 are centred; multi-line text in other modes starts at the top-left.
  const unsigned align = (m_lines == 1 || m_mode == 4) ? (DT_CENTER | DT_VCENTER) : (DT_LEFT | DT_TOP);
  MRender::DrawTextW(dc, text, m_text.c_str(), Color(0xFFFFFFFF), kBalloonFont, align | DT_WORDBREAK);
}

}  // namespace DUI
