#pragma once
// Image strips the controls draw from: frames of equal width side by side, taken from the
// paint manager's image cache, and the few drawing steps every control of this folder shares.
#include <string>

#include "widgets/core/MControlFont.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

class SkinStrip {
 public:
  // Loads a skin file (or a library resource) cut into `count` frames. A count <= 0 or a
  // missing image is refused (returns 0) and the strip keeps what it held.
  int Load(PaintManager* manager, const std::string& file, int count);
  int Load(PaintManager* manager, unsigned resourceId, const std::string& type, int count);
  void Clear() { m_info = nullptr; }
  bool IsValid() const { return m_info && m_info->image && m_frameWidth > 0; }
  int GetCount() const { return m_count; }
  int GetFrameWidth() const { return m_frameWidth; }
  int GetHeight() const { return IsValid() ? m_info->height : 0; }
  const std::string& GetFile() const { return m_file; }
  // The frame index actually drawn for k: frames past the strip take the last one.
  int Clamp(int k) const { return k < 0 ? 0 : k >= m_count ? m_count - 1 : k; }

  // Frame k stretched over dest.
  void Draw(HDC& dc, CRect dest, int k) const;
  // Frame k at its own size with its top-left at pt.
  void DrawAt(HDC& dc, CPoint pt, int k) const;
  // Frame k as a nine-grid with equal corners, or with four margins.
  void DrawGrid(HDC& dc, CRect dest, int k, int corner) const;
  void DrawGrid(HDC& dc, CRect dest, int k, int left, int top, int right, int bottom) const;
  // A part of frame k (source rectangle relative to the frame) stretched over dest.
  void DrawPart(HDC& dc, CRect dest, int k, CRect src) const;

 private:
  ImgResInfo* m_info = nullptr;
  int m_count = 1;
  int m_frameWidth = 0;
  std::string m_file;
};

// The one-pixel accent outline of the control that holds the keyboard focus.
void DrawFocusOutline(HDC& dc, CRect rect);
// Text colour used on disabled slices.
inline constexpr Color kDisabledText = Color(0xFF808080);

}  // namespace DUI
