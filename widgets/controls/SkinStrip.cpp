/*
 * Loads image strips from the paint manager's image cache and draws single frames of them. Both
 * Load overloads pass the cached entry through Adopt. Adopt replaces the strip's image, frame
 * count and frame width only when the image exists and each frame would be at least one pixel
 * wide; otherwise the strip keeps what it held. Every drawing call clamps the frame index and
 * picks its frame by shifting the source x by index × frame width.
 */
#include "widgets/controls/SkinStrip.h"

#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"

namespace DUI {

namespace {
int Adopt(ImgResInfo* info, int count, ImgResInfo*& slot, int& slotCount, int& slotWidth) {
  // Example: a 90-pixel-wide image cut into 4 frames gives 22-pixel frames and leaves 2 columns
  // unused; cut into 100 frames, 90 / 100 is 0 and the strip is refused.
  if (!info || !info->image || info->width / count <= 0) return 0;
  slot = info;
  slotCount = count;
  // The cache keeps the first frame count asked for a name; this strip's own count decides.
  slotWidth = info->width / count;
  return 1;
}
}  // namespace

int SkinStrip::Load(PaintManager* manager, const std::string& file, int count) {
  if (!manager || file.empty() || count <= 0) return 0;
  if (!Adopt(manager->AddImgResInfo(file, count), count, m_info, m_count, m_frameWidth)) return 0;
  m_file = file;
  return 1;
}

int SkinStrip::Load(PaintManager* manager, unsigned resourceId, const std::string& type, int count) {
  if (!manager || count <= 0) return 0;
  if (!Adopt(manager->AddImgResInfo(resourceId, type, count, 0), count, m_info, m_count, m_frameWidth)) return 0;
  // A resource has no file name, so the name kept from an earlier file load is dropped.
  m_file.clear();
  return 1;
}

void SkinStrip::Draw(HDC& dc, CRect dest, int k) const {
  if (!IsValid()) return;
  MRender::DrawImage(dc, m_info->image, dest, Clamp(k) * m_frameWidth, 0, m_frameWidth, m_info->height);
}

void SkinStrip::DrawAt(HDC& dc, CPoint pt, int k) const {
  Draw(dc, CRect(pt.x, pt.y, pt.x + m_frameWidth, pt.y + GetHeight()), k);
}

void SkinStrip::DrawGrid(HDC& dc, CRect dest, int k, int corner) const {
  DrawGrid(dc, dest, k, corner, corner, corner, corner);
}

void SkinStrip::DrawGrid(HDC& dc, CRect dest, int k, int left, int top, int right, int bottom) const {
  if (!IsValid()) return;
  MRender::DrawImageFrameMID(dc, m_info->image, dest, Clamp(k) * m_frameWidth, 0, m_frameWidth, m_info->height, left,
                             top, right, bottom);
}

void SkinStrip::DrawPart(HDC& dc, CRect dest, int k, CRect src) const {
  if (!IsValid()) return;
  // Clipping the source to one frame keeps a part from reaching into the neighbouring frame; an
  // empty intersection draws nothing.
  src = RectIntersection(src, CRect(0, 0, m_frameWidth, m_info->height));
  if (src.IsRectEmpty()) return;
  MRender::DrawImage(dc, m_info->image, dest, Clamp(k) * m_frameWidth + src.left, src.top, src.Width(), src.Height());
}

void DrawFocusOutline(HDC& dc, CRect rect) { MRender::DrawRectangle(dc, rect, Color(Manager::GetSelectColor()), 1); }

}  // namespace DUI
