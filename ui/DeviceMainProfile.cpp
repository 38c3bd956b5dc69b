// The main window's profile selector: the profile dialog above it, and what its choice does:
// make a profile current, or move it out to or in from a profile file.
#include <algorithm>

#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "platform/system/Language.h"
#include "store/ExchangeFiles.h"
#include "store/StoreTexts.h"
#include "ui/DeviceMainDlg.h"
#include "ui/DeviceMainDlgPrivate.h"
#include "ui/LightingPage.h"
#include "ui/dialogs/ExchangeDialog.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ProfileDlg.h"
#include "widgets/controls/MButton.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr int kProfileChoose = 0, kProfileImport = 1, kProfileExport = 2;
constexpr const char* kExportFilter = "Profile (*.xml)";
constexpr const char* kImportFilter = "MouseKey (*.xml)";
// The profile dialog is at least this wide, for its Import and Export buttons.
constexpr int kProfileDialogMinWidth = 210;

}  // namespace

std::string mainwin::ProfileLabel(const std::string& stored, int profile) {
  return stored.empty() ? GetLanguageText(61) + " " + std::to_string(profile) : ShownProfileName(stored);
}

void DeviceMainDlg::OpenProfileDialog() {
  if (!def_.ui.pagesShown || !def_.ui.w.profile) {
    ShowMessageBox(GetSafeHwnd(), GetLanguageText(57), GetLanguageText(576), kMessageBoxOneButton);
    return;
  }
  // Over the selector, from 210 to 5 pixels above its top edge, right-aligned with it: as
  // wide as the selector, or 210 where its Import and Export buttons need more room.
  CRect r = def_.ui.w.profile->GetRect();
  ClientToScreen(&r);
  ProfileDlg dlg(db_, GetSafeHwnd(), def_.ui.profile);
  dlg.Run(GetSafeHwnd(), CRect(std::min(r.left, r.right - kProfileDialogMinWidth), r.top - 210, r.right, r.top - 5));
}

void DeviceMainDlg::OnProfileChosen(WPARAM kind, int profile) {
  if (profile < 1) return;
  if (kind == kProfileImport) return ImportProfile(profile);
  if (kind == kProfileExport) return ExportProfile(profile);
  if (kind != kProfileChoose) return;
  if (!db_.ActivateProfile(profile).ok()) {
    base::Trace(base::TraceLevel::Error, "profile %d could not be made current", profile);
    return;
  }
  session_->SetCurrentProfile(profile);
  ShowProfile(profile);
  worker_.QueueCommand(command::kProfileChanged);
}

// The file dialog runs a loop of its own, in which the worker may make another model current
// (a hot-plug, a card entered): a file is read into, or written from, only the store it was
// chosen for, held while it is.
void DeviceMainDlg::ExportProfile(int profile) {
  // The file is named as the label shows the profile; everything in it is that profile's.
  const std::string store = db_.Path();
  const std::string shown = ShownProfileName(db_.GetProfileName(profile));
  const bool lighting = def_.ui.hasLighting;
  const std::string text_profile = GetLanguageText(61);
  ExportThroughDialog(GetSafeHwnd(), kExportFilter, shown + ".xml", [&](const std::string& path) {
    const auto hold = db_.Hold();
    if (!db_.IsOpenForDevice() || db_.Path() != store) return false;
    return ExportProfileFile(db_, profile, text_profile, lighting, path);
  });
}

void DeviceMainDlg::ImportProfile(int profile) {
  ProfileImportTarget target;
  target.profile = profile;
  target.lighting = def_.ui.hasLighting;
  target.key_codes = def_.ui.buttonKeys;
  const MouseState state = session_->State();
  target.settings.sensorCode = state.sensorCode;
  target.settings.reportRateMarker = state.reportRateMarker;
  target.settings.deviceType = def_.ui.currentType;
  const MouseInfo seed = LightSeedInfo(def_.ui.lightInfo);
  if (target.lighting) target.lighting_seed = &seed;
  const std::string store = db_.Path();
  const std::optional<ImportResult> result = ImportThroughDialog(GetSafeHwnd(), kImportFilter, [&](const std::string& path) {
    const auto hold = db_.Hold();
    if (!db_.IsOpenForDevice() || db_.Path() != store) {
      ImportResult other;
      other.reason = ImportFailure::kDatabase;
      return other;
    }
    return ImportProfileFile(db_, path, target);
  });
  if (!result || !result->ok) return;
  // The name changed whichever profile it was; only the current one is on the mouse.
  ShowProfile(def_.ui.profile);
  if (profile == def_.ui.profile) worker_.QueueCommand(command::kProfileChanged);
}

}  // namespace tavrick::ui
