#pragma once
// The lighting page (the light tab): the current profile's light mode and, as the mode's flag
// word allows, its brightness, speed, single colour (presets, palette, typed red/green/blue)
// and row of seven colours. Every change is written to the mode's row of t_light_data at once
// and the lighting frame queued (command 8, once while one is waiting), then the wait dialog
// shown when the mouse's description asks for it.
//
// Ids 192-233 in container 54. The page runs on the UI thread; the worker writes the same rows
// when it reads the lighting back, so every read-modify-write holds the store's lock.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "device/DeviceCatalogue.h"
#include "store/MouseDefaults.h"
#include "store/Records.h"
#include "ui/Page.h"
#include "ui/PageControls.h"

namespace DUI {
class MControl;
class MText;
class MPicture;
class MComboBox;
class CImageButton;
class LightSlider;
class CColorButton;
class MPalette;
class CArea;
class MEdit;
}  // namespace DUI

namespace tavrick::ui {

// Capability bits of a light record's flag word.
inline constexpr int kLightHasBrightness = 0x1;
inline constexpr int kLightHasSpeed = 0x2;
inline constexpr int kLightHasPaletteColour = 0x10;
inline constexpr int kLightHasSevenColours = 0x800;

// The lighting rows a profile is seeded with for a description's light_info (every mode
// offered when there is none).
MouseInfo LightSeedInfo(const std::optional<LightInfo>& light_info);

class LightingPage : public Page {
 public:
  // Control ids.
  enum : int {
    kFrame = 192, kCaptionStrip = 193, kTitle = 194, kModePanel = 195, kModeLabel = 196, kModeCombo = 197,
    kLevelPanel = 198, kColourPanel = 199, kDarkLabel = 200, kReset = 201, kBrightLabel = 202,
    kBrightnessValue = 203, kBrightnessSlider = 204, kSpeedLabel = 205, kSpeedValue = 206, kSpeedSlider = 207,
    kColourLabel = 208, kFirstPreset = 209, kRowLabel = 217, kFirstSlot = 218, kPaletteLabel = 225,
    kPalette = 226, kPreview = 227, kFirstFieldLabel = 228, kRedField = 231, kGreenField = 232, kBlueField = 233,
  };
  static constexpr int kPresetCount = 8, kSlotCount = 7;
  static constexpr std::array<DUI::COLORREF, kPresetCount> kPresets = {0x0000FF, 0xFF00F0, 0xFF0C00, 0xFCFF00,
                                                                  0x06FF00, 0x00DEFF, 0x0048FF, 0xFFFFFF};

  void Build(PageContext& context) override;
  void Layout(const DUI::CRect& rect, double scale) override;
  bool OnControl(int id, int code, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  void ApplyTexts() override;
  void Refresh() override;
  void ApplyDescription(const MainWindowDescription& description) override;

  // What the page shows (tests and the end-to-end checks).
  int ShownMode() const { return m_mode; }
  int FrameHeight() const { return m_frameHeight; }
  DUI::MControl* Control(int id) const;

 private:
  int Profile() const;
  // Selects the combo's mode, makes it current and shows its row.
  void ShowSelectedMode();
  void ShowRecord(const std::optional<LightModeRecord>& record);
  void PlacePanels();
  void StoreLevel(bool brightness, int level);
  void TakePreset(int id);
  void TakePalette(bool apply);
  void TakeTypedColour(int id);
  void ApplyColour(DUI::COLORREF colour);
  void ShowFields(DUI::COLORREF colour);
  void ShowPreview(DUI::COLORREF colour);
  void CheckPresetOf(DUI::COLORREF colour);
  void Reset();
  void SendAndWait();
  std::string BrightnessText(int level) const;
  std::string SpeedText(int speed) const;
  std::string Text(int number) const;
  MouseInfo SeedInfo() const;

  PageContext m_context;
  DUI::MControl* m_container = nullptr;
  PageControls m_controls{kFrame, kBlueField};
  DUI::MComboBox* m_combo = nullptr;
  DUI::LightSlider* m_brightness = nullptr;
  DUI::LightSlider* m_speed = nullptr;
  DUI::MPalette* m_palette = nullptr;
  DUI::CArea* m_preview = nullptr;
  std::array<DUI::CColorButton*, kPresetCount> m_presets{};
  std::array<DUI::CColorButton*, kSlotCount> m_slots{};
  std::array<DUI::MEdit*, 3> m_fields{};
  int m_mode = -1;
  int m_flags = 0;
  int m_frameHeight = 0;
  bool m_hasLighting = true;
  LightInfo m_lightInfo;
  bool m_haveLightInfo = false;
};

}  // namespace tavrick::ui
