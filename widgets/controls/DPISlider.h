#pragma once
// The DPI slider: a track with tick marks and end labels and a thumb for the selected DPI
// level. The control knows positions only; what a position means is the page's business.
//
// Position p runs over 0 .. maximum - minimum; GetProgress reports p + minimum.
//
// | state         | event                      | next, notification                  |
// |---------------|----------------------------|-------------------------------------|
// | 0 normal      | move over the thumb        | 1 thumb hot                         |
// | 1 thumb hot   | move off the thumb         | 0 normal                            |
// | 0 / 1         | press on the thumb         | 2 dragging, thumb to the point      |
// | 0 / 1         | press elsewhere            | thumb to the point; 2 when under it |
// | 2 dragging    | move, or a tick (>= 60 ms) | thumb to the point (code 8 on change) |
// | 2 dragging    | release                    | 1 over the thumb else 0, code 2     |
//
// Every change of the thumb by the pointer reports code 8 with the new GetProgress().
#include <chrono>
#include <string>

#include "widgets/controls/TrackSlider.h"

namespace DUI {

class DPISlider : public TrackSlider {
 public:
  DPISlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  const char* GetClassNameW() const override { return "DPISlider"; }
  void InitControl(PaintManager* manager) override;

  // Sets the position for a value (p = value - minimum, limited to 0 .. maximum - minimum)
  // without a notification. Returns p.
  int SetProgress(int value);
  void SetDPIDesc(const std::string& minText, const std::string& maxText);
  const std::string& GetMinDesc() const { return m_minText; }
  const std::string& GetMaxDesc() const { return m_maxText; }
  bool SetBkgImage(const char* file);
  // The thumb image strip; frame 0 is drawn. Its size becomes the thumb's when that is 0.
  using MControlFont::SetImage;
  int SetImage(const char* file, int count) override;
  // Horizontal scale of the track, ticks and labels (the page's layout scale).
  void SetScale(double scale);
  // Vertical scale of the thumb's placement.
  void SetScaleValue(double scale);

  // Relative to the control.
  CRect GetTrackRect() const;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlSetCursor(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlTimer() override;

 private:
  void PlaceThumb() override;
  int PositionAt(CPoint pt) const override;

  std::chrono::steady_clock::time_point m_lastDragTick{};
  CPoint m_polled;  // the cursor as the drag poll last read it (screen)
  double m_scale = 1.0;
  double m_scaleValue = 1.0;
  std::string m_minText = "100";
  std::string m_maxText = "26000";
  std::string m_bkgFile;
  struct ImgResInfo* m_bkg = nullptr;
};

}  // namespace DUI
