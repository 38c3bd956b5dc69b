#include "ui/Popups.h"

#include "platform/gui/Native.h"

namespace tavrick::ui {
namespace {

constexpr DUI::WPARAM kCancelled = 2;
constexpr const char* kKeptProperty = "tavrick.kept-through-dismissal";

std::vector<PopupRule>& Rules() {
  static std::vector<PopupRule> rules = {
      {"CloseWindowTipDlg", PopupRule::Action::Close},
      {"CustomKeyDlg", PopupRule::Action::Close},
      {"Menu Window", PopupRule::Action::Close},
      {"MessageBox", PopupRule::Action::Close},
      {"ProfileDlg", PopupRule::Action::Close},
      {"About Window", PopupRule::Action::Close},
      {"FileDlg", PopupRule::Action::Close},
      {"RecordEditDlg", PopupRule::Action::Close},
      // Modal: hiding it would leave its owner disabled behind an invisible window.
      {"PaletteDlg", PopupRule::Action::Close},
      {"SaveWaitDlg", PopupRule::Action::Hide},
      {"DPIMsgDlg", PopupRule::Action::Hide},
      {"KeyboardTip Window", PopupRule::Action::Hide},
      {"ComboWnd", PopupRule::Action::Hide},
      // The update progress dialogs are left alone: a firmware flash re-plugs the mouse, which
      // dismisses the pop-ups, and the dialog must stay while the flash goes on.
  };
  return rules;
}

}  // namespace

std::vector<PopupRule> PopupRules() { return Rules(); }

void AddPopupRule(PopupRule rule) { Rules().push_back(std::move(rule)); }

void KeepThroughDismissal(DUI::HWND hwnd) {
  static int marker;
  DUI::Native::SetProp(hwnd, kKeptProperty, &marker);
}

int DismissPopups(const std::function<void()>& extra) {
  std::vector<std::pair<DUI::HWND, PopupRule::Action>> found;
  DUI::Native::EnumWindows([&](DUI::HWND hwnd) {
    if (DUI::Native::GetClassName(hwnd) != "MWindow") return true;
    if (DUI::Native::GetProp(hwnd, kKeptProperty)) return true;
    const std::string title = DUI::Native::GetWindowText(hwnd);
    for (const auto& rule : Rules()) {
      if (rule.title == title) {
        found.emplace_back(hwnd, rule.action);
        break;
      }
    }
    return true;
  });
  // Acted on after the walk: closing a window changes the list being walked.
  int acted = 0;
  for (const auto& [hwnd, action] : found) {
    if (action == PopupRule::Action::Close) {
      if (DUI::Native::PostMessage(hwnd, DUI::WM_CLOSE, kCancelled, 0)) ++acted;
    } else if (DUI::Native::IsWindowVisible(hwnd)) {
      DUI::Native::ShowWindow(hwnd, DUI::SW_HIDE);
      ++acted;
    }
  }
  if (extra) extra();
  return acted;
}

}  // namespace tavrick::ui
