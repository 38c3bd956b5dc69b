// lumet-widgets: the control gallery. A vertical tab strip with the skin's tab icons switches
// between pages of every control of the library: Buttons, Checks, Text and pictures, Progress,
// Tabs, Devices, Choices and States (each control's own pre-rendered slices). Every page has a
// "Disable all" box; the status line names the last notification; a right click opens a menu.
// The state file (checks, selections, texts, the notification log) is rewritten after every
// notification, every 150 ms and at exit, so end-to-end tests read what happened.
//
//   lumet-widgets [--page NAME] [--state-file FILE] [--exit-after MS] [--x X --y Y]
//   NAME: buttons, checks, text, progress, tabs, devices, choices, states
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Native.h"
#include "tools/lumet-widgets/Gallery.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MProgress.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/NumberEdit.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/Manager.h"
#include "widgets/core/MenuWnd.h"

using namespace DUI;
using namespace gallery;

namespace {

// One entry per gallery page. PageIndex returns an entry's position in kPages, InitUI builds the
// pages in this order, and the position is what SetSelectItem receives for --page.
struct PageKind {
  const char* name;   // --page and the state file
  const char* title;  // on the tab
  const char* icon;
  // Called once per page in InitUI; the dialog keeps the returned page in m_pages for its whole
  // life.
  std::unique_ptr<Page> (*make)();
};
const PageKind kPages[] = {
    {"buttons", "Buttons", "icon/tab_home.png", MakeButtonsPage},
    {"checks", "Checks", "icon/tab_key.png", MakeChecksPage},
    {"text", "Text, pictures", "icon/tab_light.png", MakeTextPage},
    {"progress", "Progress", "icon/tab_dpi.png", MakeProgressPage},
    {"tabs", "Tabs", "icon/tab_macro.png", MakeTabsPage},
    {"devices", "Devices", "icon/tab_home.png", MakeDevicesPage},
    {"choices", "Choices", "icon/tab_set.png", MakeChoicesPage},
    {"states", "States", "icon/tab_set.png", MakeStatesPage},
};
// Element count of kPages, so a new row gets a tab, a --page name and a Disable-all id with no
// other change.
constexpr int kPageCount = static_cast<int>(sizeof(kPages) / sizeof(kPages[0]));

// The i-th page's panel gets kFirstPage + i and its Disable-all box kDisableAll + i; OnMessage
// turns the box id back into i by subtraction, e.g. 1903 gives page 3 (progress).
constexpr unsigned kTabs = 80, kStatus = 81, kFirstPage = 90, kDisableAll = 1900;
// Id of the 150 ms timer that OnTimer answers with WriteState.
constexpr UINT kStateTimer = 9001;
// Posted by the popup menu with the chosen item in lParam (kMenuDisable or kMenuQuit), handled in
// OnWindowMessage.
constexpr UINT kMenuCommand = WM_USER + 710;
constexpr unsigned kMenuDisable = 1, kMenuQuit = 2;
// The page area plus the tab column, 200 + 1000 = 1200 pixels wide.
constexpr int kClientWidth = kPageLeft + kPageWidth, kClientHeight = 700;

// Linear search by exact name, e.g. "states" gives 7; -1 for anything else, which main rejects
// with the list of valid names.
int PageIndex(const std::string& name) {
  for (int i = 0; i < kPageCount; ++i)
    if (name == kPages[i].name) return i;
  return -1;
}

// Only for the status line; the notification log in the state file keeps the numeric code.
const char* CodeName(unsigned code) {
  switch (code) {
    case NOTIFY_PRESS: return "press";
    case NOTIFY_CLICK: return "click / change";
    case NOTIFY_KEYTOGGLE: return "key toggle";
    case NOTIFY_SECOND: return "second button";
    case NOTIFY_EDITCHANGE: return "text changed";
    case NOTIFY_EDITCLOSE: return "editing ended";
    case NOTIFY_EDITOPEN: return "editing started";
    case NOTIFY_EDITCLICK: return "field clicked";
    default: return "notification";
  }
}

// The controls of a page, looking through the tab pages nested in it (a tab strip's own
// pages), not into compound controls (cards, steppers), which count as one.
void Leaves(MControl* parent, std::vector<MControl*>& out) {
  // Only tab layouts are walked into. Scroll controls are left out with their children. Any other
  // control is listed without looking at its children.
  for (MControl* c : parent->GetControls()) {
    if (dynamic_cast<MTabLayout*>(c))
      Leaves(c, out);
    else if (dynamic_cast<MScroll*>(c) == nullptr)
      out.push_back(c);
  }
}

class GalleryDialog : public MDialog {
 public:
  // page is an index into kPages. An empty stateFile turns WriteState into a no-op.
  GalleryDialog(int page, std::string stateFile) : m_first(page), m_stateFile(std::move(stateFile)) {}

  void InitUI(CRect client) override {
    m_pm.SetCaptionRect(CRect(0, 0, client.Width(), 40));
    m_pm.SetBackColor(RGB(14, 19, 21), RGB(36, 68, 63));
    if (auto* column = dynamic_cast<MPicture*>(CreateControl("MPicture", 70, CRect(0, 40, 190, client.Height())))) {
      column->SetImage("img_tab_bkg.png", 1);
      column->SetShowMode(SHOW_MODE_STRETCH);
    }
    if (auto* logo = dynamic_cast<MPicture*>(CreateControl("MPicture", 71, CRect(12, 4, 132, 36)))) logo->SetImage("logo.png", 1);
    if (auto* title = dynamic_cast<MText*>(CreateControl("MText", 72, CRect(kPageLeft + 10, 8, kPageLeft + 400, 36),
                                                         "Control gallery", 1, 0))) {
      title->SetFont(Manager::GetFontName().c_str(), 18, 0);
      title->SetTextColor(Color(kAccent));
    }
    // Below the 660-pixel page area, which starts at the window top.
    m_status = dynamic_cast<MText*>(CreateControl("MText", kStatus, CRect(kPageLeft + 10, 668, client.Width() - 10, 692),
                                                  "No notification yet", 1, 0));
    if (m_status) m_status->SetTextColor(Color(kLabelColor));

    // 60 pixels per tab below the 40-pixel caption, so eight pages end at 520.
    m_tabs = dynamic_cast<MTabCtrl*>(CreateControl("MTabCtrl", kTabs, CRect(0, 40, 190, 40 + 60 * kPageCount)));
    if (!m_tabs) return;
    m_tabs->SetTabType(TAB_TYPE_VERTICAL);
    m_tabs->SetTabCtrlWidth(190);
    m_tabs->SetTabCtrlHeight(60);
    m_tabs->SetImage("img_tabitem_bkg.png", 3);
    m_tabs->SetTextColor(Color(0xFFFFFFFF));
    for (int i = 0; i < kPageCount; ++i) {
      auto* panel = dynamic_cast<MPanel*>(m_tabs->CreatePanel(
          "MTabLayout", kFirstPage + i, CRect(kPageLeft, 0, kPageLeft + kPageWidth, kPageHeight)));
      if (!panel) continue;
      // m_pages, m_panels and m_disabled grow together, so one index finds a page's object, panel
      // and taken list; a panel that fails to appear adds to none of them.
      m_pages.push_back(kPages[i].make());
      m_panels.push_back(panel);
      m_disabled.emplace_back();
      PageBuilder builder(panel, &m_pm);
      m_pages.back()->Build(builder);
      // Made after Build, bottom right in page coordinates, so every page carries one whatever
      // Build placed.
      if (auto* all = builder.Make<CCheckButton>("CCheckButton", kDisableAll + i, CRect(840, 622, 990, 646), "Disable all")) {
        all->SetImage("btn_checkbox.png", 8);
        all->SetTextColor(Color(kTextColor));
      }
      m_tabs->InsertItem(kFirstPage + i, kPages[i].title, kPages[i].icon, panel);
    }
    m_tabs->SetSelectItem(m_first);
    // The start-up selection is not the user's.
    m_log.clear();
    if (m_status) m_status->SetTitle("No notification yet");
    // The ticks of running bars and animations (one step of a bar every third tick).
    m_pm.SetMTimer(30);
    // A first write, so the file exists as soon as the window is up.
    WriteState();
    // Some changes notify nothing (a list opened, a check taken by a group): the state file
    // follows them too.
    Native::SetTimer(m_hwnd, kStateTimer, 150);
  }

  // Every id, this one included, still goes on to MDialog::OnTimer.
  void OnTimer(UINT id) override {
    if (id == kStateTimer) WriteState();
    MDialog::OnTimer(id);
  }

  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    (void)lParam;
    // One "note id code wParam" line per notification. The log only grows, and each write repeats
    // it whole.
    m_log.push_back("note " + std::to_string(id) + " " + std::to_string(code) + " " + std::to_string(wParam));
    if (m_status)
      m_status->SetTitle("Last notification: control " + std::to_string(id) + ", code " + std::to_string(code) + " (" +
                         CodeName(code) + "), wParam " + std::to_string(wParam));
    // The page that receives the notification is the one selected now, not the page the control
    // belongs to.
    const int current = m_tabs ? m_tabs->GetSelectItem() : -1;
    // A Disable-all click is handled here and never reaches the page; the box's check after the
    // click chooses disabling or enabling. The tab strip's own notifications go to no page.
    if (id >= kDisableAll && id < kDisableAll + static_cast<unsigned>(kPageCount) && code == NOTIFY_CLICK) {
      const int page = static_cast<int>(id - kDisableAll);
      if (auto* box = dynamic_cast<CCheckButton*>(m_panels[page]->GetControl(id))) DisableAll(page, box->GetCheck());
    } else if (id != kTabs && current >= 0 && current < static_cast<int>(m_pages.size())) {
      m_pages[current]->OnNotify(id, code, wParam);
    }
    // Written after handling, so the file already shows what the notification changed.
    WriteState();
    return 0;
  }

  // Each right click replaces m_menu, releasing the previous menu object.
  int OnRButtonUp(UINT, CPoint pt) override {
    CPoint screen = pt;
    ClientToScreen(&screen);
    m_menu = std::make_unique<MenuWnd>(this);
    m_menu->SetItemColor(Color(0xFFD0DEDB));
    // Items are added only if the 190-pixel menu window was created.
    if (m_menu->Create(GetSafeHwnd(), screen, kMenuCommand, 190)) {
      m_menu->AddMenu("Disable / enable page", kMenuDisable, "img_menu_item.png");
      m_menu->AddSeparator(9);
      m_menu->AddMenu("Quit", kMenuQuit, "img_menu_item.png");
    }
    return 0;
  }

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kMenuCommand) {
      const int current = m_tabs ? m_tabs->GetSelectItem() : -1;
      // Flips the current page's box as a click would, then applies its new check, so box and
      // controls stay in step.
      if (lParam == kMenuDisable && current >= 0 && current < static_cast<int>(m_panels.size())) {
        if (auto* box = dynamic_cast<CCheckButton*>(m_panels[current]->GetControl(kDisableAll + current))) {
          box->SetCheck(!box->GetCheck());
          DisableAll(current, box->GetCheck());
        }
      } else if (lParam == kMenuQuit) {
        // Ends the message loop; main then writes the state once more and returns the loop's code.
        Native::PostQuitMessage(0);
      }
      return 0;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }

  // Closing the window also writes the state and ends the loop with code 0.
  void OnDestroy() override {
    WriteState();
    Native::PostQuitMessage(0);
  }

  // Public so main can call it after the loop has ended.
  void WriteState() {
    if (m_stateFile.empty()) return;
    // Written beside the file and renamed over it: a reader never sees a half-written file.
    const std::string temporary = m_stateFile + ".new";
    {
      std::ofstream out(temporary, std::ios::trunc);
      WriteStateTo(out);
      // On a failed write the rename is skipped, so the previous state file stays as it was.
      if (!out) return;
    }
    std::rename(temporary.c_str(), m_stateFile.c_str());
  }

 private:
  // Disables every enabled control of the page (its own box aside) and later enables exactly
  // those again, so controls that were disabled on purpose stay so.
  void DisableAll(int page, int disable) {
    // Holds only the controls this method disabled, so enabling touches nothing else.
    std::vector<MControl*>& taken = m_disabled[page];
    if (disable) {
      std::vector<MControl*> all;
      Leaves(m_panels[page], all);
      for (MControl* c : all) {
        // The page's own box must stay clickable to undo this. A second disable call finds the
        // taken controls already disabled and adds none twice.
        if (c->GetControlID() == kDisableAll + static_cast<unsigned>(page) || !c->IsEnabled()) continue;
        c->SetEnabled(0);
        taken.push_back(c);
      }
    } else {
      for (MControl* c : taken) c->SetEnabled(1);
      taken.clear();
    }
  }

  void WriteStateTo(std::ostream& out) {
    const int current = m_tabs ? m_tabs->GetSelectItem() : -1;
    // Empty when no tab is selected.
    out << "page=" << (current >= 0 && current < kPageCount ? kPages[current].name : "") << "\n";
    // Every page is written, not only the visible one, so tests can check hidden pages too.
    for (size_t p = 0; p < m_panels.size(); ++p) {
      std::vector<MControl*> all;
      Leaves(m_panels[p], all);
      for (MControl* c : all) WriteControl(out, c);
    }
    if (m_status) out << "status=" << m_status->GetTitle() << "\n";
    for (const std::string& line : m_log) out << line << "\n";
  }

  // The first matching cast wins, so each control writes at most one group of value lines, plus
  // its disabled line.
  static void WriteControl(std::ostream& out, MControl* c) {
    const unsigned id = c->GetControlID();
    if (auto* cards = dynamic_cast<CDeviceList*>(c)) {
      out << "cards=" << cards->GetOnlineDevCount() << "\n";
      out << "selected_device=" << cards->GetSelectDevice() << "\n";
    } else if (auto* box = dynamic_cast<CCheckButton*>(c)) {
      out << "check" << id << "=" << box->GetCheck() << "\n";
    } else if (auto* b2 = dynamic_cast<MButton2*>(c)) {
      out << "check" << id << "=" << b2->GetCheck() << "\n";
    } else if (auto* b3 = dynamic_cast<MButton3*>(c)) {
      out << "check" << id << "=" << b3->GetCheck() << "\n";
    } else if (auto* combo2 = dynamic_cast<MComboBox2*>(c)) {
      out << "check" << id << "=" << combo2->GetCheck() << "\n";
      out << "combo" << id << "=" << combo2->GetCurSel() << " " << combo2->GetTitle() << "\n";
    } else if (auto* combo = dynamic_cast<MComboBox*>(c)) {
      out << "combo" << id << "=" << combo->GetCurSel() << " " << combo->GetTitle() << "\n";
    } else if (auto* edit = dynamic_cast<MEdit*>(c)) {
      out << "edit" << id << "=" << edit->GetEditText() << "\n";
    } else if (auto* stepper = dynamic_cast<NumberEdit*>(c)) {
      out << "stepper" << id << "=" << stepper->GetEditText() << "\n";
    } else if (auto* tabs = dynamic_cast<MTabCtrl*>(c)) {
      out << "tab" << id << "=" << tabs->GetSelectItem() << "\n";
    } else if (auto* bar = dynamic_cast<MProgress*>(c)) {
      out << "progress" << id << "=" << bar->GetProgress() << "\n";
    }
    // Texts and pictures never get a disabled line, even after Disable all.
    if (!c->IsEnabled() && !dynamic_cast<MText*>(c) && !dynamic_cast<MPicture*>(c)) out << "disabled" << id << "=1\n";
  }

  int m_first;
  std::string m_stateFile;
  MTabCtrl* m_tabs = nullptr;
  MText* m_status = nullptr;
  std::vector<std::unique_ptr<Page>> m_pages;
  std::vector<MPanel*> m_panels;
  std::vector<std::vector<MControl*>> m_disabled;
  std::vector<std::string> m_log;
  std::unique_ptr<MenuWnd> m_menu;
};

}  // namespace

int main(int argc, char** argv) {
  int exitAfter = 0, x = 40, y = 60;
  std::string page = "buttons", stateFile;
  // Every option takes a value; one given last with no value fails as unknown, e.g. "--page" alone
  // exits with 2.
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    // atoi turns a non-number into 0, and 0 means no exit timer.
    if (!std::strcmp(argv[i], "--exit-after") && value) exitAfter = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--x") && value) x = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--y") && value) y = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--page") && value) page = argv[++i];
    else if (!std::strcmp(argv[i], "--state-file") && value) stateFile = argv[++i];
    else {
      std::fprintf(stderr, "lumet-widgets: unknown option \"%s\"\n", argv[i]);
      return 2;
    }
  }
  const int first = PageIndex(page);
  if (first < 0) {
    std::string names;
    for (const PageKind& k : kPages) names += std::string(names.empty() ? "" : ", ") + k.name;
    std::fprintf(stderr, "lumet-widgets: unknown page \"%s\" (%s)\n", page.c_str(), names.c_str());
    return 2;
  }
  // Ctrl+C, SIGTERM and SIGHUP end the gallery through its loop, with exit code 0.
  Native::InstallQuitSignals();
  if (!Native::Initialize()) {
    std::fprintf(stderr, "lumet-widgets: no display\n");
    return 2;
  }
  // Exit codes: 2 for bad options or no display, 1 if the window cannot be made, 3 when
  // --exit-after runs out, otherwise the loop's code.
  int code;
  {
    // Scoped so the dialog is destroyed before Native::Shutdown.
    GalleryDialog dialog(first, stateFile);
    if (!dialog.Create(nullptr, "Lumet Widgets", 0x96000000, 0, CRect(x, y, x + kClientWidth, y + kClientHeight)))
      return 1;
    // Code 3 lets a test tell a timeout from Quit or a signal, which give 0.
    if (exitAfter > 0)
      Native::SetTimer(nullptr, 0, static_cast<UINT>(exitAfter), [](HWND, UINT, uintptr_t, DWORD) {
        Native::PostQuitMessage(3);
      });
    code = Manager::MessageLoop();
    // One last write after the loop, covering anything changed since the previous write.
    dialog.WriteState();
  }
  Native::Shutdown();
  return code;
}
