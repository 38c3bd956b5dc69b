/*
 * Runs the profile dialog in its own message loop while the owner stays enabled. InitUI fills the
 * list from the database's profiles and selects the current one. OnMessage turns row clicks and
 * the two buttons into Finish, which records the kind and profile and closes. Deactivated closes
 * on focus loss or Esc and reports only when a rename was stored. m_closing makes the first way
 * out win, and Run posts kProfileDialogMessage only after its loop has ended.
 */
#include "ui/dialogs/ProfileDlg.h"

#include <vector>

#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "store/SettingsDatabase.h"
#include "store/StoreTexts.h"
#include "ui/dialogs/DialogParts.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x86000000;
constexpr int kTextImport = 26, kTextExport = 27;

}  // namespace

ProfileDlg::ProfileDlg(SettingsDatabase& db, HWND notify, int currentProfile)
    : m_db(db), m_notify(notify), m_current(currentProfile) {}

void ProfileDlg::InitUI(CRect client) {
  m_pm.SetBackColor(0x221D18, 0x4B4234);
  const int w = client.Width(), h = client.Height();
  if (auto* area = dynamic_cast<MPicture*>(CreateControl("MPicture", kAreaId, CRect(10, 10, w - 10, h - 45)))) {
    area->SetImage("img_area_content.png", 1);
    area->SetShowMode(SHOW_MODE_FRAME, 16);
  }
  m_list = dynamic_cast<DListBox*>(CreateControl("DListBox", kListId, CRect(12, 14, w - 12, h - 49)));
  if (m_list) {
    m_list->SetFont(Manager::GetFontName().c_str(), 14, 0);
    m_list->SetImage("img_list_bkg.png", 2);
    m_list->SetItemHeight(34);
    m_list->EnableShowEdit(1);
    std::vector<ProfileRecord> profiles;
    m_db.ListProfiles(profiles);
    for (const ProfileRecord& p : profiles) m_list->AddString(ShownDialogProfileName(p.name), static_cast<long>(p.profile), 0);
    // Each row's data is its profile number, so selecting by data marks the current profile, and
    // the next line scrolls it into view.
    m_list->SetCurData(m_current);
    m_list->EnsureVisible(m_list->GetCurSel());
    SetFocusControl(m_list);
  }
  const int half = (w - 20 - 5) / 2;
  MakeButton(*this, kImportId, CRect(10, h - 35, 10 + half, h - 7), GetLanguageText(kTextImport), 14);
  MakeButton(*this, kExportId, CRect(w - 10 - half, h - 35, w - 10, h - 7), GetLanguageText(kTextExport), 14);
}

void ProfileDlg::Finish(WPARAM kind, int profile) {
  // Only the first ending counts: later clicks, deactivations or closes find m_closing set and
  // change nothing.
  if (m_closing) return;
  m_closing = true;
  m_report = true;
  m_kind = kind;
  m_profile = profile;
  DoOK();
}

void ProfileDlg::Rename(int row) {
  if (!m_list || row < 0 || row >= m_list->GetItemCount()) return;
  const int profile = static_cast<int>(m_list->GetItemData(row));
  const std::string name = m_list->GetItemText(row);
  // An empty name, like a refused rename below, is replaced by the stored name, so the row never
  // shows a name that was not saved.
  if (name.empty()) {
    // Refused: the row shows the stored name again.
    m_list->ModifyItemString(row, ShownDialogProfileName(m_db.GetProfileName(profile)));
    m_list->UpdateControl(1, 0);
    return;
  }
  if (!m_db.RenameProfile(profile, name).ok()) {
    m_list->ModifyItemString(row, ShownDialogProfileName(m_db.GetProfileName(profile)));
    m_list->UpdateControl(1, 0);
    return;
  }
  // Remembered so that a later deactivation reports the renamed profile as kind 0.
  m_renamed = profile;
}

long ProfileDlg::OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) {
  (void)wParam;
  if (m_closing) return 0;
  if (id == kListId && code == NOTIFY_LIST_EDITED) {
    Rename(static_cast<int>(lParam));
  } else if (id == kListId && code == NOTIFY_CLICK && m_list) {
    // With no selected row the hovered row is used; when neither gives a row, the click is
    // ignored.
    const int row = m_list->GetCurSel() >= 0 ? m_list->GetCurSel() : m_list->GetHoverItem();
    if (row < 0) return 0;
    const int profile = static_cast<int>(m_list->GetItemData(row));
    // Losing the focus commits a rename still open on another row first.
    SetFocusControl(nullptr);
    Finish(0, profile);
  } else if ((id == kImportId || id == kExportId) && code == NOTIFY_CLICK && m_list) {
    SetFocusControl(nullptr);
    // Import is kind 1 and Export is kind 2, both for the profile whose data the list currently
    // holds as selected.
    Finish(id == kImportId ? 1 : 2, static_cast<int>(m_list->GetCurData()));
  }
  return 0;
}

void ProfileDlg::Deactivated() {
  if (m_closing) return;
  SetFocusControl(nullptr);
  if (m_closing) return;  // the commit may have ended it
  // Without a stored rename the dialog closes with no report, since m_report stays false.
  if (m_renamed > 0)
    Finish(0, m_renamed);
  else {
    m_closing = true;
    DoOK();
  }
}

bool ProfileDlg::OnEscape() {
  // Esc first belongs to a rename in progress: it restores the name.
  if (m_list && m_list->IsEditing()) return false;
  Deactivated();
  return true;
}

LRESULT ProfileDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCACTIVATE) {
    // A deactivation counts only after the window has been active once, so one that arrives while
    // the dialog is being shown does not close it.
    if (wParam)
      m_wasActive = true;
    else if (m_wasActive)
      Deactivated();
  }
  // The window manager's close is a deactivation too: never a second way out without 1705.
  if (msg == WM_CLOSE && wParam == 0 && !m_closing) {
    Deactivated();
    return 0;
  }
  return KeyboardDialog::OnWindowMessage(msg, wParam, lParam);
}

UINT ProfileDlg::Run(HWND owner, CRect screen) {
  if (!Create(owner, kWindowTitle, kStyle, 0, screen)) return static_cast<UINT>(-1);
  const HWND hwnd = GetSafeHwnd();
  ShowWindow(SW_SHOWNORMAL);
  Native::SetFocus(hwnd);
  UINT result = 0;
  MSG msg{};
  bool quit = false;
  while (Native::IsWindow(hwnd)) {
    if (!Native::GetMessage(&msg)) {
      quit = true;
      break;
    }
    // The wParam of a WM_CLOSE sent to the dialog becomes the close code that Run returns.
    if (msg.hwnd == hwnd && msg.message == WM_CLOSE) result = static_cast<UINT>(msg.wParam);
    // Posted tasks skip the dialog's key handling and go straight to dispatch.
    if (msg.message != WM_LUMET_TASK && msg.hwnd == hwnd && PreTranslateMessage(&msg)) continue;
    Native::TranslateMessage(&msg);
    Native::DispatchMessage(&msg);
  }
  if (quit) {
    // A quit ends the dialog and goes on to the loop that waits for it.
    if (Native::IsWindow(hwnd)) Native::DestroyWindow(hwnd);
    // Reposted with the exit code it carried.
    Native::PostQuitMessage(static_cast<int>(msg.wParam));
  }
  // The focus goes back to the owner only while the owner can take it.
  if (owner && Native::IsWindowEnabled(owner) && Native::IsWindowVisible(owner)) Native::SetFocus(owner);
  // Posted only now, so the main window acts on it (an import may open a file dialog) after
  // this loop has returned.
  if (m_report && m_notify) Native::PostMessage(m_notify, kProfileDialogMessage, m_kind, m_profile);
  return result;
}

}  // namespace tavrick::ui
