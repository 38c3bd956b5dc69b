/*
 * Implements the program's own file chooser, and RunFileDialog, which decides how a file is chosen
 * by walking FileDialogOrder. The first desktop chooser that starts runs in a nested message loop
 * with the owner disabled, while the Lumet way runs LumetFileDlg modally. LumetFileDlg keeps the
 * current folder and m_entries, which ListFolder fills with sorted folders followed by matching
 * files. List rows carry their index into m_entries, and Accept turns the selection or the typed
 * name into a path, opening folders and confirming replacements before ending with the result.
 */
#include "ui/dialogs/LumetFileDlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/Text.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x86000000;
constexpr int kTextOpen = 700, kTextSave = 701, kTextFileName = 702, kTextFolder = 703, kTextUp = 704;
constexpr int kTextReplace = 705, kTextUnreadable = 706, kTextOk = 20, kTextCancel = 25;

// ASCII-only case folding: "NOTES.XML" ends with ".xml", but non-ASCII letters must match byte for
// byte.
bool EndsWithIgnoringCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i], b = tail[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// "*.xml" -> ".xml"; the only pattern form the program uses.
std::string Extension(const std::string& pattern) { return pattern.size() > 1 && pattern[0] == '*' ? pattern.substr(1) : pattern; }

// Only the display text is converted: the list rows and the folder line use it, while paths from
// list rows are joined from the raw names kept in m_entries.
std::string Shown(const std::string& bytes) {
  return base::IsValidUtf8(bytes) ? bytes : base::Utf16ToUtf8(base::Utf8ToUtf16(bytes));
}

// An empty folder with "a" gives "a", "/" gives "/a", and "/home" gives "/home/a".
std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Saving: the name with the extension when it lacks it, and the question before replacing.
bool ConfirmSave(HWND owner, std::string& path, const std::string& extension, const std::string& title,
                 bool askEvenIfUnchanged) {
  // Example: "notes" becomes "notes.xml", and the user is asked if that file exists; with
  // askEvenIfUnchanged false, a typed "notes.xml" goes through unasked. Only the first button,
  // result 1, allows the replacement.
  bool changed = false;
  if (!EndsWithIgnoringCase(path, extension)) {
    path += extension;
    changed = true;
  }
  if ((changed || askEvenIfUnchanged) && Exists(path))
    return ShowMessageBox(owner, GetLanguageText(kTextReplace), title, kMessageBoxTwoButtons) == 1;
  return true;
}

}  // namespace

LumetFileDlg::LumetFileDlg(FileDialogRequest request) : m_request(std::move(request)) {}

bool LumetFileDlg::ListFolder(const std::string& folder, const std::string& pattern, std::vector<Entry>& out) {
  // Cleared first, so a failed read leaves an empty list rather than the previous folder's
  // entries.
  out.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  std::vector<Entry> folders, files;
  const std::string extension = Extension(pattern);
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // An error partway through discards everything gathered so far, and out stays empty.
    if (ec) return false;
    const std::string name = it->path().filename().string();
    // Entries with a leading dot are never listed; going up is done through Up, not through a row.
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // Folders are listed whatever their extension, while a file must end with the pattern's
    // extension and be a regular file. An error from a type check counts as false, so such an
    // entry is skipped unless the other check passes.
    if (it->is_directory(typeError))
      folders.push_back({name, true});
    else if (EndsWithIgnoringCase(name, extension) && it->is_regular_file(typeError))
      files.push_back({name, false});
  }
  // Plain byte order, so "Zeta" sorts before "alpha".
  auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  out = std::move(folders);
  out.insert(out.end(), files.begin(), files.end());
  return true;
}

void LumetFileDlg::InitUI(CRect client) {
  m_pm.SetBackColor(0x221D18, 0x4B4234);
  const int w = client.Width(), h = client.Height();
  MakeLabel(*this, kTitleId, CRect(16, 10, w - 16, 40), GetLanguageText(m_request.save ? kTextSave : kTextOpen), 16,
            kDialogTitleColor, DT_LEFT);
  m_folderLine = MakeLabel(*this, kFolderId, CRect(16, 44, w - 120, 72), "", 14, kDialogTextColor, DT_LEFT);
  MakeButton(*this, kUpId, CRect(w - 110, 44, w - 16, 72), GetLanguageText(kTextUp), 14);
  m_list = dynamic_cast<DListBox*>(CreateControl("DListBox", kListId, CRect(16, 80, w - 16, h - 100)));
  if (m_list) {
    m_list->SetFont(Manager::GetFontName().c_str(), 14, 0);
    m_list->SetImage("img_list_bkg.png", 2);
    m_list->SetItemHeight(30);
    m_list->SetAlignment(DT_LEFT, DT_VCENTER);
  }
  MakeLabel(*this, kNameLabelId, CRect(16, h - 90, 130, h - 60), GetLanguageText(kTextFileName), 14, kDialogTextColor,
            DT_LEFT);
  m_name = dynamic_cast<MEdit*>(CreateControl("MEdit", kNameId, CRect(130, h - 92, w - 16, h - 58), ""));
  if (m_name) {
    m_name->SetImage("img_edit.png", 4);
    m_name->SetFont(Manager::GetFontName().c_str(), 14, 0);
    m_name->SetLimitText(255);
    m_name->SetEditText(m_request.save ? m_request.suggestedName : "");
  }
  MakeButton(*this, kOkId, CRect(w - 236, h - 46, w - 126, h - 14), GetLanguageText(kTextOk), 14);
  MakeButton(*this, kCancelId, CRect(w - 116, h - 46, w - 16, h - 14), GetLanguageText(kTextCancel), 14);
  SetDefaultButton(kOkId);
  // The start folder is the request's, else $HOME, else the root when HOME is unset or empty.
  std::string start = m_request.folder;
  if (start.empty()) {
    const char* home = std::getenv("HOME");
    start = home && *home ? home : "/";
  }
  Open(start);
  // The list gets the first focus, and Accept opens a selected folder only while the list has the
  // focus.
  if (m_list) SetFocusControl(m_list);
}

void LumetFileDlg::Open(const std::string& folder) {
  // m_folder changes even when the read fails, so Up still works from an unreadable folder.
  m_folder = folder;
  const bool read = ListFolder(folder, m_request.pattern, m_entries);
  if (m_folderLine) {
    const std::string line = GetLanguageText(kTextFolder) + ": " + Shown(folder);
    m_folderLine->SetTitle(read ? line : line + "  (" + GetLanguageText(kTextUnreadable) + ")");
  }
  if (!m_list) return;
  m_list->DeleteAllItems();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    // Each row's data is its index into m_entries, and folders get a trailing slash.
    m_list->AddString(e.folder ? Shown(e.name) + "/" : Shown(e.name), static_cast<long>(i), 0);
  }
  // The unreadable row carries -1, which the index checks in Accept and OnMessage reject.
  if (!read) m_list->AddString(GetLanguageText(kTextUnreadable), -1L, 0);
  m_list->GetScrollVertical()->SetScrollCurrentPos(0);
  if (!m_entries.empty()) m_list->SetCurSel(0);
}

void LumetFileDlg::Up() {
  std::string folder = m_folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return;
  Open(slash == 0 ? "/" : folder.substr(0, slash));
}

std::string LumetFileDlg::NameText() const { return m_name ? m_name->GetEditText() : std::string(); }

void LumetFileDlg::Accept() {
  // A selected folder in the list is opened, whatever the name field holds.
  if (m_list && m_pm.GetFocusControl() == m_list) {
    const long i = m_list->GetCurData();
    if (m_list->GetCurSel() >= 0 && i >= 0 && static_cast<size_t>(i) < m_entries.size() && m_entries[i].folder) {
      Open(Joined(m_folder, m_entries[i].name));
      return;
    }
  }
  std::string name = NameText();
  if (name.empty() && m_list && m_list->GetCurSel() >= 0) {
    const long i = m_list->GetCurData();
    if (i >= 0 && static_cast<size_t>(i) < m_entries.size() && !m_entries[i].folder) name = m_entries[i].name;
  }
  if (name.empty()) return;
  // Names starting with "/" are taken as full paths; others are joined to the current folder.
  std::string path = name[0] == '/' ? name : Joined(m_folder, name);
  // A typed folder name is opened, and the field is emptied so that the next Enter doesn't join
  // that name to the new folder.
  if (IsFolder(path)) {
    if (m_name) m_name->SetEditText("");
    Open(path);
    return;
  }
  if (m_request.save) {
    // Ours asks before replacing any file.
    if (!ConfirmSave(GetSafeHwnd(), path, Extension(m_request.pattern), GetLanguageText(kTextSave), true)) return;
  } else if (!Exists(path)) {
    return;
  }
  m_result.chosen = true;
  m_result.path = path;
  m_result.fileTitle = FileTitleOf(path);
  DoOK();
}

long LumetFileDlg::OnMessage(unsigned id, unsigned code, unsigned long, long) {
  // A single click on a folder row enters it, and a click on a file row copies its name into the
  // field.
  if (id == kListId && code == NOTIFY_CLICK && m_list) {
    const long i = m_list->GetCurData();
    if (m_list->GetCurSel() < 0 || i < 0 || static_cast<size_t>(i) >= m_entries.size()) return 0;
    if (m_entries[i].folder)
      Open(Joined(m_folder, m_entries[i].name));
    else if (m_name)
      m_name->SetEditText(Shown(m_entries[i].name));
    return 0;
  }
  if (code != NOTIFY_CLICK) return 0;
  if (id == kUpId) Up();
  if (id == kOkId) Accept();
  if (id == kCancelId) DoCancel();
  return 0;
}

bool LumetFileDlg::OnEscape() {
  if (m_name && m_name->IsEditFocused()) return false;  // the field restores its text first
  DoCancel();
  return true;
}

bool LumetFileDlg::OnDialogKey(unsigned key) {
  // Backspace goes up a folder except while the name field is being edited, where the key is left
  // to the field.
  if (key == static_cast<unsigned>(VK_BACK) && !(m_name && m_name->IsEditFocused())) {
    Up();
    return true;
  }
  return false;
}

FileDialogResult LumetFileDlg::Run(HWND owner) {
  if (!Create(owner, kWindowTitle, kStyle, 0, CRect(0, 0, kWidth, kHeight))) return {};
  CenterWindow();
  ShowModal();
  return m_result;
}

namespace {

FileDialogResult RunDesktop(HWND owner, DesktopFileDialog& chooser, bool& quit, int& quitCode) {
  // The owner is disabled as under a modal dialog; the loop goes on painting and running posted work.
  if (owner) Native::BeginModalOver(owner);
  MSG msg{};
  while (!chooser.Done()) {
    // GetMessage fails on a quit message: its exit code is kept, the chooser is cancelled and the
    // loop ends, so RunFileDialog can repost the quit for the outer loop.
    if (!Native::GetMessage(&msg)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      chooser.Cancel();
      break;
    }
    Native::TranslateMessage(&msg);
    Native::DispatchMessage(&msg);
  }
  if (owner) Native::EndModalOver(owner);
  return quit ? FileDialogResult{} : chooser.Result();
}

}  // namespace

FileDialogResult RunFileDialog(HWND owner, FileDialogRequest request) {
  request.parentX11 = owner ? Native::GetX11Window(owner) : 0;
  if (request.title.empty()) request.title = GetLanguageText(request.save ? kTextSave : kTextOpen);
  for (FileDialogWay way : FileDialogOrder()) {
    // The Lumet dialog ends the search whatever it returns, so ways listed after it are never
    // tried.
    if (way == FileDialogWay::Lumet) {
      LumetFileDlg dlg(request);
      return dlg.Run(owner);
    }
    // The chooser's thread only wakes this loop; the answer is read here.
    auto chooser = DesktopFileDialog::Start(way, request, [] { Native::PostTask([] {}); });
    // A desktop chooser that fails to start falls through to the next way, and when every way
    // fails the result is empty.
    if (!chooser) continue;
    bool quit = false;
    int quitCode = 0;
    FileDialogResult result = RunDesktop(owner, *chooser, quit, quitCode);
    // The chooser is destroyed before any message box or reposted quit.
    chooser.reset();
    if (quit) {
      Native::PostQuitMessage(quitCode);
      return {};
    }
    if (result.chosen && request.save) {
      // The chooser confirmed replacing the name it gave; a name we extended is asked about here.
      if (!ConfirmSave(owner, result.path, Extension(request.pattern), request.title, false)) return {};
      result.fileTitle = FileTitleOf(result.path);
    }
    return result;
  }
  return {};
}

}  // namespace tavrick::ui
