#pragma once
// Dismissing the pop-ups after a state refresh (a mouse came or went, the link changed): the
// program's small windows are found by window class and title and either asked to close or
// hidden. Kept pop-ups (the wait dialog, the tips, the combo list, the DPI tip) are only
// hidden, since they are created once and shown again later; dialogs that run modal (the
// message box, the profile, About, file and palette dialogs) are closed with result 2, so
// whoever waits on them sees "cancelled" and their owner is enabled again. Later dialogs add
// their own rule. A window marked with KeepThroughDismissal is left alone whatever its title:
// a question that is not about the mouse (an update offer) must not be answered "no" by a
// mouse that came, went or reported its battery.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Types.h"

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

// Marks a window (UI thread, for its lifetime) so that no rule applies to it.
void KeepThroughDismissal(DUI::HWND hwnd);

// Applies every rule to the top-level windows of class "MWindow" (UI thread), then runs the
// extra step (stopping a macro recording, for example). Returns how many windows it acted on.
int DismissPopups(const std::function<void()>& extra = {});

}  // namespace tavrick::ui
