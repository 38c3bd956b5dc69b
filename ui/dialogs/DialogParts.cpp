/*
 * Control factories for the dialogs: each asks the dialog to create a control by class name, casts
 * it to the expected type and applies the shared font, skin and colors. Each returns null when
 * creation or the cast fails, so callers must check the result.
 */
#include "ui/dialogs/DialogParts.h"

#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

MText* MakeLabel(MDialog& d, unsigned id, CRect r, const std::string& text, int size, Color color, unsigned hAlign,
                 bool multiLine) {
  auto* t = dynamic_cast<MText*>(d.CreateControl("MText", id, r, text.c_str()));
  if (!t) return nullptr;
  t->SetFont(Manager::GetFontName().c_str(), size, 0);
  t->SetTextColor(color);
  t->SetAlignment(hAlign, DT_VCENTER);
  if (multiLine) t->EnableMultiLine(1);
  return t;
}

MButton* MakeButton(MDialog& d, unsigned id, CRect r, const std::string& text, int size) {
  auto* b = dynamic_cast<MButton*>(d.CreateControl("MButton", id, r, text.c_str()));
  if (!b) return nullptr;
  b->SetImage("img_button.png", 4);
  b->SetFont(Manager::GetFontName().c_str(), size, 0);
  b->SetTextColor(kDialogTitleColor);
  b->SetTabStop(1);
  return b;
}

MProgress* MakeBar(MDialog& d, const char* className, unsigned id, CRect r) {
  auto* bar = dynamic_cast<MProgress*>(d.CreateControl(className, id, r));
  if (!bar) return nullptr;
  bar->SetImage("img_progress.png", 2);
  // A default maximum of 100; callers such as the DPI tip set their own afterwards.
  bar->SetMaxProgress(100);
  return bar;
}

}  // namespace tavrick::ui
