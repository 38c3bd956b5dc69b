// The button page's controls: building them, their texts, their places and which are shown.
#include <algorithm>
#include <cmath>

#include "base/Trace.h"
#include "platform/gui/Native.h"
#include "store/KeyFunction.h"
#include "store/MacroNames.h"
#include "store/SettingsDatabase.h"
#include "ui/ButtonPage.h"
#include "ui/ButtonPageParts.h"
#include "ui/MainLayout.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MText.h"
#include "widgets/controls/MouseCtrl.h"
#include "widgets/controls/MouseKeyCtrl.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui {

using namespace DUI;
using button_page::kCategoryIds;
using button_page::Selector;
using button_page::SelectorItem;
using button_page::Selectors;

namespace {

// A selector of the function panel. Opening its list checks nothing: the checked category is
// always the one the store holds, set by the page after a choice was stored, so a list closed
// without a choice (Esc, a click elsewhere, an empty list) leaves the stored category shown.
class FunctionSelector : public MComboBox2 {
 public:
  using MComboBox2::MComboBox2;

 protected:
  // Replaces the base class's release handling with opening the drop list alone.
  void OnReleaseInside() override { ShowDropList(); }
};

constexpr Color kTitleColor(0xFFFFFFFF);
constexpr Color kLabelColor(0xFFB8D3EF);

}  // namespace

// ---- building --------------------------------------------------------------------------

void ButtonPage::Build(PageContext& context) {
  // Copied in; the other methods read context_.
  context_ = context;
  // Both containers must exist; otherwise the page builds nothing.
  if (context_.containers.size() < 2 || !context_.containers[0] || !context_.containers[1]) {
    base::Trace(base::TraceLevel::Error, "the button page needs containers 50 and 51");
    return;
  }
  auto* list = dynamic_cast<MPanel*>(context_.containers[0]);
  // The function panel lives in the list's container too: the tab strip shows and hides
  // container 50 with the tab, so the panel can never stay over another page. Container 51
  // stays empty and hidden.
  auto* panel = list;
  // A first container that is not an MPanel stops the build here, before container 51 is hidden.
  if (!list) return;
  context_.containers[1]->SetVisible(0);
  // Every control is created with the list's whole rect; Layout gives each one its real place
  // later.
  const CRect r = list->GetRect();
  const std::string font = Manager::GetFontName();

  // Builds a background image that takes no input.
  auto picture = [&](MPanel* in, int id, const char* image, int mode, int corner) {
    auto* p = dynamic_cast<MPicture*>(in->CreateControl("MPicture", static_cast<unsigned>(id), r));
    if (p) {
      p->SetRresponse(0);  // backgrounds: the panel laid over the widened frame takes the input
      p->SetImage(image, 1);
      p->SetShowMode(mode, corner);
    }
  };
  // Builds a text that takes no input, vertically centred.
  auto text = [&](MPanel* in, int id, int size, Color color, unsigned align) {
    auto* t = dynamic_cast<MText*>(in->CreateControl("MText", static_cast<unsigned>(id), r));
    if (t) {
      t->SetRresponse(0);
      t->SetFont(font.c_str(), size, 0);
      t->SetTextColor(color);
      t->SetAlignment(align, DT_VCENTER);
    }
  };
  // Returns the control as MControlFont so callers can cast it to its own kind; the result is null
  // when creation or the cast fails.
  auto button = [&](MPanel* in, const char* cls, int id, const char* image, int frames) {
    auto* b = dynamic_cast<MControlFont*>(in->CreateControl(cls, static_cast<unsigned>(id), r));
    if (b) {
      b->SetImage(image, frames);
      b->SetFont(font.c_str(), 14, 0);
    }
    return b;
  };

  // The list side.
  picture(list, kFrame, "img_area_bkg.png", SHOW_MODE_FRAME, 16);
  picture(list, kCaptionStrip, "img_area_caption.png", SHOW_MODE_STRETCH, 4);
  text(list, kTitle, 18, kTitleColor, DT_LEFT);
  picture(list, kListArea, "img_area2.png", SHOW_MODE_STRETCH, 4);
  text(list, kListTitle, 15, kLabelColor, DT_LEFT);
  button(list, "MButton", kRestoreAll, "img_button.png", 4);
  if (auto* keys = dynamic_cast<MouseKeyCtrl*>(list->CreateControl("MouseKeyCtrl", kList, r))) {
    keys->SetImage("img_list_bkg.png", 2);
    keys->SetFont(font.c_str(), 14, 0);
  }
  if (auto* callouts = dynamic_cast<MouseCtrl*>(list->CreateControl("MouseCtrl", kPicture, r))) {
    callouts->SetImage("img_key_bkg.png", 2);
    callouts->SetFont(font.c_str(), 12, 0);
  }

  // The function panel.
  picture(panel, kPanel, "img_area_content.png", SHOW_MODE_FRAME, 16);
  text(panel, kPanelTitle, 16, kTitleColor, DT_LEFT);
  button(panel, "CImageButton", kReset, "btn_reset.png", 4);
  for (const Selector& s : Selectors()) {
    // Each selector's label has the id just below the selector's, the same id - 1 rule that Layout
    // and SetTexts use.
    text(panel, s.id - 1, 13, kLabelColor, DT_LEFT);
    // Constructed directly rather than by class name. It gets the panel's manager and is
    // initialised only when the panel has a manager, then is added to the panel.
    auto* combo = new FunctionSelector(panel, static_cast<unsigned>(s.id), r, "", 1, 1);
    if (panel->GetManager()) {
      combo->SetManager(panel->GetManager());
      combo->InitControl(panel->GetManager());
    }
    panel->AddControl(combo);
    combo->SetImage("img_combobox.png", 4);
    combo->SetFont(font.c_str(), 14, 0);
    // The selectors and the three MButton2 categories share one group name.
    combo->SetGroupName("MouseFunction");
  }
  // The three categories that are buttons rather than lists.
  for (int id : {kCustom, kFire, kDisable}) {
    text(panel, id - 1, 13, kLabelColor, DT_LEFT);
    if (auto* b = dynamic_cast<MButton2*>(button(panel, "MButton2", id, "img_button2.png", 4)))
      b->SetGroupName("MouseFunction");
  }
  // The custom-key panel.
  picture(panel, kKeyPanel, "img_area_content.png", SHOW_MODE_FRAME, 16);
  button(panel, "CImageButton", kKeyClose, "btn_close.png", 4);
  text(panel, kKeyTitle, 15, kTitleColor, DT_LEFT);
  // Read-only: its text comes from key capture only.
  if (auto* field = dynamic_cast<MEdit*>(button(panel, "MEdit", kKeyField, "img_edit.png", 4))) field->SetReadOnly(1);
  for (int id : {kCtrl, kWin, kAlt, kShift}) button(panel, "MButton3", id, "img_button2.png", 4);
  button(panel, "MButton", kKeyApply, "img_button.png", 4);
  // The repeated-click panel.
  picture(panel, kFirePanel, "img_area_content.png", SHOW_MODE_FRAME, 16);
  text(panel, kFireTitle, 15, kTitleColor, DT_LEFT);
  text(panel, kCountLabel, 13, kLabelColor, DT_LEFT);
  for (int id : {kCount, kInterval})
    if (auto* field = dynamic_cast<MEdit*>(button(panel, "MEdit", id, "img_edit.png", 4))) {
      // Digits only and at most 5 characters, so the fields hold at most 99999.
      field->SetNumberOnly(1);
      field->SetLimitText(5);
    }
  text(panel, kIntervalLabel, 13, kLabelColor, DT_LEFT);
  text(panel, kMsLabel, 13, kLabelColor, DT_LEFT);
  button(panel, "MButton", kFireApply, "img_button.png", 4);
  button(panel, "CImageButton", kFireClose, "btn_close.png", 4);

  // Items and texts are set only once every control exists. The page starts with no sub-panel and
  // a narrow frame, so the function panel stays hidden until a button is chosen.
  FillSelectors();
  SetTexts();
  ShowSubPanel(0);
  SetFrameWide(false);
}

void ButtonPage::FillSelectors() {
  for (const Selector& s : Selectors()) {
    // The macro selector is skipped here; FillMacros fills it from the database.
    if (s.type == kFuncMacro) continue;
    auto* combo = As<MComboBox2>(s.id);
    if (!combo) continue;
    // The selection index is kept across the refill. Items keep their order, so after a text
    // change the same item stays selected, and -1 stays -1.
    const int keep = combo->GetCurSel();
    combo->DelAllItems();
    // Text number 0 shows the literal, as with "DPI +".
    for (const SelectorItem& item : s.items) combo->AddItem(item.text ? Text(item.text) : item.literal, item.data);
    combo->SetCurSel(keep);
  }
  FillMacros();
}

void ButtonPage::FillMacros() {
  auto* combo = As<MComboBox2>(kMacro);
  if (!combo) return;
  // Cleared even when the database is closed, so macros listed earlier are not kept.
  combo->DelAllItems();
  std::vector<MacroInfo> macros;
  // Filled only when the device's database is open and lists at least one macro. Each item's data
  // is the macro id, which ShowAssignment selects by.
  if (Db().IsOpenForDevice() && Db().ListMacros(macros) > 0) {
    const std::string custom = Text(351), copy = Text(31);
    for (const MacroInfo& m : macros) combo->AddItem(MacroListName(m.name, custom, copy), m.macro_id);
  }
}

void ButtonPage::SetTexts() {
  auto setText = [this](int id, int number) {
    if (auto* c = As<MControlFont>(id)) c->SetTitle(Text(number));
  };
  setText(kTitle, 100);
  setText(kListTitle, 101);
  setText(kRestoreAll, 102);
  setText(kMouseLabel, 105);
  setText(kMediaLabel, 116);
  setText(kMacroLabel, 125);
  setText(kShortcutLabel, 126);
  setText(kDpiLabel, 140);
  setText(kSpecialLabel, 150);
  setText(kCustomLabel, 160);
  setText(kCustom, 11);
  setText(kFireLabel, 182);
  setText(kFire, 11);
  setText(kDisableLabel, 139);
  setText(kDisable, 139);
  setText(kKeyTitle, 160);
  setText(kKeyApply, 38);
  setText(kFireTitle, 182);
  setText(kCountLabel, 185);
  setText(kIntervalLabel, 186);
  setText(kMsLabel, 187);
  setText(kFireApply, 38);
  if (auto* field = As<MEdit>(kKeyField)) field->SetTipInfo(Text(162));
  if (auto* c = Control(kReset)) c->SetTooltip(Text(104));
  if (auto* c = Control(kKeyClose)) c->SetTooltip(Text(183));
  if (auto* c = Control(kFireClose)) c->SetTooltip(Text(183));
  // The toggles keep the key words: stored descriptions use them.
  const std::pair<int, const char*> toggles[] = {{kCtrl, "Ctrl"}, {kWin, "Win"}, {kAlt, "Alt"}, {kShift, "Shift"}};
  for (auto [id, word] : toggles)
    if (auto* c = As<MControlFont>(id)) c->SetTitle(word);
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  // Placeholders are added only while there are no buttons and the list is empty, so repeated
  // calls never add a second set.
  if (list && buttons_.empty() && list->GetItemCount() == 0) {
    // Until a mouse is applied: numbered placeholders.
    for (int i = 0; i < 6; ++i) list->AddItem(Text(103) + " " + std::to_string(i + 1), "", -1);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Only the button names change here; the function texts come from ShowFunctions.
    if (list) list->SetItemText(static_cast<int>(i), Text(buttons_[i].name_text));
  }
  (void)callouts;
  if (auto* title = As<MText>(kPanelTitle))
    title->SetTitle(selected_ >= 0 ? Text(buttons_[static_cast<size_t>(selected_)].name_text) : Text(103));
}

void ButtonPage::Layout(const CRect& r, double scale) {
  rect_ = r;
  // A scale of 0 or less is treated as 1.0.
  scale_ = scale > 0 ? scale : 1.0;
  // Rounds to the nearest pixel: at scale 1.25, S(276) is 345.
  auto S = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
  auto place = [this](int id, CRect rc) {
    if (MControl* c = Control(id)) c->SetRect(rc);
  };
  // The list column is 276 wide: a row holds the longest button name beside the longest
  // function name of every language ("Botão esquerdo" and "Clique esquerdo").
  const int width = wide_ ? S(516) : S(276);
  place(kFrame, CRect(r.left, r.top, r.left + width, r.bottom));
  place(kCaptionStrip, CRect(r.left, r.top, r.left + width, r.top + S(50)));
  place(kTitle, CRect(r.left + S(20), r.top, r.left + width - S(20), r.top + S(50)));
  place(kListArea, CRect(r.left + S(10), r.top + S(60), r.left + S(266), r.bottom - S(10)));
  place(kListTitle, CRect(r.left + S(25), r.top + S(64), r.left + S(256), r.top + S(94)));
  if (auto* list = As<MouseKeyCtrl>(kList)) {
    list->SetScaleValue(scale_);
    // The list is as tall as its rows, and at least 1.
    const int height = std::max(list->RowsHeight(list->GetItemCount()), 1);
    list->SetRect(CRect(r.left + S(16), r.top + S(100), r.left + S(260), r.top + S(100) + height));
  }
  place(kRestoreAll, CRect(r.left + S(38), r.bottom - S(60), r.left + S(238), r.bottom - S(24)));

  // The callouts share the picture's origin; their labels reach to the right of it.
  CSize pictureSize;
  // The picture's size comes from its image resource when a picture and a dialog exist; otherwise
  // an empty size goes to MousePictureRect.
  if (!picture_.empty() && context_.dialog)
    if (const ImgResInfo* info = context_.dialog->GetPaintManager().AddImgResInfo(picture_, 1))
      pictureSize = CSize(info->width, info->height);
  const CRect pic = MousePictureRect(r, pictureSize);
  // The callouts reach left to just past the function panel, so a label left of the picture
  // has room to grow for a long function name; their points stay relative to the picture.
  const int calloutsLeft = std::min(pic.left, r.left + S(510));
  // Kept at least 1 tall.
  place(kPicture, CRect(calloutsLeft, pic.top, r.right, std::max(pic.bottom + 40, pic.top + 1)));
  if (auto* callouts = As<MouseCtrl>(kPicture)) callouts->SetOrigin(CPoint(pic.left - calloutsLeft, 0));

  const int x0 = r.left + S(276), x1 = r.left + S(506);
  place(kPanel, CRect(x0, r.top + S(60), x1, r.bottom - S(10)));
  place(kPanelTitle, CRect(x0 + S(15), r.top + S(64), x1 - S(50), r.top + S(96)));
  place(kReset, CRect(x1 - S(44), r.top + S(66), x1 - S(12), r.top + S(98)));
  // Each category takes 54: an 18-high label at y, then a 32-high control from y + 19 to y + 51,
  // leaving a 3 px gap.
  const int pitch = S(54);
  for (size_t i = 0; i < std::size(kCategoryIds); ++i) {
    const int y = r.top + S(104) + static_cast<int>(i) * pitch;
    place(kCategoryIds[i] - 1, CRect(x0 + S(15), y, x1 - S(15), y + S(18)));
    place(kCategoryIds[i], CRect(x0 + S(15), y + S(19), x1 - S(15), y + S(51)));
  }
  // The sub-panels cover the last three categories.
  const int py = r.top + S(104) + 6 * pitch - S(4), px = x0 + S(5), px2 = x1 - S(5);
  const CRect sub(px, py, px2, r.bottom - S(14));
  for (int id : {kKeyPanel, kFirePanel}) place(id, sub);
  for (int id : {kKeyTitle, kFireTitle}) place(id, CRect(px + S(12), py + S(8), px2 - S(40), py + S(34)));
  for (int id : {kKeyClose, kFireClose}) place(id, CRect(px2 - S(34), py + S(8), px2 - S(10), py + S(32)));
  place(kKeyField, CRect(px + S(12), py + S(40), px2 - S(12), py + S(76)));
  // Four toggles share the inner width, less 12 at each side and three gaps of 6. At scale 1, px2
  // - px is 220, so each toggle is (220 - 24 - 18) / 4 = 44 wide.
  const int toggleWidth = (px2 - px - S(24) - 3 * S(6)) / 4;
  const int toggles[] = {kCtrl, kWin, kAlt, kShift};
  for (int i = 0; i < 4; ++i) {
    const int left = px + S(12) + i * (toggleWidth + S(6));
    place(toggles[i], CRect(left, py + S(86), left + toggleWidth, py + S(118)));
  }
  place(kKeyApply, CRect(px + S(12), py + S(130), px2 - S(12), py + S(166)));
  // The fire panel has interval at row 40 and count at row 80, with the ms label right of the
  // interval field.
  place(kIntervalLabel, CRect(px + S(12), py + S(40), px + S(120), py + S(72)));
  place(kInterval, CRect(px + S(120), py + S(40), px2 - S(44), py + S(72)));
  place(kMsLabel, CRect(px2 - S(40), py + S(40), px2 - S(8), py + S(72)));
  place(kCountLabel, CRect(px + S(12), py + S(80), px + S(120), py + S(112)));
  place(kCount, CRect(px + S(120), py + S(80), px2 - S(44), py + S(112)));
  // It has the same rect as kKeyApply; only one sub-panel is ever visible at a time.
  place(kFireApply, CRect(px + S(12), py + S(130), px2 - S(12), py + S(166)));
}

void ButtonPage::SetFrameWide(bool wide) {
  wide_ = wide;
  ApplyPanelVisibility();
  // The page is laid out again only after Layout has stored a non-empty rect.
  if (!rect_.IsRectEmpty()) Layout(rect_, scale_);
}

void ButtonPage::ShowSubPanel(int which) {
  // 0 closes any sub-panel; kKeyPanel or kFirePanel opens that panel.
  sub_panel_ = which;
  ApplyPanelVisibility();
}

void ButtonPage::ApplyPanelVisibility() {
  auto show = [this](std::initializer_list<int> ids, bool visible) {
    for (int id : ids)
      if (MControl* c = Control(id)) c->SetVisible(visible ? 1 : 0);
  };
  // The panel, its title, reset and the six selectors show whenever the frame is wide.
  show({kPanel, kPanelTitle, kReset, kMouseLabel, kMouse, kMediaLabel, kMedia, kMacroLabel, kMacro, kShortcutLabel,
        kShortcut, kDpiLabel, kDpi, kSpecialLabel, kSpecial},
       wide_);
  // The categories an open sub-panel covers are out of reach meanwhile.
  show({kCustomLabel, kCustom, kFireLabel, kFire, kDisableLabel, kDisable}, wide_ && sub_panel_ == 0);
  // Each sub-panel shows only when the frame is wide and it is the open one.
  show({kKeyPanel, kKeyClose, kKeyTitle, kKeyField, kCtrl, kWin, kAlt, kShift, kKeyApply},
       wide_ && sub_panel_ == kKeyPanel);
  show({kFirePanel, kFireTitle, kCountLabel, kCount, kIntervalLabel, kMsLabel, kInterval, kFireApply, kFireClose},
       wide_ && sub_panel_ == kFirePanel);
}

}  // namespace tavrick::ui
