// The main window's profile selector: the profile dialog above it, and what its choice does.
#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "ui/DeviceMainDlg.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ProfileDlg.h"
#include "platform/system/Language.h"
#include "widgets/controls/MButton.h"

namespace tavrick::ui {

using namespace DUI;

void DeviceMainDlg::OpenProfileDialog() {
  if (!def_.ui.pagesShown || !def_.ui.w.profile) {
    ShowMessageBox(GetSafeHwnd(), GetLanguageText(57), GetLanguageText(576), kMessageBoxOneButton);
    return;
  }
  // As wide as the selector, from 210 to 5 pixels above its top edge.
  CRect r = def_.ui.w.profile->GetRect();
  ClientToScreen(&r);
  ProfileDlg dlg(db_, GetSafeHwnd(), def_.ui.profile);
  dlg.Run(GetSafeHwnd(), CRect(r.left, r.top - 210, r.right, r.top - 5));
}

void DeviceMainDlg::OnProfileChosen(WPARAM kind, int profile) {
  if (kind != 0) {
    // Import (1) and export (2) of a profile file.
    base::Trace(base::TraceLevel::Info, "profile dialog: exchange %lu for profile %d", static_cast<unsigned long>(kind),
                profile);
    return;
  }
  if (profile < 1) return;
  if (!db_.ActivateProfile(profile).ok()) {
    base::Trace(base::TraceLevel::Error, "profile %d could not be made current", profile);
    return;
  }
  session_->SetCurrentProfile(profile);
  ShowProfile(profile);
  worker_.QueueCommand(command::kProfileChanged);
}

}  // namespace tavrick::ui
