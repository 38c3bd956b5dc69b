/*
 * Builds and runs the lighting page: the mode selector, the brightness and speed sliders, the
 * preset swatches, the row of seven colour slots, the palette and the typed RGB fields. Refresh
 * seeds and lists the current profile's light modes from the settings database and selects the
 * active one. ShowSelectedMode makes the chosen mode active and reads its record, and ShowRecord
 * turns the record's config_func bits into m_flags. Those flags decide which controls are visible,
 * and PlacePanels lays them out again from the same flags. Each edit reads the record, changes it
 * and writes it back under one hold of the store; on success the send-lighting command is queued
 * and the save wait shown, and on failure the stored mode is shown again.
 */
#include "ui/LightingPage.h"

#include <algorithm>
#include <cstdio>

#include "base/Number.h"
#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "device/MouseSession.h"
#include "store/SettingsDatabase.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/controls/CColorButton.h"
#include "widgets/controls/LightSlider.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MPalette.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

// OnControl claims every id from kFrame to kBlueField, so all of this page's controls need ids
// inside this range and no other page may use one there.
constexpr int kFirstId = LightingPage::kFrame, kLastId = LightingPage::kBlueField;
constexpr Color kTitleColor(0xFFE6F0EE), kLabelColor(0xFFC8D0D5), kQuietColor(0xFF969696);
// Presets and slots get different group names, which keeps the two sets of colour buttons in
// separate groups.
constexpr const char* kPresetGroup = "DEFAULTCOLOR";
constexpr const char* kSlotGroup = "COLORVALUE";
// Texts.
constexpr int kTextTitle = 265, kTextMode = 266, kTextDark = 267, kTextBright = 268, kTextSpeed = 269,
              kTextColour = 270, kTextPalette = 271, kTextRow = 272, kTextResetMessage = 275, kTextResetTitle = 276,
              kTextBrightness = 278, kTextSpeedValue = 279;
// Logical layout. The mode and level panels keep to a 500-wide column, clear of the mouse
// picture the main window shows at their right; the colour panel lies below the picture and
// takes 760. Panels are 10 apart; each level row (brightness, speed) is 125 tall.
constexpr int kPageWidth = 500, kColourWidth = 760, kModeBottom = 160, kPanelGap = 10, kLevelRowHeight = 125,
              kColourHeight = 218;
// A swatch is 26 wide and starts 35 after the previous one, leaving a 9-unit gap; the palette
// field is 150 logical units tall.
constexpr int kSwatch = 26, kSwatchPitch = 35, kPaletteHeight = 150;

// Byte i of a COLORREF, whose low byte is red, so 0 is red, 1 green and 2 blue. For example, for
// 0x0080FF40 the parts are 0x40=64, 0xFF=255 and 0x80=128.
int Part(COLORREF c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

}  // namespace

// Without a text function every label gets an empty string.
std::string LightingPage::Text(int number) const { return m_context.text ? m_context.text(number) : std::string(); }

MControl* LightingPage::Control(int id) const {
  return m_controls.Get(id);
}

// Without an MPanel as the first container nothing is created and the page keeps no controls.
void LightingPage::Build(PageContext& context) {
  m_context = context;
  m_controls.Reset();
  m_container = context.containers.empty() ? nullptr : context.containers.front();
  auto* panel = dynamic_cast<MPanel*>(m_container);
  if (!panel) return;
  // Every control is created with no image and one frame; only the title varies.
  auto make = [&](const char* cls, int id, const std::string& title = "") {
    return m_controls.Create(*panel, cls, id, nullptr, 1, title.c_str());
  };
  auto picture = [&](int id, const char* image) {
    if (auto* p = dynamic_cast<MPicture*>(make("MPicture", id))) {
      p->SetImage(image, 1);
      p->SetShowMode(SHOW_MODE_FRAME, 16);
    }
  };
  auto text = [&](int id, int size, Color color, unsigned align = DT_LEFT) {
    if (auto* t = dynamic_cast<MText*>(make("MText", id))) {
      t->SetFont(Manager::GetFontName().c_str(), size, 0);
      t->SetTextColor(color);
      t->SetAlignment(align, DT_VCENTER);
    }
  };
  picture(kFrame, "img_area_bkg.png");
  picture(kCaptionStrip, "img_area_caption.png");
  text(kTitle, 18, kTitleColor);
  picture(kModePanel, "img_area_content.png");
  text(kModeLabel, 15, kLabelColor);
  m_combo = dynamic_cast<MComboBox*>(make("MComboBox", kModeCombo));
  if (m_combo) m_combo->SetImage("img_combobox.png", 4);
  if (auto* reset = dynamic_cast<CImageButton*>(make("CImageButton", kReset))) reset->SetImage("btn_reset.png", 4);
  picture(kLevelPanel, "img_area_content.png");
  picture(kColourPanel, "img_area_content.png");
  text(kDarkLabel, 14, kQuietColor);
  text(kBrightLabel, 14, kQuietColor, DT_RIGHT);
  text(kBrightnessValue, 15, kLabelColor);
  m_brightness = dynamic_cast<LightSlider*>(make("LightSlider", kBrightnessSlider));
  text(kSpeedLabel, 14, kQuietColor);
  text(kSpeedValue, 15, kLabelColor);
  m_speed = dynamic_cast<LightSlider*>(make("LightSlider", kSpeedSlider));
  // Both sliders run from 0 to 4, five steps; BrightnessText maps them to 0, 25, 50, 75 and 100
  // percent.
  for (LightSlider* s : {m_brightness, m_speed}) {
    if (!s) continue;
    s->SetThumbImage("img_slider_bar.png");
    s->SetMinProgress(0);
    s->SetMaxProgress(4);
  }
  text(kColourLabel, 15, kLabelColor);
  for (int i = 0; i < kPresetCount; ++i) {
    m_presets[i] = dynamic_cast<CColorButton*>(make("CColorButton", kFirstPreset + i));
    if (!m_presets[i]) continue;
    m_presets[i]->SetColor(kPresets[i]);
    m_presets[i]->SetGroupName(kPresetGroup);
  }
  text(kRowLabel, 15, kLabelColor);
  // The slots start with the first kSlotCount preset colours, so kSlotCount must not exceed
  // kPresetCount; a shown row record replaces them.
  for (int i = 0; i < kSlotCount; ++i) {
    m_slots[i] = dynamic_cast<CColorButton*>(make("CColorButton", kFirstSlot + i));
    if (!m_slots[i]) continue;
    m_slots[i]->SetColor(kPresets[i]);
    m_slots[i]->SetGroupName(kSlotGroup);
  }
  text(kPaletteLabel, 15, kLabelColor);
  m_palette = dynamic_cast<MPalette*>(make("MPalette", kPalette));
  m_preview = dynamic_cast<CArea*>(make("CArea", kPreview));
  static const char* const kParts[3] = {"R", "G", "B"};
  // Field i matches byte i of a COLORREF (red, green, blue). Each field takes digits only and at
  // most three characters.
  for (int i = 0; i < 3; ++i) {
    text(kFirstFieldLabel + i, 15, kLabelColor);
    if (auto* t = dynamic_cast<MText*>(Control(kFirstFieldLabel + i))) t->SetTitle(kParts[i]);
    m_fields[i] = dynamic_cast<MEdit*>(make("MEdit", kRedField + i, "255"));
    if (!m_fields[i]) continue;
    m_fields[i]->SetImage("img_edit.png", 4);
    m_fields[i]->SetNumberOnly(1);
    m_fields[i]->SetLimitText(3);
  }
  // The page starts with a white preview; ShowRecord with no record hides every flag-dependent
  // control and lays the page out.
  ShowPreview(0xFFFFFF);
  ApplyTexts();
  ShowRecord(std::nullopt);
}

// PlacePanels runs again from ShowRecord, because the panel heights depend on the flags of the
// mode shown.
void LightingPage::Layout(const CRect& rect, double scale) {
  m_controls.SetArea(rect, scale);
  PlacePanels();
}

void LightingPage::PlacePanels() {
  const double s = m_controls.Scale();
  const int w = kPageWidth;
  auto at = [this](int l, int t, int r, int b) { return m_controls.At(l, t, r, b); };
  auto place = [this](int id, const CRect& r) { m_controls.Place(id, r); };
  const bool brightness = m_flags & kLightHasBrightness, speed = m_flags & kLightHasSpeed;
  const bool colour = m_flags & kLightHasPaletteColour, row = m_flags & kLightHasSevenColours;
  place(kCaptionStrip, at(0, 0, w, 50));
  place(kTitle, at(24, 0, w - 24, 50));
  place(kModePanel, at(16, 60, w - 16, kModeBottom));
  place(kModeLabel, at(36, 70, 330, 96));
  place(kModeCombo, at(36, 106, 336, 142));
  place(kReset, at(w - 68, 70, w - 36, 102));
  // The panels a mode shows follow each other; a hidden row takes no room, so a mode never
  // shows an empty stretch where another mode has its speed or its colours.
  int y = kModeBottom + kPanelGap;
  // Example with both levels: the brightness row starts at 170 and speed at 295, y ends at 420,
  // and the level panel spans 170 to 420.
  const int levelTop = y;
  // The labels left of the sliders take 80: "Speed" is one long word in several languages
  // ("Velocidade", "Швидкість").
  auto levelRow = [&](int value, int left, int slider, int right) {
    place(value, at(36, y + 22, w - 36, y + 46));
    if (left) place(left, at(36, y + 54, 116, y + 86));
    place(slider, at(120, y + 50, w - 110, y + 90));
    if (right) place(right, at(w - 104, y + 54, w - 36, y + 86));
  };
  // With neither level, the brightness row is still placed (hidden) but y does not advance. With
  // speed alone the brightness controls keep their old place, since ShowRecord hides them.
  if (brightness || !speed) {
    levelRow(kBrightnessValue, kDarkLabel, kBrightnessSlider, kBrightLabel);
    if (brightness) y += kLevelRowHeight;
  }
  levelRow(kSpeedValue, kSpeedLabel, kSpeedSlider, 0);
  if (speed) y += kLevelRowHeight;
  place(kLevelPanel, at(16, levelTop, w - 16, y));
  // The gap follows the level panel only when it is shown.
  if (brightness || speed) y += kPanelGap;

  // The colour panel: presets over the row of seven on the left, the palette, the preview and
  // the typed values to the right; the row of seven alone fills a short panel.
  const int cw = kColourWidth, top = y;
  place(kColourLabel, at(36, top + 10, 330, top + 34));
  for (int i = 0; i < kPresetCount; ++i)
    place(kFirstPreset + i, at(36 + kSwatchPitch * i, top + 40, 36 + kSwatchPitch * i + kSwatch, top + 40 + kSwatch));
  // With the palette colour, the row sits under the presets; without it, the row takes the top
  // line where the colour label would be.
  const int rowTop = colour ? top + 82 : top + 10;
  place(kRowLabel, at(36, rowTop, 330, rowTop + 24));
  for (int i = 0; i < kSlotCount; ++i)
    place(kFirstSlot + i, at(36 + kSwatchPitch * i, rowTop + 30, 36 + kSwatchPitch * i + kSwatch, rowTop + 30 + kSwatch));
  place(kPaletteLabel, at(360, top + 10, 610, top + 34));
  if (m_palette) {
    // One pixel below the field, so its bottom row (lightness 1.0) can be pressed.
    m_palette->SetPalletHeight(static_cast<int>(kPaletteHeight * s));
    m_palette->SetRect(at(360, top + 40, 610, top + 40 + kPaletteHeight + 1));
  }
  place(kPreview, at(630, top + 40, cw - 36, top + 90));
  for (int i = 0; i < 3; ++i) {
    const int fieldTop = top + 100 + 32 * i;
    place(kFirstFieldLabel + i, at(630, fieldTop, 650, fieldTop + 26));
    place(kRedField + i, at(652, fieldTop, cw - 36, fieldTop + 26));
  }
  // With neither colour nor row, y stays at top and the hidden colour panel gets no height. With
  // the row alone the panel ends 80 below rowTop.
  if (colour) {
    y = top + kColourHeight;
  } else if (row) {
    y = rowTop + 30 + kSwatch + 24;
  }
  place(kColourPanel, at(0, top, cw, y));
  if (colour || row) y += kPanelGap;
  // The frame ends below the last panel: 170 with the mode alone, 430 with both levels, 658
  // with both levels and the colours.
  m_frameHeight = y;
  place(kFrame, at(0, 0, w, m_frameHeight));
}

// Labels are re-titled from the text table, and the value labels are rebuilt from each slider's
// current position.
void LightingPage::ApplyTexts() {
  auto title = [&](int id, const std::string& t) {
    if (auto* c = dynamic_cast<MControlFont*>(Control(id))) c->SetTitle(t);
  };
  title(kTitle, Text(kTextTitle));
  title(kModeLabel, Text(kTextMode));
  title(kDarkLabel, Text(kTextDark));
  title(kBrightLabel, Text(kTextBright));
  title(kSpeedLabel, Text(kTextSpeed));
  title(kColourLabel, Text(kTextColour));
  title(kPaletteLabel, Text(kTextPalette));
  title(kRowLabel, Text(kTextRow));
  if (m_brightness) title(kBrightnessValue, BrightnessText(m_brightness->GetProgress()));
  if (m_speed) title(kSpeedValue, SpeedText(m_speed->GetProgress()));
  if (m_combo) {
    // The mode names are text numbers kept in each row's reserved field.
    std::vector<LightModeRecord> rows;
    // Rows are read only when the selector has items; an item whose mode has no row keeps its
    // text.
    if (m_context.database && m_combo->GetItemCount() > 0) m_context.database->ListLightModes(Profile(), rows);
    for (int i = 0; i < m_combo->GetItemCount(); ++i)
      for (const LightModeRecord& r : rows)
        if (r.mode == m_combo->GetItemData(i)) m_combo->SetItemText(i, Text(r.reserved));
  }
}

// The level is clamped to 0..4 to pick a format; %% prints a percent sign. For example, level 3
// with the text "Brightness" gives "Brightness: 75%". Longer texts are cut to fit the 300-byte
// buffer.
std::string LightingPage::BrightnessText(int level) const {
  static const char* const kFormats[5] = {"%s: 0%%", "%s: 25%%", "%s: 50%%", "%s: 75%%", "%s: 100%%"};
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, kFormats[std::clamp(level, 0, 4)], Text(kTextBrightness).c_str());
  return buffer;
}

// The speed is printed as the raw number, not clamped.
std::string LightingPage::SpeedText(int speed) const {
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, "%s: %d", Text(kTextSpeedValue).c_str(), speed);
  return buffer;
}

// Only the fields the description carries are changed, and they take effect at the next Refresh
// when the modes are seeded.
void LightingPage::ApplyDescription(const MainWindowDescription& description) {
  if (description.has_lighting) m_hasLighting = *description.has_lighting;
  if (description.light_info) {
    m_lightInfo = *description.light_info;
    m_haveLightInfo = true;
  }
}

// Each of the six enable flags that light_info leaves unset counts as enabled. default_light is 0
// without light_info, and has_light_info is set either way.
MouseInfo LightSeedInfo(const std::optional<LightInfo>& light_info) {
  // Without a light_info every mode is offered (the description's flags are on until it
  // says otherwise).
  MouseInfo info;
  info.has_light_info = true;
  info.default_light = light_info ? light_info->default_light : 0;
  for (int i = 0; i < 6; ++i) info.light_enable[i] = light_info ? light_info->enabled[i].value_or(true) : true;
  return info;
}

MouseInfo LightingPage::SeedInfo() const {
  return LightSeedInfo(m_haveLightInfo ? std::optional<LightInfo>(m_lightInfo) : std::nullopt);
}

// Without a session the page works on profile 1.
int LightingPage::Profile() const { return m_context.session ? m_context.session->CurrentProfile() : 1; }

// Seeding, listing and choosing the active mode all happen within one hold of the store. The
// selector is rebuilt only after the hold ends.
void LightingPage::Refresh() {
  SettingsDatabase* db = m_context.database;
  if (!db || !m_combo) return;
  const int profile = Profile();
  std::vector<LightModeRecord> rows;
  int active = 0;
  {
    const auto hold = db->Hold();
    if (m_hasLighting) {
      // A failed seed is only traced; the list still shows whatever rows the store holds.
      if (const StoreResult seeded = db->SeedLightModes(profile, SeedInfo()); !seeded)
        base::Trace(base::TraceLevel::Warning, "lighting: the modes could not be seeded (%s)", seeded.Describe().c_str());
    }
    db->ListLightModes(profile, rows);
    active = db->GetActiveLightMode(profile);
    // No active row, or one naming a mode without a row: the first mode becomes current.
    const bool known = std::any_of(rows.begin(), rows.end(), [&](const LightModeRecord& r) { return r.mode == active; });
    // Example: the store names mode 5 as active but the rows hold modes 1, 2 and 3, so mode 1 is
    // shown and stored as active.
    if (!known && !rows.empty()) {
      active = rows.front().mode;
      if (const StoreResult w = db->ActivateLightMode(profile, active); !w)
        base::Trace(base::TraceLevel::Warning, "lighting: mode %d could not be made active (%s)", active, w.Describe().c_str());
    }
  }
  m_combo->DelAllItems();
  for (const LightModeRecord& r : rows) m_combo->AddItem(Text(r.reserved), r.mode);
  // With no rows the selector stays empty, m_mode is -1, and StoreLevel and ApplyColour store
  // nothing.
  if (rows.empty()) {
    m_mode = -1;
    ShowRecord(std::nullopt);
    return;
  }
  // ShowSelectedMode reads the mode back from the selector's current item, so the selection must
  // be set first.
  m_combo->SelectData(active);
  ShowSelectedMode();
}

// The session is told the mode before the store, and a failed activation is only traced. The
// record is still read and shown; if it cannot be read, every flag-dependent control is hidden.
void LightingPage::ShowSelectedMode() {
  SettingsDatabase* db = m_context.database;
  if (!db || !m_combo || m_combo->GetCurSel() < 0) {
    ShowRecord(std::nullopt);
    return;
  }
  m_mode = static_cast<int>(m_combo->GetCurData());
  const int profile = Profile();
  if (m_context.session) m_context.session->SetCurrentLightMode(m_mode);
  std::optional<LightModeRecord> record;
  {
    const auto hold = db->Hold();
    if (const StoreResult w = db->ActivateLightMode(profile, m_mode); !w)
      base::Trace(base::TraceLevel::Warning, "lighting: mode %d could not be made active (%s)", m_mode, w.Describe().c_str());
    LightModeRecord r;
    if (db->GetLightMode(profile, m_mode, r)) record = r;
  }
  ShowRecord(record);
}

void LightingPage::ShowRecord(const std::optional<LightModeRecord>& record) {
  // With no record the flags are 0, so every level and colour panel is hidden.
  m_flags = record ? record->config_func : 0;
  const bool brightness = m_flags & kLightHasBrightness, speed = m_flags & kLightHasSpeed;
  const bool colour = m_flags & kLightHasPaletteColour, row = m_flags & kLightHasSevenColours;
  auto show = [&](std::initializer_list<int> ids, bool on) {
    for (int id : ids)
      if (MControl* c = Control(id)) c->SetVisible(on ? 1 : 0);
  };
  show({kLevelPanel}, brightness || speed);
  show({kDarkLabel, kBrightLabel, kBrightnessValue, kBrightnessSlider}, brightness);
  show({kSpeedLabel, kSpeedValue, kSpeedSlider}, speed);
  show({kColourPanel}, colour || row);
  show({kColourLabel, kPaletteLabel, kPalette, kPreview, kFirstFieldLabel, kFirstFieldLabel + 1, kFirstFieldLabel + 2,
        kRedField, kGreenField, kBlueField},
       colour);
  for (int i = 0; i < kPresetCount; ++i) show({kFirstPreset + i}, colour);
  show({kRowLabel}, row);
  for (int i = 0; i < kSlotCount; ++i) show({kFirstSlot + i}, row);
  if (record) {
    if (brightness && m_brightness) {
      m_brightness->SetProgress(std::clamp(record->brightness, 0, 4));
      if (auto* t = dynamic_cast<MText*>(Control(kBrightnessValue))) t->SetTitle(BrightnessText(m_brightness->GetProgress()));
    }
    if (speed && m_speed) {
      m_speed->SetProgress(std::clamp(record->speed, 0, 4));
      if (auto* t = dynamic_cast<MText*>(Control(kSpeedValue))) t->SetTitle(SpeedText(m_speed->GetProgress()));
    }
    if (row) {
      for (int i = 0; i < kSlotCount; ++i)
        if (m_slots[i]) m_slots[i]->SetColor(static_cast<COLORREF>(record->color_value[i]) & 0xFFFFFF);
      // The first slot is checked because the fields, the palette and the preview below show the
      // colour at index 0.
      if (m_slots[0]) m_slots[0]->SetCheck(1);
    }
    // Fields, palette, preview and presets show the mode's own colour, never the last mode's.
    const COLORREF first = static_cast<COLORREF>(record->color_value[0]) & 0xFFFFFF;
    ShowFields(first);
    if (m_palette) m_palette->SetSelectColor(first);
    ShowPreview(first);
    CheckPresetOf(first);
  }
  PlacePanels();
}

// For example, 0x0080FF40 shows "64", "255" and "128" in the red, green and blue fields.
void LightingPage::ShowFields(COLORREF colour) {
  for (int i = 0; i < 3; ++i)
    if (m_fields[i]) m_fields[i]->SetEditText(std::to_string(Part(colour, i)));
}

void LightingPage::ShowPreview(COLORREF colour) {
  if (m_preview) m_preview->SetTransparent(0, 0, colour);
}

// Only a preset with exactly the same 24-bit colour is checked. A colour that matches none
// unchecks them all, and presets sharing a colour are all checked.
void LightingPage::CheckPresetOf(COLORREF colour) {
  for (CColorButton* b : m_presets)
    if (b) b->SetControlCheck(b->GetColor() == colour ? 1 : 0);
}

// The command goes through queue_command_unless_waiting when the context provides it, otherwise
// through queue_command. The save wait is shown whenever its callback exists, even if no command
// could be queued.
void LightingPage::SendAndWait() {
  if (m_context.queue_command_unless_waiting)
    m_context.queue_command_unless_waiting(command::kSendLighting);
  else if (m_context.queue_command)
    m_context.queue_command(command::kSendLighting);
  if (m_context.show_save_wait) m_context.show_save_wait();
}

// The record is read and written back within one hold; a failure in either step leaves the store
// unchanged.
void LightingPage::StoreLevel(bool brightness, int level) {
  SettingsDatabase* db = m_context.database;
  if (!db || m_mode < 0) return;
  StoreResult written;
  {
    const auto hold = db->Hold();
    LightModeRecord r;
    written = db->GetLightMode(Profile(), m_mode, r);
    if (written) {
      (brightness ? r.brightness : r.speed) = level;
      written = db->UpdateLightMode(m_mode, r);
    }
  }
  if (!written) {
    // Nothing was stored: the page goes back to what is, and nothing is sent.
    base::Trace(base::TraceLevel::Warning, "lighting: the level could not be stored (%s)", written.Describe().c_str());
    ShowSelectedMode();
    return;
  }
  SendAndWait();
}

// The preview follows the colour even when nothing can be stored.
void LightingPage::ApplyColour(COLORREF colour) {
  SettingsDatabase* db = m_context.database;
  colour &= 0xFFFFFF;
  ShowPreview(colour);
  if (!db || m_mode < 0) return;
  const bool row = m_flags & kLightHasSevenColours;
  // Each checked slot takes the colour first, so the loop below writes it with the other slots'
  // colours. Example: with the third slot checked, index 0 first gets the colour and then slot 0's
  // colour again, so only index 2 changes.
  if (row) {
    for (CColorButton* slot : m_slots)
      if (slot && slot->GetCheck()) slot->SetColor(colour);
  }
  StoreResult written;
  {
    const auto hold = db->Hold();
    LightModeRecord r;
    written = db->GetLightMode(Profile(), m_mode, r);
    if (written) {
      r.color_value[0] = static_cast<int32_t>(colour);
      if (row)
        for (int i = 0; i < kSlotCount; ++i)
          if (m_slots[i]) r.color_value[i] = static_cast<int32_t>(m_slots[i]->GetColor());
      written = db->UpdateLightMode(m_mode, r);
    }
  }
  if (!written) {
    base::Trace(base::TraceLevel::Warning, "lighting: the colour could not be stored (%s)", written.Describe().c_str());
    ShowSelectedMode();
    return;
  }
  SendAndWait();
}

void LightingPage::TakePreset(int id) {
  // OnControl calls this only for ids from kFirstPreset to kFirstPreset + kPresetCount - 1, so the
  // index stays in range.
  CColorButton* b = m_presets[static_cast<size_t>(id - kFirstPreset)];
  if (!b) return;
  const COLORREF colour = b->GetColor();
  ShowFields(colour);
  if (m_palette) m_palette->SetSelectColor(colour);
  ApplyColour(colour);
}

// The palette reports moves as well as clicks. Any report unchecks the presets and updates the
// fields, but only a click stores and sends.
void LightingPage::TakePalette(bool apply) {
  if (!m_palette) return;
  for (CColorButton* b : m_presets)
    if (b) b->SetControlCheck(0);
  const COLORREF colour = m_palette->GetSelectColor();
  ShowFields(colour);
  if (apply) ApplyColour(colour);
}

void LightingPage::TakeTypedColour(int id) {
  MEdit* typed = m_fields[static_cast<size_t>(id - kRedField)];
  if (!typed) return;
  COLORREF colour = 0;
  // All three fields are read, so a change in one field rebuilds the whole colour. A missing field
  // ends the call with nothing applied.
  for (int i = 0; i < 3; ++i) {
    if (!m_fields[i]) return;
    const std::string text = m_fields[i]->GetEditText();
    // A field emptied while typing holds no value yet: nothing is applied.
    if (text.empty()) return;
    // Values are clamped to 0..255, and a field whose text differs from the clamped number is
    // rewritten. For example, "300" becomes 255 and the field shows "255"; "007" becomes 7 and
    // shows "7".
    const int value = static_cast<int>(std::clamp<int64_t>(base::ParseDecimal64(text), 0, 255));
    if (std::to_string(value) != text) m_fields[i]->SetEditText(std::to_string(value));
    colour |= static_cast<COLORREF>(value) << (8 * i);
  }
  for (CColorButton* b : m_presets)
    if (b) b->SetControlCheck(0);
  if (m_palette) m_palette->SetSelectColor(colour);
  ApplyColour(colour);
}

// Reset needs a session, the store and a dialog to own the message box, or it does nothing.
void LightingPage::Reset() {
  MouseSession* session = m_context.session;
  SettingsDatabase* db = m_context.database;
  if (!session || !db || !m_context.dialog) return;
  const int model = session->DeviceType(), profile = Profile();
  const int answer =
      ShowMessageBox(m_context.dialog->GetSafeHwnd(), Text(kTextResetMessage), Text(kTextResetTitle), kMessageBoxTwoButtons);
  // Only the first button confirms; and the worker may have switched the mouse or the profile
  // while the box was open, in which case the answer was about something no longer shown.
  if (answer != 1 || session->DeviceType() != model || Profile() != profile || !m_hasLighting) return;
  {
    const auto hold = db->Hold();
    // The seed runs only after the delete succeeds. A failure is traced, but the page still
    // refreshes and sends what the store then holds.
    StoreResult done = db->DeleteProfileLights(profile);
    if (done) done = db->SeedLightModes(profile, SeedInfo());
    if (!done) base::Trace(base::TraceLevel::Warning, "lighting: the reset failed (%s)", done.Describe().c_str());
  }
  // The session's current mode is cleared before Refresh selects the store's active mode again.
  session->SetCurrentLightMode(-1);
  Refresh();
  SendAndWait();
}

bool LightingPage::OnControl(int id, int code, WPARAM wParam, LPARAM) {
  // Ids outside this page's range return false, leaving them to other handlers.
  if (id < kFirstId || id > kLastId) return false;
  switch (id) {
    case kModeCombo:
      // Choosing a mode makes it active in the store and sends it at once, even when its record
      // cannot be read.
      if (code == NOTIFY_CLICK) {
        ShowSelectedMode();
        SendAndWait();
      }
      return true;
    case kReset:
      if (code == NOTIFY_CLICK) Reset();
      return true;
    case kBrightnessSlider:
    case kSpeedSlider: {
      const bool brightness = id == kBrightnessSlider;
      LightSlider* s = brightness ? m_brightness : m_speed;
      if (!s) return true;
      const int level = s->GetProgress();
      // While dragging, the label follows the position in wParam and nothing is stored; the click
      // stores the slider's final progress and sends it.
      if (code == NOTIFY_SCROLL) {
        const int moved = static_cast<int>(wParam);
        if (auto* t = dynamic_cast<MText*>(Control(brightness ? kBrightnessValue : kSpeedValue)))
          t->SetTitle(brightness ? BrightnessText(moved) : SpeedText(moved));
      } else if (code == NOTIFY_CLICK) {
        StoreLevel(brightness, level);
      }
      return true;
    }
    case kPalette:
      TakePalette(code == NOTIFY_CLICK);
      return true;
    case kRedField:
    case kGreenField:
    case kBlueField:
      if (code == NOTIFY_EDITCHANGE) TakeTypedColour(id);
      return true;
    default:
      break;
  }
  if (id >= kFirstPreset && id < kFirstPreset + kPresetCount) {
    // The press checks the swatch and applies its colour; the release adds nothing.
    if (code == NOTIFY_PRESS) TakePreset(id);
    return true;
  }
  return true;  // the slots and the rest: accepted, nothing else
}

TAVRICK_REGISTER_PAGE("light", 192, 233, LightingPage);

}  // namespace tavrick::ui
