/*
 * Builds, lays out and drives the DPI and performance tab: DPI levels with a slider and a count,
 * report rate, lift-off height, sensor options, response time, sleep and power options, and a
 * Windows panel. Build creates the controls in the context's first container and keeps pointers to
 * those it reads back later. Layout places the upper panels, and ApplySections arranges the
 * optional lower sections from the description's flags. Each handler first writes the user's
 * choice into the settings store for the current profile, and queues a device command only when
 * that write succeeded. Refresh and OnMouseDpiChanged reload the controls from the same store.
 */
#include "ui/DpiPerformancePage.h"

#include <algorithm>
#include <cstdio>

#include "base/Number.h"
#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "device/MouseSession.h"
#include "store/DpiCodes.h"
#include "store/SettingsDatabase.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MousePaletteDlg.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/DPIControl.h"
#include "widgets/controls/DPISlider.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MText.h"
#include "widgets/controls/NumberEdit.h"
#include "widgets/controls/ReporteCtrl.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"

namespace tavrick::ui {

using namespace DUI;

// Each rate has its shown text, the code stored under "report_rate", and a colour. Build shows the
// first four; FillRates shows all seven only when the mouse's report rate marker is 7.
const DpiPerformancePage::RateItem DpiPerformancePage::kRateItems[7] = {
    {"125Hz", 8, 0x0108F1},   {"250Hz", 4, 0xED6B00},   {"500Hz", 2, 0x4DF600},  {"1000Hz", 1, 0x20A3FF},
    {"2000Hz", 16, 0xC9012B}, {"4000Hz", 32, 0xFFFF00}, {"8000Hz", 64, 0xFFFFFF},
};
// Paired by index with kSleepMinutes: the list shows the minutes and stores this value under
// "sleep_light". Each value is six times its minutes, so "5" carries 30.
const int DpiPerformancePage::kSleepData[8] = {6, 12, 30, 36, 60, 90, 120, 180};
const int DpiPerformancePage::kSleepMinutes[8] = {1, 2, 5, 6, 10, 15, 20, 30};

namespace {

// Response time is kept between 4 and 20 on refresh and on edit; a missing stored value shows as
// 8.
constexpr int kResponseMin = 4, kResponseMax = 20;
constexpr unsigned kTitleColor = 0xFFE6F0EE;
constexpr unsigned kLabelColor = 0xFFC8D0D5;

// Levels are zero-based: LevelKey(2, "rgb") gives "dpi_group2_rgb", which is the third card's
// colour.
std::string LevelKey(int level, const char* what) { return "dpi_group" + std::to_string(level) + "_" + what; }

}  // namespace

// ---- building -------------------------------------------------------------------------------

MControl* DpiPerformancePage::Make(const char* className, int id, const char* image, int frames) {
  if (!m_panel) return nullptr;
  // The 10 by 10 rectangle is temporary; Place sets the real one once Layout knows the page area.
  MControl* c = m_panel->CreateControl(className, static_cast<unsigned>(id), CRect(0, 0, 10, 10));
  if (!c) {
    base::Trace(base::TraceLevel::Error, "DPI page: control %d (%s) could not be made", id, className);
    return nullptr;
  }
  // The image is set only on font-capable controls; other classes ignore it.
  if (image)
    if (auto* f = dynamic_cast<MControlFont*>(c)) f->SetImage(image, frames);
  return c;
}

std::string DpiPerformancePage::Text(int number) const {
  return m_context.text ? m_context.text(number) : std::string();
}

void DpiPerformancePage::Build(PageContext& context) {
  m_context = context;
  m_panel = context.containers.empty() ? nullptr : dynamic_cast<MPanel*>(context.containers.front());
  // Without a panel, Build returns before creating anything, so every later lookup through m_panel
  // finds nothing.
  if (!m_panel) {
    base::Trace(base::TraceLevel::Error, "DPI page: container 52 is missing or not a panel");
    return;
  }
  if (auto* p = MakeAs<MPicture>("MPicture", kBackground, "img_area_bkg.png")) p->SetShowMode(SHOW_MODE_FRAME, 10);
  if (auto* p = MakeAs<MPicture>("MPicture", kCaption, "img_area_caption.png")) p->SetShowMode(SHOW_MODE_STRETCH);
  Make("MText", kTitle);
  for (int panel : {kDpiPanel, kRatePanel, kLodPanel, kSensorPanel, kRespondPanel, kSleepPanel, kWindowsPanel})
    if (auto* p = MakeAs<MPicture>("MPicture", panel, "img_area_content.png")) p->SetShowMode(SHOW_MODE_FRAME, 16);
  for (int title : {kDpiTitle, kRateTitle, kLodTitle, kSensorTitle, kRespondTitle, kSleepTitle, kWindowsTitle}) {
    if (auto* t = MakeAs<MText>("MText", title)) {
      t->SetFont("Open Sans Semibold", 16, 0);
      t->SetTextColor(Color(kTitleColor));
    }
  }
  for (int help : {kDpiHelp, kRateHelp, kLodHelp, kSensorHelp}) Make("CHelpButton", help, "img_help.png");
  Make("CImageButton", kDpiReset, "btn_reset.png", 4);
  Make("CImageButton", kRateReset, "btn_reset.png", 4);

  m_levels = MakeAs<DPIControl>("DPIControl", kLevels);
  m_slider = MakeAs<DPISlider>("DPISlider", kSlider);
  if (m_slider) {
    m_slider->SetBkgImage("img_area2.png");
    m_slider->SetImage("img_dpi_bar.png", 1);
    m_slider->SetTextColor(Color(kLabelColor));
  }
  Make("MButton", kApply, "img_button.png", 4);
  if (auto* t = MakeAs<MText>("MText", kCountLabel)) t->SetTextColor(Color(kLabelColor));
  m_countBox = MakeAs<MComboBox>("MComboBox", kCount, "img_combobox.png", 4);

  m_rates = MakeAs<ReporteCtrl>("ReporteCtrl", kRates);
  m_lod1 = MakeAs<CRadioButton>("CRadioButton", kLod1, "btn_radiobox.png", 8);
  m_lod2 = MakeAs<CRadioButton>("CRadioButton", kLod2, "btn_radiobox.png", 8);
  for (CRadioButton* r : {m_lod1, m_lod2})
    if (r) r->SetGroupName("IDC_PER_STC_LOD");
  if (m_lod1) m_lod1->SetTitle("1.0mm");
  if (m_lod2) m_lod2->SetTitle("2.0mm");
  // The three option checkboxes use consecutive ids, so kSensor1 + i reaches option i; bit 2 + i
  // of "sensor_flag" belongs to option i.
  for (int i = 0; i < 3; ++i) m_sensor[i] = MakeAs<CCheckButton>("CCheckButton", kSensor1 + i, "btn_checkbox.png", 8);
  // The third option is on until the store says otherwise.
  if (m_sensor[2]) m_sensor[2]->SetCheck(1);

  m_respond = MakeAs<NumberEdit>("NumberEdit", kRespond);
  if (m_respond) {
    m_respond->SetRange(kResponseMin, kResponseMax);
    if (m_respond->GetEdit()) m_respond->GetEdit()->SetImage("img_edit.png", 4);
  }
  if (auto* t = MakeAs<MText>("MText", kSleepLabel)) t->SetTextColor(Color(kLabelColor));
  m_sleep = MakeAs<MComboBox>("MComboBox", kSleep, "img_combobox.png", 4);
  m_wake = MakeAs<CCheckButton>("CCheckButton", kWake, "btn_checkbox.png", 8);
  m_lightOff = MakeAs<CCheckButton>("CCheckButton", kLightOff, "btn_checkbox.png", 8);
  if (auto* p = MakeAs<MPicture>("MPicture", kWindowsIcon, "icon//icon_windows.png")) p->SetShowMode(SHOW_MODE_ORIGIN);
  Make("MButton", kWindowsButton, "img_button.png", 4);

  if (m_rates)
    for (int i = 0; i < 4; ++i) m_rates->AddItem(kRateItems[i].text, kRateItems[i].code, kRateItems[i].color);
  // Four rate items and marker 4 match what FillRates shows when no session is present.
  m_rateMarker = 4;
  ApplyTexts();
  // ApplySections does nothing until Layout has given the page a non-empty area.
  ApplySections();
}

void DpiPerformancePage::ApplyTexts() {
  auto title = [this](int id, int text) {
    if (!m_panel) return;
    // Only font-capable controls take a title; missing ids are skipped.
    if (auto* c = dynamic_cast<MControlFont*>(m_panel->GetControl(static_cast<unsigned>(id)))) c->SetTitle(Text(text));
  };
  title(kTitle, 250);
  title(kDpiTitle, 251);
  title(kDpiHelp, 252);
  title(kApply, 254);
  title(kCountLabel, 260);
  title(kRateTitle, 255);
  title(kRateHelp, 256);
  title(kLodTitle, 501);
  title(kLodHelp, 502);
  title(kSensorTitle, 503);
  title(kSensor1, 515);
  title(kSensor2, 516);
  title(kSensor3, 517);
  title(kRespondTitle, 525);
  title(kSleepTitle, 531);
  title(kSleepLabel, 532);
  title(kWake, 533);
  title(kLightOff, 534);
  title(kWindowsTitle, 535);
  title(kWindowsButton, 536);
  if (m_panel) {
    if (MControl* reset = m_panel->GetControl(kDpiReset)) reset->SetTooltip(Text(253));
    if (MControl* reset = m_panel->GetControl(kRateReset)) reset->SetTooltip(Text(257));
  }
  // The sensor help: three lines on the first option, two on each other.
  char help[1400];
  // The help is composed into a fixed 1400-byte buffer; snprintf cuts longer text. Its first line
  // repeats the panel's title text 503.
  std::snprintf(help, sizeof help, "%s\n%s\n%s\n%s\n\n%s\n%s\n\n%s\n%s", Text(503).c_str(), Text(505).c_str(),
                Text(506).c_str(), Text(509).c_str(), Text(507).c_str(), Text(508).c_str(), Text(511).c_str(),
                Text(512).c_str());
  if (m_panel)
    if (auto* c = dynamic_cast<MControlFont*>(m_panel->GetControl(kSensorHelp))) c->SetTitle(help);
  if (m_sleep) {
    // The sleep list is rebuilt in the current language in the same order, so the old index
    // selects the same duration again.
    const int selected = m_sleep->GetCurSel();
    m_sleep->DelAllItems();
    const std::string unit = Text(537);
    for (int i = 0; i < 8; ++i) {
      char item[64];
      std::snprintf(item, sizeof item, "%d %s", kSleepMinutes[i], unit.c_str());
      m_sleep->AddItem(item, kSleepData[i]);
    }
    m_sleep->SetCurSel(selected);
  }
}

// ---- layout ---------------------------------------------------------------------------------

void DpiPerformancePage::Place(int id, const CRect& r) {
  if (!m_panel) return;
  if (MControl* c = m_panel->GetControl(static_cast<unsigned>(id))) {
    CRect moved = r;
    // Rectangles are given relative to the page and shifted by the page's top-left corner, so
    // m_rect has to be set before anything is placed.
    moved.OffsetRect(m_rect.left, m_rect.top);
    c->SetRect(moved);
  }
}

void DpiPerformancePage::Show(int id, bool visible) {
  if (!m_panel) return;
  if (MControl* c = m_panel->GetControl(static_cast<unsigned>(id))) c->SetVisible(visible ? 1 : 0);
}

void DpiPerformancePage::Layout(const CRect& rect, double scale) {
  m_rect = rect;
  m_scale = scale;
  const int w = rect.Width(), h = rect.Height();
  Place(kBackground, CRect(0, 0, w, h));
  Place(kCaption, CRect(0, 0, w, 40));
  Place(kTitle, CRect(20, 0, w / 2, 40));

  // DPI panel: cards, selector and apply on the right, the slider below.
  Place(kDpiPanel, CRect(0, 48, w, 310));
  Place(kDpiTitle, CRect(16, 54, 400, 86));
  Place(kDpiHelp, CRect(w - 74, 61, w - 56, 79));
  Place(kDpiReset, CRect(w - 46, 54, w - 14, 86));
  // The card strip is six card pitches wide minus 20.
  Place(kLevels, CRect(16, 92, 16 + 6 * DPIControl::kCardPitch - 20, 182));
  Place(kCountLabel, CRect(w - 250, 96, w - 160, 126));
  Place(kCount, CRect(w - 150, 96, w - 20, 128));
  Place(kApply, CRect(w - 150, 142, w - 20, 174));
  // The slider is laid out for 920 pixels and scaled down when the page is narrower. For example,
  // w = 700 gives 668 pixels and a scale of about 0.726.
  const int sliderWidth = std::min(920, w - 32);
  Place(kSlider, CRect(16, 200, 16 + sliderWidth, 270));
  if (m_slider) m_slider->SetScale(sliderWidth / 920.0);

  // Report rate.
  Place(kRatePanel, CRect(0, 318, w, 400));
  Place(kRateTitle, CRect(16, 324, 400, 352));
  Place(kRateHelp, CRect(w - 74, 329, w - 56, 347));
  Place(kRateReset, CRect(w - 46, 322, w - 14, 354));
  Place(kRates, CRect(6, 358, std::min(w - 6, 6 + 860), 388));
  // Called after m_rect is set, because ApplySections reads the page's width and height from it.
  ApplySections();
  (void)h;
}

// The sections the model's description asks for: lift-off and sensor share the first
// column (half each when both show), the Windows panel takes the response time's place
// when that is hidden.
void DpiPerformancePage::ApplySections() {
  // Everything below y = 408 is split into three columns of (w − 16) / 3. For example, w = 980
  // gives columns 321 wide starting at 0, 329 and 658.
  if (!m_panel || m_rect.IsRectEmpty()) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  const int top = 408, gap = 8;
  const int colW = (w - 2 * gap) / 3;
  const int bottom = h;
  const int c1 = 0, c2 = colW + gap, c3 = 2 * (colW + gap);
  const bool lod = m_flags.show_lod, sensor = m_flags.show_sensor, respond = m_flags.show_respondtime;
  // Hidden sections keep their last positions; only their visibility changes.
  for (int id : {kLodPanel, kLodTitle, kLodHelp, kLod1, kLod2}) Show(id, lod);
  for (int id : {kSensorPanel, kSensorTitle, kSensorHelp, kSensor1, kSensor2, kSensor3}) Show(id, sensor);
  for (int id : {kRespondPanel, kRespondTitle, kRespond}) Show(id, respond);

  // For example, h = 640 gives half = 112: lift-off takes 408 to 520 and the sensor panel 528 to
  // 640.
  const int half = (bottom - top - gap) / 2;
  int y = top;
  if (lod) {
    const int end = sensor ? top + half : bottom;
    Place(kLodPanel, CRect(c1, y, c1 + colW, end));
    Place(kLodTitle, CRect(c1 + 16, y + 6, c1 + colW - 40, y + 36));
    Place(kLodHelp, CRect(c1 + colW - 32, y + 12, c1 + colW - 14, y + 30));
    Place(kLod1, CRect(c1 + 16, y + 48, c1 + 130, y + 72));
    Place(kLod2, CRect(c1 + 150, y + 48, c1 + 264, y + 72));
    y = end + gap;
  }
  if (sensor) {
    const int start = lod ? y : top;
    Place(kSensorPanel, CRect(c1, start, c1 + colW, bottom));
    Place(kSensorTitle, CRect(c1 + 16, start + 6, c1 + colW - 40, start + 36));
    Place(kSensorHelp, CRect(c1 + colW - 32, start + 12, c1 + colW - 14, start + 30));
    // The options stack in three rows when at least 84 pixels remain under the title; otherwise
    // two share a line. With the example above, 640 − 528 − 40 = 72, so the compact form is used;
    // alone from 408 the height is 192, so they stack.
    const int rows = (bottom - start - 40) >= 3 * 28 ? 1 : 0;
    if (rows) {
      for (int i = 0; i < 3; ++i)
        Place(kSensor1 + i, CRect(c1 + 16, start + 40 + 28 * i, c1 + colW - 16, start + 64 + 28 * i));
    } else {
      Place(kSensor1, CRect(c1 + 16, start + 40, c1 + colW / 2, start + 64));
      Place(kSensor2, CRect(c1 + colW / 2, start + 40, c1 + colW - 8, start + 64));
      Place(kSensor3, CRect(c1 + 16, start + 68, c1 + colW / 2, start + 92));
    }
  }

  // The Windows panel is always placed: it sits under the response time when that shows, otherwise
  // in the top half of the column.
  int winTop = top;
  if (respond) {
    Place(kRespondPanel, CRect(c2, top, c2 + colW, top + half));
    Place(kRespondTitle, CRect(c2 + 16, top + 6, c2 + colW - 16, top + 36));
    Place(kRespond, CRect(c2 + 16, top + 48, c2 + 136, top + 76));
    winTop = top + half + gap;
  }
  const int winBottom = respond ? bottom : top + half;
  Place(kWindowsPanel, CRect(c2, winTop, c2 + colW, winBottom));
  Place(kWindowsIcon, CRect(c2 + 16, winTop + 13, c2 + 32, winTop + 29));
  Place(kWindowsTitle, CRect(c2 + 40, winTop + 6, c2 + colW - 16, winTop + 36));
  Place(kWindowsButton, CRect(c2 + 16, winTop + 46, c2 + 216, winTop + 78));

  // The sleep panel takes the third column to the right edge for the whole height.
  Place(kSleepPanel, CRect(c3, top, w, bottom));
  Place(kSleepTitle, CRect(c3 + 16, top + 6, w - 16, top + 36));
  Place(kSleepLabel, CRect(c3 + 16, top + 44, c3 + 130, top + 76));
  Place(kSleep, CRect(c3 + 136, top + 44, std::min(w - 16, c3 + 296), top + 76));
  Place(kWake, CRect(c3 + 16, top + 88, w - 16, top + 112));
  Place(kLightOff, CRect(c3 + 16, top + 118, w - 16, top + 142));
}

void DpiPerformancePage::ApplyDescription(const MainWindowDescription& description) {
  // A description without custom flags keeps the flags already held.
  if (description.custom) m_flags = *description.custom;
  ApplySections();
}

// ---- store and queue ------------------------------------------------------------------------

int DpiPerformancePage::Profile() const { return m_context.session ? m_context.session->CurrentProfile() : 0; }
// Without a session, profile, sensor and device type read as 0.
int DpiPerformancePage::Sensor() const { return m_context.session ? m_context.session->State().sensorCode : 0; }
int DpiPerformancePage::DeviceType() const { return m_context.session ? m_context.session->DeviceType() : 0; }

int DpiPerformancePage::StoredInt(const std::string& key, int fallback) const {
  if (!m_context.session) return fallback;
  // The fallback is returned when there is no session or the profile has no value under the key.
  const StoreValue<int> v = m_context.session->Database().GetConfigInt(Profile(), key);
  return v ? *v : fallback;
}

bool DpiPerformancePage::Store(const std::string& key, int value) {
  if (!m_context.session) return false;
  const StoreResult r = m_context.session->Database().SetConfigValue(Profile(), key, value);
  if (r) return true;
  base::Trace(base::TraceLevel::Error, "DPI page: %s = %d not stored: %s", key.c_str(), value, r.Describe().c_str());
  // After a failed write, the page is reloaded from the store so the controls show what is stored.
  // Callers then skip queueing because false is returned.
  Refresh();
  return false;
}

void DpiPerformancePage::Queue(int code) {
  if (m_context.queue_command) m_context.queue_command(code);
}

void DpiPerformancePage::QueueLatest(int code) {
  // The unless-waiting hook lets a burst of changes, such as slider steps, leave one send in the
  // queue; without that hook every call queues.
  if (m_context.queue_command_unless_waiting)
    m_context.queue_command_unless_waiting(code);
  else
    Queue(code);
}

void DpiPerformancePage::SaveWait() {
  // The wait notice shows only when the description asks for save tips.
  if (m_flags.show_savetips && m_context.show_save_wait) m_context.show_save_wait();
}

void DpiPerformancePage::Tip(int dpi) {
  if (m_context.show_dpi_tip) m_context.show_dpi_tip(dpi);
}

// ---- refresh --------------------------------------------------------------------------------

void DpiPerformancePage::ShowDpiScale() {
  if (!m_slider) return;
  const int sensor = Sensor(), type = DeviceType();
  // The scale is reloaded only when the sensor or device type has changed since the last load.
  if (sensor == m_sliderSensor && type == m_sliderType) return;
  const DpiSliderScale s = SliderScaleForSensor(sensor, type);
  m_slider->SetMinProgress(s.minimum);
  m_slider->SetMaxProgress(s.maximum);
  m_slider->SetDPIDesc(s.minText, s.maxText);
  m_sliderSensor = sensor;
  m_sliderType = type;
}

void DpiPerformancePage::MoveSliderTo(int dpi) {
  if (m_slider) m_slider->SetProgress(DpiToSliderPosition(Sensor(), dpi));
}

void DpiPerformancePage::FillRates() {
  if (!m_rates) return;
  const int marker = m_context.session ? m_context.session->State().reportRateMarker : 4;
  // A marker of 7 shows all seven rates; any other shows the first four. The list is rebuilt only
  // when its size must change.
  const int items = marker == 7 ? 7 : 4;
  if (m_rates->GetItemCount() != items) {
    m_rates->DeleteAllItems();
    for (int i = 0; i < items; ++i) m_rates->AddItem(kRateItems[i].text, kRateItems[i].code, kRateItems[i].color);
  }
  m_rateMarker = marker;
  // A stored code no item has shows no selection; the stored value stays until the user
  // chooses.
  m_rates->SetSelectItemValue(StoredInt("report_rate", -1));
}

void DpiPerformancePage::RebuildLevels() {
  if (!m_levels) return;
  // The count box always offers 1 to the model's level limit.
  const int limit = DpiLevelLimit(DeviceType());
  if (m_countBox && m_countBox->GetItemCount() != limit) {
    m_countBox->DelAllItems();
    for (int n = 1; n <= limit; ++n) m_countBox->AddItem(std::to_string(n), n);
  }
  // The count and the level come from the store, limited to what the model has; a value
  // outside is corrected in the store too, so the next send and the page agree.
  const int storedCount = StoredInt("dpi_count", 1);
  const int count = std::clamp(storedCount, 1, limit);
  if (count != storedCount) (void)Store("dpi_count", count);
  const int storedIndex = StoredInt("dpi_index", 0);
  // For example, a stored count of 6 with a limit of 5 becomes 5, and a stored index of 7 becomes
  // 4; both corrections are written back.
  const int index = std::clamp(storedIndex, 0, count - 1);
  if (index != storedIndex) (void)Store("dpi_index", index);
  if (m_countBox) m_countBox->SelectData(count);

  m_levels->ClearList();
  // A level without stored values shows 800 DPI and colour 0.
  for (int i = 0; i < count; ++i) m_levels->AddItem(StoredInt(LevelKey(i, "value"), 800), StoredInt(LevelKey(i, "rgb"), 0));
  m_levels->SetSelectItem(index);
  m_count = count;
  m_index = index;
  MoveSliderTo(m_levels->GetDPIValue(index));
}

void DpiPerformancePage::Refresh() {
  if (!m_context.session) return;
  // The stored response time is clamped to 4–20 for display only; the store is not rewritten here.
  if (m_respond) m_respond->SetEditText(std::to_string(std::clamp(StoredInt("button_respondtime", 8), kResponseMin, kResponseMax)));
  FillRates();
  // The slider's range is set for the sensor before RebuildLevels positions the slider on the
  // selected level's DPI.
  ShowDpiScale();
  RebuildLevels();
  // The default 16 has only bit 4 set, so only the third option is on, as Build leaves it.
  const int flag = StoredInt("sensor_flag", 16);
  for (int i = 0; i < 3; ++i)
    if (m_sensor[i]) m_sensor[i]->SetCheck((flag >> (2 + i)) & 1);
  // Only a stored 2 selects 2.0 mm; any other value shows 1.0 mm.
  const bool twoMm = StoredInt("liftoff_height", 1) == 2;
  if (m_lod1) m_lod1->SetControlCheck(twoMm ? 0 : 1);
  if (m_lod2) m_lod2->SetControlCheck(twoMm ? 1 : 0);
  // A stored value that no item carries clears the selection.
  if (m_sleep && m_sleep->SelectData(StoredInt("sleep_light", -1)) < 0) m_sleep->SetCurSel(-1);
  if (m_wake) m_wake->SetCheck(StoredInt("move_wakeup", 0) == 1);
  if (m_lightOff) m_lightOff->SetCheck(StoredInt("move_closelight", 0) == 1);
}

void DpiPerformancePage::OnMouseDpiChanged() {
  // The worker stored the mouse's count and level before it posted; the store is read now,
  // so a user's write made after the post is what shows.
  ShowDpiScale();
  RebuildLevels();
}

// ---- handlers -------------------------------------------------------------------------------

bool DpiPerformancePage::OnControl(int id, int code, WPARAM wParam, LPARAM) {
  const bool click = code == NOTIFY_CLICK;
  // Radio and check buttons also react to a keyboard toggle, not only to a click.
  const bool toggled = click || code == NOTIFY_KEYTOGGLE;
  switch (id) {
    case kDpiReset:
      if (click) OnResetDpi();
      return true;
    case kLevels:
      // A plain click selects a level, NOTIFY_SECOND is a press in the colour band, and
      // NOTIFY_EDITCLOSE ends typing in a card.
      if (code == NOTIFY_CLICK) OnLevelClicked(false);
      if (code == NOTIFY_SECOND) OnLevelClicked(true);
      if (code == NOTIFY_EDITCLOSE) OnTyped();
      return true;
    case kSlider:
      // wParam carries the slider's new progress position.
      if (code == NOTIFY_SCROLL) OnSliderMoved(static_cast<int>(wParam));
      return true;
    case kApply:
      if (click) {
        // Apply queues unconditionally, so every press sends the levels.
        Queue(command::kSendDpiLevels);
        SaveWait();
      }
      return true;
    case kCount:
      if (click) OnCountChosen();
      return true;
    case kRateReset:
      if (click) OnResetRate();
      return true;
    case kRates:
      if (click) OnRateChosen(static_cast<int>(wParam));
      return true;
    case kLod1:
    case kLod2:
      if (toggled) OnLiftOff();
      return true;
    case kSensor1:
    case kSensor2:
    case kSensor3:
      if (toggled) OnSensorOption();
      return true;
    case kRespond:
      if (code == NOTIFY_EDITCLOSE) OnResponseTime(false);
      if (click) OnResponseTime(true);
      return true;
    case kWake:
    case kLightOff:
      if (toggled) OnPower(id);
      return true;
    case kSleep:
      if (click) OnPower(id);
      return true;
    case kWindowsButton:
      return false;  // the main window opens the desktop's mouse settings
    default:
      // Ids in the page's range are consumed; others go back to the window.
      return id >= kBackground && id <= kWindowsButton;
  }
}

void DpiPerformancePage::OnLevelClicked(bool colourBand) {
  if (!m_levels) return;
  const int level = m_levels->GetSelectItem();
  if (level < 0 || level >= m_levels->GetItemCount()) return;
  // A press in the band selects the level as much as one below it: it is stored, or the
  // next refresh would return to the old one.
  if (!Store("dpi_index", level)) return;
  const int dpi = m_levels->GetDPIValue(level);
  MoveSliderTo(dpi);
  // The levels are sent and the tip shown only when the level actually changed; a band press still
  // goes on to the colour.
  if (level != m_index) {
    m_index = level;
    QueueLatest(command::kSendDpiLevels);
    Tip(dpi);
  }
  if (colourBand) OnColour();
}

void DpiPerformancePage::OnColour() {
  if (!m_levels) return;
  const int level = m_levels->GetColorItem();
  if (level < 0 || level >= m_levels->GetItemCount()) return;
  // The dialog is modal; meanwhile the worker may refresh the page or switch the model or
  // profile. The colour belongs to the level it was chosen for, or to nothing.
  const int model = DeviceType(), profile = Profile();
  const int before = m_levels->GetDPIColorValue(level);
  std::optional<int> chosen;
  // The context's pick_color hook, when present, replaces the system colour dialog.
  if (m_context.pick_color) {
    chosen = m_context.pick_color(before);
  } else if (const auto c = ChooseColour(m_context.dialog ? m_context.dialog->GetSafeHwnd() : nullptr,
                                         static_cast<COLORREF>(before))) {
    chosen = static_cast<int>(*c);
  }
  // Nothing chosen (every way of closing the dialog but OK): the level keeps its colour.
  if (!chosen) return;
  if (DeviceType() != model || Profile() != profile || level >= m_levels->GetItemCount()) {
    base::Trace(base::TraceLevel::Info, "DPI page: the colour for level %d was dropped: the page changed meanwhile",
                level + 1);
    return;
  }
  // Only the low 24 colour bits are kept.
  const int color = *chosen & 0xFFFFFF;
  if (!Store(LevelKey(level, "rgb"), color)) return;
  m_levels->SetDPIColorValue(level, color);
  MoveSliderTo(m_levels->GetDPIValue(level));
  // Colours go through Queue, so each chosen colour queues its own send.
  Queue(command::kSendDpiColors);
  Tip(m_levels->GetDPIValue(level));
}

void DpiPerformancePage::OnTyped() {
  if (!m_levels) return;
  // The text belongs to the card whose editor opened; after a rebuild that card is gone.
  const int level = m_levels->GetEditItem();
  if (level < 0 || level >= m_levels->GetItemCount()) return;
  const int typed = base::ParseDecimal(m_levels->GetEditText());
  // A negative entry counts as 0 before it is rounded for the sensor and model; the card shows the
  // rounded value even if storing fails.
  const int value = RoundTypedDpi(Sensor(), DeviceType(), std::max(typed, 0));
  m_levels->SetEditText(std::to_string(value));
  if (!Store(LevelKey(level, "value"), value)) return;
  m_levels->SetDPIValue(level, value);
  // The slider follows only when the edited card is the selected level.
  if (level == m_levels->GetSelectItem()) MoveSliderTo(value);
  QueueLatest(command::kSendDpiLevels);
  // The tip is shown only when the edited card is not the current level.
  if (level != m_index) Tip(value);
}

void DpiPerformancePage::OnSliderMoved(int progress) {
  if (!m_levels) return;
  const int level = m_levels->GetSelectItem();
  if (level < 0 || level >= m_levels->GetItemCount()) return;
  // Slider positions change only the selected level, mapped to DPI for the sensor and model.
  const int value = SliderPositionToDpi(Sensor(), DeviceType(), progress);
  if (!Store(LevelKey(level, "value"), value)) return;
  m_levels->SetDPIValue(level, value);
  // Every step is stored; one send is enough while one is waiting, it reads the latest.
  QueueLatest(command::kSendDpiLevels);
}

void DpiPerformancePage::OnCountChosen() {
  if (!m_countBox) return;
  // The chosen count is clamped to 1 through the model's limit; RebuildLevels then fits the
  // selected index to the new count.
  const int count = std::clamp(static_cast<int>(m_countBox->GetCurData()), 1, DpiLevelLimit(DeviceType()));
  if (!Store("dpi_count", count)) return;
  RebuildLevels();
  QueueLatest(command::kSendDpiLevels);
}

void DpiPerformancePage::OnResetDpi() {
  const int answer = ShowMessageBox(m_context.dialog ? m_context.dialog->GetSafeHwnd() : nullptr, Text(258),
                                    Text(253), kMessageBoxTwoButtons);
  // Only the first button confirms; every way of closing the box answers 2.
  if (answer != 1) return;
  Queue(command::kResetDpi);
  SaveWait();
}

void DpiPerformancePage::OnResetRate() {
  if (!m_context.session) return;
  // The description's default rate is written to both the wired and wireless keys; if the first
  // write fails, the second is not tried.
  const std::optional<int32_t> rate = m_context.session->Defaults().report_rate;
  if (!rate) {
    base::Trace(base::TraceLevel::Warning, "DPI page: the description gives no default report rate");
    return;
  }
  if (!Store("report_rate", *rate) || !Store("report_rate_wireless", *rate)) return;
  if (m_rates) m_rates->SetSelectItemValue(*rate);
  Queue(command::kSendReportRate);
  SaveWait();
}

void DpiPerformancePage::OnRateChosen(int item) {
  if (!m_rates) return;
  const int rate = m_rates->GetItemKeyValue(item);
  // No entry in kRateItems has code 0, so 0 means the item carried no rate.
  if (rate == 0) return;
  if (!Store("report_rate", rate) || !Store("report_rate_wireless", rate)) return;
  Queue(command::kSendReportRate);
  SaveWait();
}

void DpiPerformancePage::OnLiftOff() {
  // Only a checked second radio gives 2; anything else stores 1.
  const int height = m_lod2 && m_lod2->GetCheck() ? 2 : 1;
  if (!Store("liftoff_height", height)) return;
  Queue(command::kSendLiftOff);
  SaveWait();
}

void DpiPerformancePage::OnSensorOption() {
  // Only the three options' bits are the page's; the others keep their stored value.
  const int stored = StoredInt("sensor_flag", 0);
  // The mask clears bits 2–4. For example, stored 19 with options one and three checked gives 19 &
  // ~28 = 3, then 3 | 4 | 16 = 23.
  int flag = stored & ~(4 | 8 | 16);
  for (int i = 0; i < 3; ++i)
    if (m_sensor[i] && m_sensor[i]->GetCheck()) flag |= 4 << i;
  if (!Store("sensor_flag", flag)) return;
  // The sensor options are sent with the same command as the lift-off height.
  Queue(command::kSendLiftOff);
  SaveWait();
}

// Closing the editor only stores the value; a click stores it and sends the power settings.
void DpiPerformancePage::OnResponseTime(bool send) {
  if (!m_respond) return;
  const int shown = base::ParseDecimal(m_respond->GetEditText());
  const int value = std::clamp(shown, kResponseMin, kResponseMax);
  // The text is rewritten when it was clamped or not in plain form: typing 25 shows 20, and "08"
  // shows 8.
  if (value != shown || m_respond->GetEditText() != std::to_string(value)) m_respond->SetEditText(std::to_string(value));
  if (!Store("button_respondtime", value)) return;
  if (!send) return;
  Queue(command::kSendPower);
  SaveWait();
}

void DpiPerformancePage::OnPower(int id) {
  bool stored = false;
  if (id == kSleep && m_sleep) {
    const long data = m_sleep->GetCurData();
    // No selection, or a non-positive data value, stores nothing.
    if (data <= 0) return;
    stored = Store("sleep_light", static_cast<int>(data));
  } else if (id == kWake && m_wake) {
    stored = Store("move_wakeup", m_wake->GetCheck() ? 1 : 0);
  } else if (id == kLightOff && m_lightOff) {
    stored = Store("move_closelight", m_lightOff->GetCheck() ? 1 : 0);
  }
  if (!stored) return;
  // Sleep, wake and light-off all send through the same power command as the response time.
  Queue(command::kSendPower);
  SaveWait();
}

}  // namespace tavrick::ui

TAVRICK_REGISTER_PAGE("dpi", 109, 149, tavrick::ui::DpiPerformancePage);
