#pragma once
// Progress bars: a track and a fill drawn from two images, a two-frame skin strip or plain
// colours, with an optional "n%" text. A running bar advances one step every third tick and
// wraps to 0 at the maximum (MProgress2 runs from the start).
#include "widgets/controls/SkinStrip.h"

namespace DUI {

class MProgress : public MControlFont {
 public:
  const char* GetClassNameW() const override { return "MControl"; }
  MProgress(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  void InitControl(PaintManager* manager) override;
  // Ignored when disabled; above the maximum stores the maximum; negative or unchanged does
  // nothing. Returns the current value.
  int SetProgress(int value);
  int GetProgress() const { return m_value; }
  // A maximum <= 0 draws no fill and stops the steps; a lower maximum clamps the value.
  void SetMaxProgress(int maximum);
  int GetMaxProgress() const { return m_max; }
  // Ignored when disabled; sets running, and a value within [0, maximum]. Returns running.
  int SetRun(int run, int value = -1);
  int IsRunning() const { return m_running; }
  void EnableShowText(int on);
  bool SetBackGroundImage(const char* file);
  bool SetBackGroundImage(unsigned resourceId, const std::string& type = "PNG");
  bool SetForeGroundImage(const char* file);
  bool SetForeGroundImage(unsigned resourceId, const std::string& type = "PNG");
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }
  // The fill width for the control width: width × value / maximum, 0 for a maximum <= 0.
  int FillWidth() const;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int OnControlTimer() override;
  bool SetStrip(SkinStrip& strip, int ok);

  int m_value = 0;
  int m_max = 100;
  int m_tick = 0;
  int m_ticksPerStep = 3;
  int m_running = 0;
  int m_showText = 0;
  Color m_trackColor = Color(0x64050505);
  Color m_fillColor;
  int m_cornerWidth = 12;
  int m_trackHeight = 14;
  SkinStrip m_back, m_fore;
};

class MProgress2 : public MProgress {
 public:
  MProgress2(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
};

}  // namespace DUI
