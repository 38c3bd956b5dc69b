/*
 * Builds, lays out and handles the device settings tab inside the first container of its
 * PageContext. Build creates every control through PageControls, which keeps each one under its
 * id, and then applies the texts. Layout gives positions in logical units that PageControls fits
 * to the area and scale it is given. The firmware title is rebuilt by ShowVersion from the
 * context's receiver_version hook, so both ApplyTexts and Refresh go through it. ApplyDescription
 * records only whether a firmware address exists, and OnControl reads that when the firmware check
 * is pressed.
 */
#include "ui/DeviceSettingsPage.h"

#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "ui/dialogs/MessageBox.h"
#include "update/Versions.h"
#include "widgets/controls/CColorButton.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

// The page answers for ids kBackground through kRestore; OnControl returns false for every id
// outside them, so the window can take those.
constexpr int kFirstId = DeviceSettingsPage::kBackground, kLastId = DeviceSettingsPage::kRestore;
constexpr Color kTitleColor(0xFFE6F0EE), kLabelColor(0xFFC8D0D5), kQuietColor(0xFF9AA6AE);
// Texts.
constexpr int kTextTitle = 76, kTextFirmware = 551, kTextInfo = 552, kTextRestore = 558, kTextCheck = 578,
              kTextLatest = 580;
// Logical layout: a 500-wide column, clear of the mouse picture at its right, like the
// other tabs; three panels of 140 under the caption.
constexpr int kPageWidth = 500, kCaption = 50, kPanelTop = 62, kPanelHeight = 140, kPanelGap = 12;

}  // namespace

// Without a text hook in the context, every text is empty.
std::string DeviceSettingsPage::Text(int number) const {
  return m_context.text ? m_context.text(number) : std::string();
}

MControl* DeviceSettingsPage::Control(int id) const {
  return m_controls.Get(id);
}

void DeviceSettingsPage::Build(PageContext& context) {
  m_context = context;
  m_controls.Reset();
  // Only an MPanel can host the controls. Without one, Build returns before creating anything or
  // applying any text.
  auto* panel = context.containers.empty() ? nullptr : dynamic_cast<MPanel*>(context.containers.front());
  if (!panel) {
    base::Trace(base::TraceLevel::Error, "device settings page: container 55 is missing or not a panel");
    return;
  }
  // PageControls creates each control in the panel and keeps it under its id; the image and frame
  // count are passed on for image-backed controls.
  auto make = [&](const char* cls, int id, const char* image = nullptr, int frames = 1) {
    return m_controls.Create(*panel, cls, id, image, frames);
  };
  auto text = [&](int id, int size, Color color) {
    if (auto* t = dynamic_cast<MText*>(make("MText", id))) {
      t->SetFont(Manager::GetFontName().c_str(), size, 0);
      t->SetTextColor(color);
      t->SetAlignment(DT_LEFT, DT_VCENTER);
    }
  };
  if (auto* p = dynamic_cast<MPicture*>(make("MPicture", kBackground, "img_area_bkg.png"))) p->SetShowMode(SHOW_MODE_FRAME, 16);
  if (auto* p = dynamic_cast<MPicture*>(make("MPicture", kCaptionStrip, "img_area_caption.png")))
    p->SetShowMode(SHOW_MODE_STRETCH);
  text(kTitle, 18, kTitleColor);
  // Panels, markers and titles are runs of consecutive ids, so panel i, marker i and title i are
  // reached by adding i to the first id of each run.
  for (int i = 0; i < 3; ++i) {
    if (auto* p = dynamic_cast<MPicture*>(make("MPicture", kFirmwarePanel + i, "img_area_content.png")))
      p->SetShowMode(SHOW_MODE_FRAME, 16);
    if (auto* marker = dynamic_cast<CRoundArea*>(make("CRoundArea", kFirstMarker + i)))
      marker->SetColor(Color(Manager::GetSelectColor()));
    text(kFirmwareTitle + i, 16, kTitleColor);
  }
  text(kFirmwareState, 14, kQuietColor);
  text(kInfoState, 14, kQuietColor);
  // The two checks and the restore button share one four-frame button image.
  for (int id : {kFirmwareCheck, kInfoCheck, kRestore})
    if (auto* b = dynamic_cast<MButton*>(make("MButton", id, "img_button.png", 4))) b->SetTextColor(kLabelColor);
  ApplyTexts();
}

void DeviceSettingsPage::Layout(const CRect& rect, double scale) {
  m_controls.SetArea(rect, scale);
  const int w = kPageWidth;
  auto at = [this](int l, int t, int r, int b) { return m_controls.At(l, t, r, b); };
  auto place = [this](int id, const CRect& r) { m_controls.Place(id, r); };
  // The background ends 12 below the last panel: 62 + 3 × 140 + 2 × 12 + 12 = 518.
  const int bottom = kPanelTop + 3 * kPanelHeight + 2 * kPanelGap + 12;
  place(kBackground, at(0, 0, w, bottom));
  place(kCaptionStrip, at(0, 0, w, kCaption));
  place(kTitle, at(24, 0, w - 24, kCaption));
  for (int i = 0; i < 3; ++i) {
    // The panels start at 62, 214 and 366.
    const int top = kPanelTop + i * (kPanelHeight + kPanelGap);
    place(kFirmwarePanel + i, at(12, top, w - 12, top + kPanelHeight));
    place(kFirstMarker + i, at(28, top + 20, 32, top + 44));
    place(kFirmwareTitle + i, at(44, top + 16, w - 28, top + 48));
    // kFirmwareCheck + i gives 248, 249 and 250, the last being kRestore, so each panel gets one
    // button at its lower right.
    place(kFirmwareCheck + i, at(w - 178, top + 84, w - 28, top + 120));
  }
  // Only the first two panels have a state line, 52 below the panel's top.
  place(kFirmwareState, at(44, kPanelTop + 52, w - 28, kPanelTop + 80));
  place(kInfoState, at(44, kPanelTop + kPanelHeight + kPanelGap + 52, w - 28, kPanelTop + kPanelHeight + kPanelGap + 80));
}

void DeviceSettingsPage::ApplyTexts() {
  auto title = [&](int id, const std::string& t) {
    if (auto* c = dynamic_cast<MControlFont*>(Control(id))) c->SetTitle(t);
  };
  title(kTitle, Text(kTextTitle));
  // The firmware title is not set here; ShowVersion composes it from text 551 and the receiver's
  // version.
  ShowVersion();
  title(kInfoTitle, Text(kTextInfo));
  title(kRestoreTitle, Text(kTextRestore));
  title(kFirmwareState, Text(kTextLatest));
  title(kInfoState, Text(kTextLatest));
  title(kFirmwareCheck, Text(kTextCheck));
  title(kInfoCheck, Text(kTextCheck));
  title(kRestore, Text(kTextRestore));
}

void DeviceSettingsPage::ShowVersion() {
  auto* t = dynamic_cast<MControlFont*>(Control(kFirmwareTitle));
  if (!t) return;
  // A missing receiver_version hook counts as no version yet.
  const std::string version =
      DottedFirmwareVersion(m_context.receiver_version ? m_context.receiver_version() : std::string());
  // Text 551 alone until a version is known, then the text, a colon and the dotted version.
  t->SetTitle(version.empty() ? Text(kTextFirmware) : Text(kTextFirmware) + ": " + version);
}

void DeviceSettingsPage::Refresh() { ShowVersion(); }

void DeviceSettingsPage::ApplyDescription(const MainWindowDescription& description) {
  // A missing or empty firmware_url makes the firmware check answer with a message instead of
  // queueing a command.
  m_hasFirmware = description.firmware_url && !description.firmware_url->empty();
}

bool DeviceSettingsPage::OnControl(int id, int code, WPARAM, LPARAM) {
  if (id < kFirstId || id > kLastId) return false;
  const HWND owner = m_context.dialog ? m_context.dialog->GetSafeHwnd() : nullptr;
  switch (id) {
    case kFirmwareCheck:
      // Notifications other than a click are consumed without any effect.
      if (code != NOTIFY_CLICK) return true;
      // The check is queued only when the description named a firmware address and the context has
      // a queue hook. Otherwise a one-button message with texts 580 and 551 is shown.
      if (m_hasFirmware && m_context.queue_command) m_context.queue_command(command::kCheckFirmware);
      else ShowMessageBox(owner, Text(kTextLatest), Text(kTextFirmware), kMessageBoxOneButton);
      return true;
    case kInfoCheck:
      if (code == NOTIFY_CLICK) ShowMessageBox(owner, Text(kTextLatest), Text(kTextInfo), kMessageBoxOneButton);
      return true;
    case kRestore:
      // Restoring the defaults is the window's (the same as 46 and 277).
      return false;
    // Every other id in range, such as pictures, texts and the information panel, is consumed.
    default:
      return true;
  }
}

}  // namespace tavrick::ui

// Registered under "device_settings" with kBackground and kRestore, the same bounds that OnControl
// checks.
TAVRICK_REGISTER_PAGE("device_settings", tavrick::ui::DeviceSettingsPage::kBackground,
                      tavrick::ui::DeviceSettingsPage::kRestore, tavrick::ui::DeviceSettingsPage);
