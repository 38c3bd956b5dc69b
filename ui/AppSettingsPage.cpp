/*
 * Builds the application settings page inside the first container panel, lays it out as one
 * centred column, fills its texts and shows the stored settings in its controls. Build creates
 * each control through m_controls and keeps typed pointers to the language selector, the two check
 * boxes and the two radio buttons; ApplyTexts and ShowStored then run. OnControl claims only ids
 * kBackground to kQa. It writes each choice at once and then calls ShowStored, so the controls
 * show what the store holds rather than what was clicked. A new language is saved, made current,
 * and the dialog is sent kLanguageChangedMessage.
 */
#include "ui/AppSettingsPage.h"

#include <algorithm>
#include <cstdio>

#include "base/Trace.h"
#include "platform/gui/Native.h"
#include "platform/system/Autostart.h"
#include "platform/system/Language.h"
#include "platform/system/SettingsFile.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

// The id range OnControl claims. It is the same range given to m_controls in the header and to the
// page registration at the end of this file.
constexpr int kFirstId = AppSettingsPage::kBackground, kLastId = AppSettingsPage::kQa;
constexpr Color kTitleColor(0xFFE6F0EE), kLabelColor(0xFFC8D0D5), kQuietColor(0xFF9AA6AE), kAccent(0xFF49FFE6);
// Both exit-mode radio buttons get this group name in Build.
constexpr const char* kExitGroup = "IDC_SET_STC_EXITMODE";
// Texts.
constexpr int kTextLinks = 2, kTextWebsite = 3, kTextTitle = 11, kTextVersion = 17, kTextLatest = 580,
              kTextLanguage = 600, kTextStart = 603, kTextAutostart = 604, kTextMinimised = 605, kTextClose = 607,
              kTextHide = 608, kTextExit = 609, kTextRestore = 611, kTextUpdate = 612, kTextFeedback = 615,
              kTextQa = 616;
// Logical layout: one column of sections, a label column at the left and the controls
// beside it, centred in the page.
constexpr int kColumn = 720, kLabelWidth = 230, kRow = 40;

}  // namespace

// Returns an empty string when the context has no text callback, so every title set from it is
// blank rather than missing.
std::string AppSettingsPage::Text(int number) const { return m_context.text ? m_context.text(number) : std::string(); }

// Only controls created by this page's m_controls are found here, not controls of other
// containers.
MControl* AppSettingsPage::Control(int id) const {
  return m_controls.Get(id);
}

void AppSettingsPage::Build(PageContext& context) {
  // The copied context is used later for texts, the version line and the dialog that receives the
  // language message.
  m_context = context;
  m_controls.Reset();
  // Only the first container is used. An empty list or a non-panel control ends Build here:
  // nothing is created, and ApplyTexts and ShowStored do not run.
  auto* panel = context.containers.empty() ? nullptr : dynamic_cast<MPanel*>(context.containers.front());
  if (!panel) {
    base::Trace(base::TraceLevel::Error, "settings page: container 56 is missing or not a panel");
    return;
  }
  // make passes the class name, id, optional image and frame count (1 by default) straight to
  // m_controls.Create.
  auto make = [&](const char* cls, int id, const char* image = nullptr, int frames = 1) {
    return m_controls.Create(*panel, cls, id, image, frames);
  };
  // text styles the control only if it really is an MText; any other result of make is left
  // unstyled.
  auto text = [&](int id, int size, Color color, unsigned align = DT_LEFT) {
    if (auto* t = dynamic_cast<MText*>(make("MText", id))) {
      t->SetFont(Manager::GetFontName().c_str(), size, 0);
      t->SetTextColor(color);
      t->SetAlignment(align, DT_VCENTER);
    }
  };
  // Section labels are size 16 in the title colour; other texts are 13 or 15.
  auto label = [&](int id) { text(id, 16, kTitleColor); };
  if (auto* p = dynamic_cast<MPicture*>(make("MPicture", kBackground, "img_area_bkg.png"))) p->SetShowMode(SHOW_MODE_FRAME, 16);
  make("CImageButton", kReturn, "img_return.png", 4);
  text(kVersion, 15, kLabelColor);
  text(kUpdateState, 15, kQuietColor);
  // The update and restore buttons are only created and styled here; OnControl leaves their clicks
  // to other handlers.
  for (int id : {kUpdate, kRestore})
    if (auto* b = dynamic_cast<MButton*>(make("MButton", id, "img_button.png", 4))) b->SetTextColor(kLabelColor);
  label(kLanguageLabel);
  m_language = dynamic_cast<MComboBox*>(make("MComboBox", kLanguage, "img_combobox.png", 4));
  if (m_language) {
    m_language->SetFont(Manager::GetFontName().c_str(), 14, 0);
    m_language->SetAlignment(DT_CENTER, DT_VCENTER);
    // Each item's data is the language id itself, so ChooseLanguage reads the choice with
    // GetCurData and OfferedIds can return the ids in item order.
    for (int id : OfferedLanguages()) m_language->AddItem(GetLanguageName(id), id);
  }
  label(kStartLabel);
  m_autostart = dynamic_cast<CCheckButton*>(make("CCheckButton", kAutostart, "btn_checkbox.png", 8));
  m_minimised = dynamic_cast<CCheckButton*>(make("CCheckButton", kMinimised, "btn_checkbox.png", 8));
  for (int id : {kSeparator1, kSeparator2})
    if (auto* a = dynamic_cast<CArea*>(make("CArea", id))) a->SetTransparent(100, 100, 0xFFFFFF);
  label(kCloseLabel);
  m_hide = dynamic_cast<CRadioButton*>(make("CRadioButton", kHideToTray, "btn_radiobox.png", 8));
  m_exit = dynamic_cast<CRadioButton*>(make("CRadioButton", kExitProgram, "btn_radiobox.png", 8));
  // Giving both buttons kExitGroup ties them together as one choice; a null pointer from a failed
  // cast is skipped.
  for (CRadioButton* r : {m_hide, m_exit})
    if (r) r->SetGroupName(kExitGroup);
  // The radio buttons are upcast so that one loop gives all four boxes the same font, text colour
  // and checked colour.
  for (CCheckButton* c : {static_cast<CCheckButton*>(m_hide), static_cast<CCheckButton*>(m_exit), m_autostart, m_minimised})
    if (c) {
      c->SetFont(Manager::GetFontName().c_str(), 15, 0);
      c->SetTextColor(kLabelColor);
      c->SetCheckedColor(kAccent);
    }
  text(kLinksLabel, 13, kQuietColor);
  for (int id : {kWebsite, kFeedback, kQa})
    if (auto* b = dynamic_cast<CTextButton*>(make("CTextButton", id))) {
      b->SetFont(Manager::GetFontName().c_str(), 15, 0);
      b->SetAlignment(DT_LEFT, DT_VCENTER);
      b->SetTextButtonColor(kLabelColor, kAccent, kAccent, kQuietColor);
    }
  // After this point the page shows its texts and the stored values, with no layout yet; Layout
  // places them.
  ApplyTexts();
  ShowStored();
}

// SetArea must run first because the centring below divides by m_controls.Scale().
void AppSettingsPage::Layout(const CRect& rect, double scale) {
  m_controls.SetArea(rect, scale);
  // Centres the 720-unit column in logical units and clamps at 0. Example: width 1440 at scale 1.5
  // gives 960 units, so left = (960 - 720) / 2 = 120, cx = 350 and right = 840. A window narrower
  // than the column pins it to the left edge.
  const int left = std::max(0, static_cast<int>((rect.Width() / m_controls.Scale() - kColumn) / 2));
  auto at = [this](int l, int t, int r, int b) { return m_controls.At(l, t, r, b); };
  auto place = [this](int id, const CRect& r) { m_controls.Place(id, r); };
  const int x = left, cx = left + kLabelWidth, right = left + kColumn;
  place(kBackground, rect);
  place(kReturn, at(20, 12, 52, 44));
  // Rows stack from y = 60, with 24 units between sections. Traced: language at 60–100, separator
  // at 124, start options at 148–228, close options at 252–332, second separator at 356, version
  // at 380, restore at 486, links at 564–604 and their footer at 604–634.
  int y = 60;
  place(kLanguageLabel, at(x, y, cx, y + kRow));
  // The selector is 280 wide and inset 2 units top and bottom within its 40-unit row.
  place(kLanguage, at(cx, y + 2, cx + 280, y + kRow - 2));
  y += kRow + 24;
  place(kSeparator1, at(x, y, right, y + 1));
  y += 24;
  place(kStartLabel, at(x, y, cx, y + kRow));
  place(kAutostart, at(cx, y, right, y + kRow));
  place(kMinimised, at(cx, y + kRow, right, y + 2 * kRow));
  y += 2 * kRow + 24;
  place(kCloseLabel, at(x, y, cx, y + kRow));
  place(kHideToTray, at(cx, y, right, y + kRow));
  place(kExitProgram, at(cx, y + kRow, right, y + 2 * kRow));
  y += 2 * kRow + 24;
  place(kSeparator2, at(x, y, right, y + 1));
  y += 24;
  place(kVersion, at(x, y, cx + 200, y + kRow));
  // The update button is 150 wide and aligned to the right edge. The state line below ends at
  // right - 170, so it stays 20 units clear of the button's column.
  place(kUpdate, at(right - 150, y + 2, right, y + kRow - 2));
  place(kUpdateState, at(x, y + kRow, right - 170, y + 2 * kRow));
  y += 2 * kRow + 24;
  place(kRestore, at(x, y + 2, x + 200, y + kRow - 2));
  y += kRow + 40;
  // The links, with the line of text 2 under them as their footer.
  place(kWebsite, at(x, y, x + 160, y + kRow));
  place(kFeedback, at(x + 180, y, x + 340, y + kRow));
  place(kQa, at(x + 360, y, x + 520, y + kRow));
  y += kRow;
  place(kLinksLabel, at(x, y, right, y + 30));
}

void AppSettingsPage::ApplyTexts() {
  // title is set only on controls that are MControlFont; any other id is skipped quietly.
  auto title = [&](int id, const std::string& t) {
    if (auto* c = dynamic_cast<MControlFont*>(Control(id))) c->SetTitle(t);
  };
  if (auto* back = dynamic_cast<CImageButton*>(Control(kReturn))) back->SetTooltip(Text(kTextTitle));
  // The version line is written only when the callback exists and returns text; otherwise kVersion
  // keeps its earlier title. For example, text 17 "Version" with "2.1" gives "Version: v2.1". The
  // 256-byte buffer truncates anything longer.
  const std::string version = m_context.software_version ? m_context.software_version() : std::string();
  if (!version.empty()) {
    char line[256];
    std::snprintf(line, sizeof line, "%s: v%s", Text(kTextVersion).c_str(), version.c_str());
    title(kVersion, line);
  }
  // The update state always gets text 580 here; nothing on this page changes it later.
  title(kUpdateState, Text(kTextLatest));
  title(kUpdate, Text(kTextUpdate));
  title(kRestore, Text(kTextRestore));
  title(kLanguageLabel, Text(kTextLanguage));
  title(kStartLabel, Text(kTextStart));
  title(kAutostart, Text(kTextAutostart));
  title(kMinimised, Text(kTextMinimised));
  title(kCloseLabel, Text(kTextClose));
  title(kHideToTray, Text(kTextHide));
  title(kExitProgram, Text(kTextExit));
  title(kLinksLabel, Text(kTextLinks));
  title(kWebsite, Text(kTextWebsite));
  title(kFeedback, Text(kTextFeedback));
  title(kQa, Text(kTextQa));
}

void AppSettingsPage::ShowStored() {
  // Selects the current language by item data, so an id not offered by the selector matches no
  // item.
  if (m_language) m_language->SelectData(GetCurrentLanguageId());
  const bool autostart = IsAutostartOn();
  const SettingsValue minimised = ReadSetting("autorun_minimize");
  if (m_autostart) m_autostart->SetCheck(autostart ? 1 : 0);
  if (m_minimised) {
    // A disabled box keeps its check: set it while enabled.
    m_minimised->SetEnabled(1);
    // Checked only when autostart is on and the setting exists with exactly the text "1". A
    // missing entry, "0" or any other text leaves it unchecked.
    m_minimised->SetCheck(autostart && minimised.found && minimised.text == "1" ? 1 : 0);
    // The box is disabled whenever autostart is off, so its option can only be changed while the
    // log-in start exists.
    m_minimised->SetEnabled(autostart ? 1 : 0);
  }
  const SettingsValue exitMode = ReadSetting("exit_mode");
  // Only an exact "1" means hide to tray. A missing or different value selects exit, so exactly
  // one of the two radio buttons ends up checked.
  const bool hide = exitMode.found && exitMode.text == "1";
  if (m_hide) m_hide->SetControlCheck(hide ? 1 : 0);
  if (m_exit) m_exit->SetControlCheck(hide ? 0 : 1);
}

std::vector<int> AppSettingsPage::OfferedIds() const {
  std::vector<int> ids;
  // Reads the item data back in item order; the result is empty when the selector was never
  // created.
  if (m_language)
    for (int i = 0; i < m_language->GetItemCount(); ++i) ids.push_back(static_cast<int>(m_language->GetItemData(i)));
  return ids;
}

void AppSettingsPage::Dismiss() {
  if (m_language) m_language->HideDropList();
}

// Out-of-range ids return false so the caller can pass them to another handler. Every id in range
// except the default case returns true, whatever the code.
bool AppSettingsPage::OnControl(int id, int code, WPARAM, LPARAM) {
  if (id < kFirstId || id > kLastId) return false;
  const bool toggled = code == NOTIFY_CLICK || code == NOTIFY_KEYTOGGLE;
  switch (id) {
    case kLanguage:
      // The language acts on a click only; a key toggle does nothing here.
      if (code == NOTIFY_CLICK) ChooseLanguage();
      return true;
    case kAutostart:
      if (toggled) ToggleAutostart();
      return true;
    case kMinimised:
      if (toggled && m_minimised) {
        // Writes the box's current check state, then ShowStored reloads it. If the write fails,
        // the box goes back to the stored value.
        if (!WriteSetting("autorun_minimize", m_minimised->GetCheck() ? "1" : "0", true))
          base::Trace(base::TraceLevel::Warning, "settings page: \"autorun_minimize\" not written");
        ShowStored();
      }
      return true;
    case kHideToTray:
    case kExitProgram:
      // Either radio button writes from m_hide's state: "1" when hide is checked and "0"
      // otherwise. Nothing is written when m_hide is null, even for a click on exit.
      if (toggled && m_hide) {
        if (!WriteSetting("exit_mode", m_hide->GetCheck() ? "1" : "0", true))
          base::Trace(base::TraceLevel::Warning, "settings page: \"exit_mode\" not written");
        ShowStored();
      }
      return true;
    default:
      // The return, update and link buttons are the frame's; restoring the defaults is
      // the window's too.
      return false;
  }
}

void AppSettingsPage::ToggleAutostart() {
  if (!m_autostart) return;
  // The box's check decides the action. Turning it on writes the autostart entry for the running
  // program's path.
  if (m_autostart->GetCheck()) {
    if (!EnableAutostart(RunningProgramPath()))
      base::Trace(base::TraceLevel::Warning, "settings page: the log-in start could not be written");
  } else {
    // Turning autostart off also stores "0" for the minimised option, so the option does not come
    // back checked when autostart is turned on again.
    if (!WriteSetting("autorun_minimize", "0", true))
      base::Trace(base::TraceLevel::Warning, "settings page: \"autorun_minimize\" not written");
    if (!DisableAutostart()) base::Trace(base::TraceLevel::Warning, "settings page: the log-in start is still there");
  }
  // Reloads the real entry state, so a box whose write failed shows what is actually there.
  ShowStored();
}

void AppSettingsPage::ChooseLanguage() {
  if (!m_language) return;
  const int id = static_cast<int>(m_language->GetCurData());
  // A non-positive id or the language already current ends the call with nothing written.
  if (id <= 0 || id == GetCurrentLanguageId()) return;
  // An unremembered choice would come back at the next start: the selector keeps the
  // language the settings file holds.
  if (!SaveLanguageId(id)) {
    base::Trace(base::TraceLevel::Warning, "settings page: language %d could not be stored", id);
    // Reselects the current language in the selector after the failed save.
    ShowStored();
    return;
  }
  // Only after a successful save is the language made current and the font name reset to the
  // manager's default. The dialog is then told to read every text again; without a dialog no
  // message goes out.
  SetCurrentLanguageId(id);
  Manager::SetFontName(Manager::kDefaultFontName);
  if (m_context.dialog) Native::PostMessage(m_context.dialog->GetSafeHwnd(), kLanguageChangedMessage, 0, 0);
}

}  // namespace tavrick::ui

// Registers the class under "app_settings" for ids kBackground through kQa.
TAVRICK_REGISTER_PAGE("app_settings", tavrick::ui::AppSettingsPage::kBackground, tavrick::ui::AppSettingsPage::kQa,
                      tavrick::ui::AppSettingsPage);
