#pragma once
// Dismissing the pop-ups after a state refresh (a mouse came or went, the link changed): the
// program's small windows are found by window class and title and either asked to close or
// hidden. Kept pop-ups (the wait dialog, the tips, the combo list, the DPI tip) are only
// hidden, since they are created once and shown again later; dialogs that run modal (the
// message box, the profile, About, file and palette dialogs) are closed with result 2, so
// whoever waits on them sees "cancelled" and their owner is enabled again. Later dialogs add
// their own rule.
#include <functional>
#include <string>
#include <vector>

namespace tavrick::ui {

struct PopupRule {
  enum class Action { Close, Hide };
  std::string title;  // of a window of class "MWindow"
  Action action;
};

// The rules in force, the built-in ones first.
std::vector<PopupRule> PopupRules();
// Adds a rule (UI thread).
void AddPopupRule(PopupRule rule);

// Applies every rule to the top-level windows of class "MWindow" (UI thread), then runs the
// extra step (stopping a macro recording, for example). Returns how many windows it acted on.
int DismissPopups(const std::function<void()>& extra = {});

}  // namespace tavrick::ui
