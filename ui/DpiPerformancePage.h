#pragma once
// The DPI and performance page (container 52, ids 109-149): the DPI levels with their
// values and colours, the slider, the level count, the report rate, lift-off, the sensor
// options, the button response time and the power settings. Every change is stored in the
// current profile at once (UI thread) and queued as its send command for the worker.
//
// What the mouse offers (sensor, DPI scale, fastest report rate) comes from the session's
// state; the values shown always come from the store, so a posted change of the mouse's own
// level never overrides a later write of the user.
#include <optional>
#include <string>

#include "device/DeviceCatalogue.h"
#include "ui/Page.h"

namespace DUI {
class CCheckButton;
class CRadioButton;
class DPIControl;
class DPISlider;
class MComboBox;
class MControl;
class MPanel;
class NumberEdit;
class ReporteCtrl;
}  // namespace DUI

namespace tavrick::ui {

class DpiPerformancePage : public Page {
 public:
  // Control ids.
  enum : int {
    kBackground = 109, kCaption = 110, kTitle = 111, kDpiPanel = 112, kDpiTitle = 113, kDpiHelp = 114,
    kDpiReset = 115, kLevels = 116, kSlider = 117, kApply = 118, kCountLabel = 119, kCount = 120,
    kRatePanel = 121, kRateTitle = 122, kRateHelp = 123, kRateReset = 124, kRates = 125,
    kLodPanel = 126, kLodTitle = 127, kLodHelp = 128, kLod1 = 129, kLod2 = 130,
    kSensorPanel = 131, kSensorTitle = 132, kSensorHelp = 133, kSensor1 = 134, kSensor2 = 135, kSensor3 = 136,
    kRespondPanel = 137, kRespondTitle = 138, kRespond = 139,
    kSleepPanel = 140, kSleepTitle = 141, kSleepLabel = 142, kWake = 143, kLightOff = 144, kSleep = 145,
    kWindowsPanel = 146, kWindowsTitle = 147, kWindowsIcon = 148, kWindowsButton = 149,
  };

  // The report-rate items: text, code, bar colour (0xRRGGBB).
  struct RateItem {
    const char* text;
    int code;
    int color;
  };
  static const RateItem kRateItems[7];
  // Sleep items: data in units of 10 seconds, the minutes shown.
  static const int kSleepData[8];
  static const int kSleepMinutes[8];

  void Build(PageContext& context) override;
  void Layout(const DUI::CRect& rect, double scale) override;
  bool OnControl(int id, int code, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  void ApplyTexts() override;
  void Refresh() override;
  void ApplyDescription(const MainWindowDescription& description) override;
  void OnMouseDpiChanged() override;

  // The count and level the page keeps (the window's state of the mouse's DPI).
  int KeptCount() const { return m_count; }
  int KeptIndex() const { return m_index; }
  const CustomFlags& Flags() const { return m_flags; }

 private:
  DUI::MControl* Make(const char* className, int id, const char* image = nullptr, int frames = 1);
  template <class T>
  T* MakeAs(const char* className, int id, const char* image = nullptr, int frames = 1) {
    return static_cast<T*>(Make(className, id, image, frames));
  }
  std::string Text(int number) const;
  void Place(int id, const DUI::CRect& r);
  void Show(int id, bool visible);
  int Profile() const;
  int Sensor() const;
  int DeviceType() const;
  // The stored value of a key, or the fallback when it cannot be read.
  int StoredInt(const std::string& key, int fallback) const;
  // Stores a value; on a failure the page shows what the store holds again and the caller
  // sends nothing (a send would read the old value anyway).
  bool Store(const std::string& key, int value);
  void Queue(int code);
  void QueueLatest(int code);
  void SaveWait();
  void Tip(int dpi);
  void ShowDpiScale();
  // The level list from the store: count and index limited to the model and written back
  // when they differ; the selector, the cards, the selection and the slider follow.
  void RebuildLevels();
  void MoveSliderTo(int dpi);
  void FillRates();
  void OnLevelClicked(bool colourBand);
  void OnColour();
  void OnTyped();
  void OnSliderMoved(int progress);
  void OnCountChosen();
  void OnResetDpi();
  void OnResetRate();
  void OnRateChosen(int item);
  void OnLiftOff();
  void OnSensorOption();
  void OnResponseTime(bool send);
  void OnPower(int id);
  void ApplySections();

  PageContext m_context;
  DUI::MPanel* m_panel = nullptr;
  DUI::CRect m_rect;
  double m_scale = 1.0;
  CustomFlags m_flags;
  int m_count = 0;          // levels shown
  int m_index = -1;         // current level kept for the mouse
  int m_rateMarker = -1;    // the marker the rate items were built for
  int m_sliderSensor = -1;  // the sensor and model the slider scale was set for
  int m_sliderType = -1;

  DUI::DPIControl* m_levels = nullptr;
  DUI::DPISlider* m_slider = nullptr;
  DUI::MComboBox* m_countBox = nullptr;
  DUI::ReporteCtrl* m_rates = nullptr;
  DUI::CRadioButton* m_lod1 = nullptr;
  DUI::CRadioButton* m_lod2 = nullptr;
  DUI::CCheckButton* m_sensor[3] = {};
  DUI::NumberEdit* m_respond = nullptr;
  DUI::CCheckButton* m_wake = nullptr;
  DUI::CCheckButton* m_lightOff = nullptr;
  DUI::MComboBox* m_sleep = nullptr;
};

}  // namespace tavrick::ui
