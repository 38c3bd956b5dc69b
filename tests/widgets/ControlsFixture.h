#pragma once
// The basic controls on a headless dialog, drawn from the built theme1 skin.
#include "tests/widgets/WidgetFixture.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MProgress.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MAirBladder.h"
#include "widgets/core/Manager.h"

namespace wtest {

inline constexpr ARGB kAccent = 0xFF49FFE6;

// Colours of the centre of the img_button frames (skin-src/theme1/img_button.svg).
inline constexpr ARGB kButtonNormal = 0xFF1D252B;
inline constexpr ARGB kButtonHover = 0xFF233039;
inline constexpr ARGB kButtonPressed = 0xFF173A3A;
inline constexpr ARGB kButtonDisabled = 0xFF16191C;

class ControlsTest : public WidgetTest {
 protected:
  // Paints the whole dialog now.
  static void Repaint(TestDialog& d) {
    d.GetPaintManager().Invalidate();
    Pump(d);
  }
  static bool Near(ARGB a, ARGB b, int tol = 6) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      if (ca - cb > tol || cb - ca > tol) return false;
    }
    return true;
  }
  // Whether any pixel of the rectangle of the last frame is near the colour.
  static bool AnyNear(TestDialog& d, CRect r, ARGB color, int tol = 12) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (Near(Pixel(d, x, y), color, tol)) return true;
    return false;
  }
};

}  // namespace wtest
