// The main window's side of the update service: the hooks the update commands call on their
// workers (posted to the UI thread), the offers of message 1692 with their questions and
// progress dialogs, and the download percent of message 1694.
#include "ui/DeviceMainDlg.h"

#include "base/Trace.h"
#include "platform/gui/Native.h"
#include "ui/DeviceMainDlgPrivate.h"
#include "ui/dialogs/MessageBox.h"
#include "update/Versions.h"
#include "widgets/core/MControlFont.h"

namespace tavrick::ui {

using namespace DUI;
using namespace mainwin;

namespace {

constexpr int kTextFirmware = 551, kTextSoftwareUpdate = 581, kTextNewVersion = 582, kTextUpdateNow = 583;
constexpr int kTextFlashFailed = 597, kTextPackageKept = 598, kTextInstallFailed = 707, kTextFirmwareUpdate = 596;

// Text 598 with the package's path in place of its "%s" (after it when the text has none).
std::string PackageKeptText(const std::string& path) {
  std::string text = Text(kTextPackageKept);
  const size_t at = text.find("%s");
  if (at == std::string::npos) return text + " " + path;
  return text.replace(at, 2, path);
}

std::string OfferQuestion(const std::string& shownVersion) {
  return Text(kTextNewVersion) + ":V" + shownVersion + ", " + Text(kTextUpdateNow);
}

}  // namespace

void DeviceMainDlg::Queue(int code) {
  switch (code) {
    case command::kCheckSoftware:
    case command::kCheckFirmware:
    case command::kInstallSoftware:
      updateWorker_.QueueCommand(code);
      return;
    default:
      worker_.QueueCommand(code);
  }
}

// ---- update hooks (worker threads) -------------------------------------------------------

void DeviceMainDlg::PostDownloadPercent(int percent) {
  if (HWND hwnd = hwnd_.load()) Native::PostMessage(hwnd, kDownloadPercent, 0, percent);
}

void DeviceMainDlg::SetLabelText(int control_id, const std::string& text) {
  Post([this, control_id, text] {
    def_.ui.updateLabels[control_id] = text;
    if (auto* c = As<MControlFont>(GetControl(static_cast<unsigned>(control_id)))) c->SetTitle(text);
  });
}

void DeviceMainDlg::EnableButton(int control_id, bool enabled) {
  Post([this, control_id, enabled] {
    def_.ui.updateButtons[control_id] = enabled;
    if (MControl* c = GetControl(static_cast<unsigned>(control_id))) c->SetEnabled(enabled ? 1 : 0);
  });
}

void DeviceMainDlg::PostUpdateOffer(int kind) {
  if (HWND hwnd = hwnd_.load()) Native::PostMessage(hwnd, kUpdateOffer, static_cast<WPARAM>(kind), 1);
}

std::string DeviceMainDlg::LanguageText(int number) { return Text(number); }

void DeviceMainDlg::ShowFlashProgress(const std::string& text, const std::string& line, int percent) {
  base::Trace(base::TraceLevel::Info, "firmware update: %s (%d%%)", line.c_str(), percent);
  (void)text;
  Post([this, line, percent] {
    if (!firmwareDlg_) return;
    firmwareDlg_->SetPercent(percent);
    firmwareDlg_->SetStatus(line);
  });
}

void DeviceMainDlg::CloseFlashDialog(const FlashResult& result) {
  Post([this, result] {
    std::string failure;
    if (result.outcome == FlashOutcome::Kept) failure = PackageKeptText(result.kept_path);
    else if (result.outcome != FlashOutcome::Done) failure = Text(kTextFlashFailed);
    if (!firmwareDlg_) {
      // The dialog is not open (it never was, or the window is going): the outcome is still told.
      if (!failure.empty()) ShowNotice(kTextFirmwareUpdate, failure);
      return;
    }
    if (failure.empty()) firmwareDlg_->Finish();
    else firmwareDlg_->ShowFailure(failure);
  });
}

void DeviceMainDlg::ShowPackageKept(const std::string& package_path) {
  Post([this, package_path] {
    if (softwareDlg_) softwareDlg_->ShowFailure(PackageKeptText(package_path));
    else ShowNotice(kTextSoftwareUpdate, PackageKeptText(package_path));
  });
}

void DeviceMainDlg::ShowInstallFailed() {
  Post([this] {
    if (softwareDlg_) softwareDlg_->ShowFailure(Text(kTextInstallFailed));
    else ShowNotice(kTextSoftwareUpdate, Text(kTextInstallFailed));
  });
}

void DeviceMainDlg::EndProgram() {
  Post([this] { exit_.RequestExit(0); });
}

void DeviceMainDlg::ReapplyUpdateLines() {
  if (!updates_) return;
  const UpdateState state = updates_->State();
  const std::pair<int, std::string> lines[] = {{kSoftwareStateLine, SoftwareStateLine(state, Text)},
                                               {kFirmwareStateLine, FirmwareStateLine(state, Text)}};
  for (const auto& [id, line] : lines) {
    if (line.empty()) continue;  // no check has decided: the page's own text stays
    def_.ui.updateLabels[id] = line;
    if (auto* c = As<MControlFont>(GetControl(static_cast<unsigned>(id)))) c->SetTitle(line);
  }
}

// ---- offers (UI thread) ------------------------------------------------------------------

void DeviceMainDlg::OnUpdateOffer(int kind) {
  if (kind == kOfferSoftware) OfferSoftware();
  else if (kind == kOfferFirmware) OfferFirmware();
}

void DeviceMainDlg::OfferSoftware() {
  // One at a time: a check that answers again while this offer is asked or installing
  // would stack a second question over the first.
  if (softwareOfferOpen_) {
    base::Trace(base::TraceLevel::Info, "software offer dropped: one is open");
    return;
  }
  const std::string version = updates_->State().offered_software_version;
  if (version.empty()) return;
  softwareOfferOpen_ = true;
  // Only the first button accepts; the second, Esc or a close decline. A mouse that comes,
  // goes or reports its battery while the question is open does not answer it: the offer is
  // made once a run, and the startup read-back often ends just after it shows.
  if (ShowMessageBox(GetSafeHwnd(), OfferQuestion(version), Text(kTextSoftwareUpdate), kMessageBoxTwoButtons,
                     OnDismissal::Stay) == 1) {
    auto dialog = std::make_unique<UpdateProcessDlg>();
    // The dialog exists before the command is queued, so the first report finds it.
    if (dialog->CreateOver(GetSafeHwnd())) {
      softwareDlg_ = std::move(dialog);
      Queue(command::kInstallSoftware);
      softwareDlg_->ShowModal();
      softwareDlg_.reset();  // 1694 arriving later finds no dialog and is ignored
    }
  }
  softwareOfferOpen_ = false;
}

void DeviceMainDlg::OfferFirmware() {
  if (firmwareOfferOpen_) {
    base::Trace(base::TraceLevel::Info, "firmware offer dropped: one is open");
    return;
  }
  // The offer as the check made it: the model, address and version it was made for, which
  // the flash holds to whatever model is current by then.
  const FirmwareOffer offer = updates_->OfferedFirmware();
  if (offer.version.empty()) return;
  firmwareOfferOpen_ = true;
  // Stays through a device change like the software offer: accepted on another model, the
  // flash refuses it (597) rather than writing the wrong image.
  if (ShowMessageBox(GetSafeHwnd(), OfferQuestion(DottedFirmwareVersion(offer.version)), Text(kTextFirmware),
                     kMessageBoxTwoButtons, OnDismissal::Stay) == 1) {
    auto dialog = std::make_unique<UpdateTipDlg>();
    if (dialog->CreateOver(GetSafeHwnd())) {
      firmwareDlg_ = std::move(dialog);
      updates_->AcceptFirmwareOffer(offer);
      Queue(command::kFlashFirmware);
      firmwareDlg_->ShowModal();
      firmwareDlg_.reset();
    }
  }
  firmwareOfferOpen_ = false;
}

void DeviceMainDlg::OnDownloadPercent(int percent) {
  // Only the software download has a dialog that shows it; the firmware dialog shows the
  // flash's own progress lines.
  if (softwareDlg_ && softwareDlg_->IsRunning()) softwareDlg_->SetPercent(percent);
}

}  // namespace tavrick::ui
