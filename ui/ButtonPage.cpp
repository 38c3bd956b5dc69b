#include "ui/ButtonPage.h"

#include <algorithm>
#include <cmath>

#include "base/Number.h"
#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "device/MouseSession.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "store/KeyFunction.h"
#include "store/MacroNames.h"
#include "store/SettingsDatabase.h"
#include "ui/MainLayout.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/SaveWaitDlg.h"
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

namespace {

// A selector of the function panel. Opening its list checks nothing: the checked category is
// always the one the store holds, set by the page after a choice was stored, so a list closed
// without a choice (Esc, a click elsewhere, an empty list) leaves the stored category shown.
class FunctionSelector : public MComboBox2 {
 public:
  using MComboBox2::MComboBox2;

 protected:
  void OnReleaseInside() override { ShowDropList(); }
};

constexpr Color kTitleColor(0xFFFFFFFF);
constexpr Color kLabelColor(0xFFB8D3EF);

// Selector items: interface text (0: the literal) → item data.
struct SelectorItem {
  int text;
  const char* literal;
  long data;
};
struct Selector {
  int id;
  int type;
  std::vector<SelectorItem> items;
};

const std::vector<Selector>& Selectors() {
  static const std::vector<Selector> selectors = {
      {ButtonPage::kMouse, kFuncMouse, {{106, "", 1}, {107, "", 3}, {108, "", 2}, {109, "", 5}, {110, "", 6}, {180, "", 4}}},
      {ButtonPage::kMedia,
       kFuncMultimedia,
       {{117, "", 6}, {118, "", 7}, {119, "", 8}, {120, "", 1}, {121, "", 2}, {122, "", 4}, {123, "", 5}, {124, "", 3}}},
      {ButtonPage::kMacro, kFuncMacro, {}},
      {ButtonPage::kShortcut,
       kFuncShortcut,
       {{127, "", 1}, {128, "", 2}, {129, "", 3}, {130, "", 4}, {131, "", 5}, {132, "", 6}, {133, "", 7}, {134, "", 8},
        {31, "", 9}, {36, "", 11}, {32, "", 10}}},
      {ButtonPage::kDpi, kFuncDpi, {{142, "", 3}, {0, "DPI +", 1}, {0, "DPI -", 2}}},
      {ButtonPage::kSpecial, kFuncSpecial, {{151, "", 1}, {181, "", 2}}},
  };
  return selectors;
}

const Selector* SelectorOf(int id) {
  for (const Selector& s : Selectors())
    if (s.id == id) return &s;
  return nullptr;
}

// The category control that shows a function type.
int CategoryOf(int type) {
  switch (type) {
    case kFuncMouse: return ButtonPage::kMouse;
    case kFuncKeyboard: return ButtonPage::kCustom;
    case kFuncMultimedia: return ButtonPage::kMedia;
    case kFuncMacro: return ButtonPage::kMacro;
    case kFuncDpi: return ButtonPage::kDpi;
    case kFuncSpecial: return ButtonPage::kSpecial;
    case kFuncFire: return ButtonPage::kFire;
    case kFuncShortcut: return ButtonPage::kShortcut;
    case kFuncDisabled: return ButtonPage::kDisable;
    default: return 0;
  }
}

constexpr int kCategoryIds[] = {ButtonPage::kMouse,    ButtonPage::kMedia, ButtonPage::kMacro,
                                ButtonPage::kShortcut, ButtonPage::kDpi,   ButtonPage::kSpecial,
                                ButtonPage::kCustom,   ButtonPage::kFire,  ButtonPage::kDisable};

// Modifier keys are chosen with the toggles, never captured: the generic and the sided
// Shift, Ctrl and Alt, and both Win keys.
bool IsModifierKey(int vk) { return (vk >= 16 && vk <= 18) || vk == 91 || vk == 92 || (vk >= 160 && vk <= 165); }

}  // namespace

ButtonPage::ButtonPage() = default;
ButtonPage::~ButtonPage() {
  if (capture_mode_ == kCaptureMode && context_.dialog) Native::RegisterRawKeyboard(Owner(), false);
}

SettingsDatabase& ButtonPage::Db() const {
  // The session's database is the window's, opened for the current model.
  return context_.session ? context_.session->Database() : SettingsDatabase::Instance();
}

std::string ButtonPage::Text(int number) const { return context_.text ? context_.text(number) : std::string(); }

int ButtonPage::Profile() const { return context_.session ? context_.session->CurrentProfile() : 0; }

int ButtonPage::Model() const { return context_.session ? context_.session->DeviceType() : 0; }

HWND ButtonPage::Owner() const { return context_.dialog ? context_.dialog->GetSafeHwnd() : nullptr; }

MControl* ButtonPage::Control(int id) const {
  for (MControl* container : context_.containers)
    if (container)
      if (MControl* c = container->GetControl(static_cast<unsigned>(id))) return c;
  return nullptr;
}

template <class T>
T* ButtonPage::As(int id) const {
  return dynamic_cast<T*>(Control(id));
}

int ButtonPage::SelectedKey() const {
  return selected_ >= 0 && selected_ < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(selected_)].key_value
                                                                         : -1;
}

bool ButtonPage::PanelShown() const {
  const MControl* panel = Control(kPanel);
  return panel && panel->IsVisible();
}

// ---- building --------------------------------------------------------------------------

void ButtonPage::Build(PageContext& context) {
  context_ = context;
  if (context_.containers.size() < 2 || !context_.containers[0] || !context_.containers[1]) {
    base::Trace(base::TraceLevel::Error, "the button page needs containers 50 and 51");
    return;
  }
  auto* list = dynamic_cast<MPanel*>(context_.containers[0]);
  // The function panel lives in the list's container too: the tab strip shows and hides
  // container 50 with the tab, so the panel can never stay over another page. Container 51
  // stays empty and hidden.
  auto* panel = list;
  if (!list) return;
  context_.containers[1]->SetVisible(0);
  const CRect r = list->GetRect();
  const std::string font = Manager::GetFontName();

  auto picture = [&](MPanel* in, int id, const char* image, int mode, int corner) {
    auto* p = dynamic_cast<MPicture*>(in->CreateControl("MPicture", static_cast<unsigned>(id), r));
    if (p) {
      p->SetRresponse(0);  // backgrounds: the panel laid over the widened frame takes the input
      p->SetImage(image, 1);
      p->SetShowMode(mode, corner);
    }
  };
  auto text = [&](MPanel* in, int id, int size, Color color, unsigned align) {
    auto* t = dynamic_cast<MText*>(in->CreateControl("MText", static_cast<unsigned>(id), r));
    if (t) {
      t->SetRresponse(0);
      t->SetFont(font.c_str(), size, 0);
      t->SetTextColor(color);
      t->SetAlignment(align, DT_VCENTER);
    }
  };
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
    text(panel, s.id - 1, 13, kLabelColor, DT_LEFT);
    auto* combo = new FunctionSelector(panel, static_cast<unsigned>(s.id), r, "", 1, 1);
    if (panel->GetManager()) {
      combo->SetManager(panel->GetManager());
      combo->InitControl(panel->GetManager());
    }
    panel->AddControl(combo);
    combo->SetImage("img_combobox.png", 4);
    combo->SetFont(font.c_str(), 14, 0);
    combo->SetGroupName("MouseFunction");
  }
  for (int id : {kCustom, kFire, kDisable}) {
    text(panel, id - 1, 13, kLabelColor, DT_LEFT);
    if (auto* b = dynamic_cast<MButton2*>(button(panel, "MButton2", id, "img_button2.png", 4)))
      b->SetGroupName("MouseFunction");
  }
  // The custom-key panel.
  picture(panel, kKeyPanel, "img_area_content.png", SHOW_MODE_FRAME, 16);
  button(panel, "CImageButton", kKeyClose, "btn_close.png", 4);
  text(panel, kKeyTitle, 15, kTitleColor, DT_LEFT);
  if (auto* field = dynamic_cast<MEdit*>(button(panel, "MEdit", kKeyField, "img_edit.png", 4))) field->SetReadOnly(1);
  for (int id : {kCtrl, kWin, kAlt, kShift}) button(panel, "MButton3", id, "img_button2.png", 4);
  button(panel, "MButton", kKeyApply, "img_button.png", 4);
  // The repeated-click panel.
  picture(panel, kFirePanel, "img_area_content.png", SHOW_MODE_FRAME, 16);
  text(panel, kFireTitle, 15, kTitleColor, DT_LEFT);
  text(panel, kCountLabel, 13, kLabelColor, DT_LEFT);
  for (int id : {kCount, kInterval})
    if (auto* field = dynamic_cast<MEdit*>(button(panel, "MEdit", id, "img_edit.png", 4))) {
      field->SetNumberOnly(1);
      field->SetLimitText(5);
    }
  text(panel, kIntervalLabel, 13, kLabelColor, DT_LEFT);
  text(panel, kMsLabel, 13, kLabelColor, DT_LEFT);
  button(panel, "MButton", kFireApply, "img_button.png", 4);
  button(panel, "CImageButton", kFireClose, "btn_close.png", 4);

  FillSelectors();
  SetTexts();
  ShowSubPanel(0);
  SetFrameWide(false);
}

void ButtonPage::FillSelectors() {
  for (const Selector& s : Selectors()) {
    if (s.type == kFuncMacro) continue;
    auto* combo = As<MComboBox2>(s.id);
    if (!combo) continue;
    const int keep = combo->GetCurSel();
    combo->DelAllItems();
    for (const SelectorItem& item : s.items) combo->AddItem(item.text ? Text(item.text) : item.literal, item.data);
    combo->SetCurSel(keep);
  }
  FillMacros();
}

void ButtonPage::FillMacros() {
  auto* combo = As<MComboBox2>(kMacro);
  if (!combo) return;
  combo->DelAllItems();
  std::vector<MacroInfo> macros;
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
  if (list && buttons_.empty() && list->GetItemCount() == 0) {
    // Until a mouse is applied: numbered placeholders.
    for (int i = 0; i < 6; ++i) list->AddItem(Text(103) + " " + std::to_string(i + 1), "", -1);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (list) list->SetItemText(static_cast<int>(i), Text(buttons_[i].name_text));
  }
  (void)callouts;
  if (auto* title = As<MText>(kPanelTitle))
    title->SetTitle(selected_ >= 0 ? Text(buttons_[static_cast<size_t>(selected_)].name_text) : Text(103));
}

void ButtonPage::Layout(const CRect& r, double scale) {
  rect_ = r;
  scale_ = scale > 0 ? scale : 1.0;
  auto S = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
  auto place = [this](int id, CRect rc) {
    if (MControl* c = Control(id)) c->SetRect(rc);
  };
  const int width = wide_ ? S(500) : S(260);
  place(kFrame, CRect(r.left, r.top, r.left + width, r.bottom));
  place(kCaptionStrip, CRect(r.left, r.top, r.left + width, r.top + S(50)));
  place(kTitle, CRect(r.left + S(20), r.top, r.left + width - S(20), r.top + S(50)));
  place(kListArea, CRect(r.left + S(10), r.top + S(60), r.left + S(250), r.bottom - S(10)));
  place(kListTitle, CRect(r.left + S(25), r.top + S(64), r.left + S(240), r.top + S(94)));
  if (auto* list = As<MouseKeyCtrl>(kList)) {
    list->SetScaleValue(scale_);
    const int height = std::max(list->RowsHeight(list->GetItemCount()), 1);
    list->SetRect(CRect(r.left + S(16), r.top + S(100), r.left + S(244), r.top + S(100) + height));
  }
  place(kRestoreAll, CRect(r.left + S(30), r.bottom - S(60), r.left + S(230), r.bottom - S(24)));

  // The callouts share the picture's origin; their labels reach to the right of it.
  CSize pictureSize;
  if (!picture_.empty() && context_.dialog)
    if (const ImgResInfo* info = context_.dialog->GetPaintManager().AddImgResInfo(picture_, 1))
      pictureSize = CSize(info->width, info->height);
  const CRect pic = MousePictureRect(r, pictureSize);
  place(kPicture, CRect(pic.left, pic.top, r.right, std::max(pic.bottom + 40, pic.top + 1)));

  const int x0 = r.left + S(260), x1 = r.left + S(490);
  place(kPanel, CRect(x0, r.top + S(60), x1, r.bottom - S(10)));
  place(kPanelTitle, CRect(x0 + S(15), r.top + S(64), x1 - S(50), r.top + S(96)));
  place(kReset, CRect(x1 - S(44), r.top + S(66), x1 - S(12), r.top + S(98)));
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
  const int toggleWidth = (px2 - px - S(24) - 3 * S(6)) / 4;
  const int toggles[] = {kCtrl, kWin, kAlt, kShift};
  for (int i = 0; i < 4; ++i) {
    const int left = px + S(12) + i * (toggleWidth + S(6));
    place(toggles[i], CRect(left, py + S(86), left + toggleWidth, py + S(118)));
  }
  place(kKeyApply, CRect(px + S(12), py + S(130), px2 - S(12), py + S(166)));
  place(kIntervalLabel, CRect(px + S(12), py + S(40), px + S(120), py + S(72)));
  place(kInterval, CRect(px + S(120), py + S(40), px2 - S(44), py + S(72)));
  place(kMsLabel, CRect(px2 - S(40), py + S(40), px2 - S(8), py + S(72)));
  place(kCountLabel, CRect(px + S(12), py + S(80), px + S(120), py + S(112)));
  place(kCount, CRect(px + S(120), py + S(80), px2 - S(44), py + S(112)));
  place(kFireApply, CRect(px + S(12), py + S(130), px2 - S(12), py + S(166)));
}

void ButtonPage::SetFrameWide(bool wide) {
  wide_ = wide;
  ApplyPanelVisibility();
  if (!rect_.IsRectEmpty()) Layout(rect_, scale_);
}

void ButtonPage::ShowSubPanel(int which) {
  sub_panel_ = which;
  ApplyPanelVisibility();
}

void ButtonPage::ApplyPanelVisibility() {
  auto show = [this](std::initializer_list<int> ids, bool visible) {
    for (int id : ids)
      if (MControl* c = Control(id)) c->SetVisible(visible ? 1 : 0);
  };
  show({kPanel, kPanelTitle, kReset, kMouseLabel, kMouse, kMediaLabel, kMedia, kMacroLabel, kMacro, kShortcutLabel,
        kShortcut, kDpiLabel, kDpi, kSpecialLabel, kSpecial},
       wide_);
  // The categories an open sub-panel covers are out of reach meanwhile.
  show({kCustomLabel, kCustom, kFireLabel, kFire, kDisableLabel, kDisable}, wide_ && sub_panel_ == 0);
  show({kKeyPanel, kKeyClose, kKeyTitle, kKeyField, kCtrl, kWin, kAlt, kShift, kKeyApply},
       wide_ && sub_panel_ == kKeyPanel);
  show({kFirePanel, kFireTitle, kCountLabel, kCount, kIntervalLabel, kMsLabel, kInterval, kFireApply, kFireClose},
       wide_ && sub_panel_ == kFirePanel);
}

// ---- what is shown ---------------------------------------------------------------------

std::string ButtonPage::ShownFunction(const ButtonEntry& button) const {
  const TextLookup text = [this](int n) { return Text(n); };
  KeyAssignment row;
  if (Db().IsOpenForDevice() && Db().GetKeyAssignment(Profile(), button.key_value, row).ok())
    return AssignmentDisplayName(row, text, GetCurrentLanguageId());
  KeyAssignment fallback;
  fallback.macro_desc = std::to_string(button.func_desc);
  return DefaultAssignmentDisplayName(fallback, text);
}

void ButtonPage::ShowFunctions() {
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const std::string shown = ShownFunction(buttons_[i]);
    if (list) list->SetItemKeyDesc(static_cast<int>(i), shown);
    if (callouts) callouts->SetItemText(static_cast<int>(i), shown);
  }
}

void ButtonPage::CheckCategory(int id) {
  for (int c : kCategoryIds) {
    if (auto* combo = As<MComboBox2>(c)) combo->SetCheck(c == id ? 1 : 0);
    if (auto* b = As<MButton2>(c)) b->SetCheck(c == id ? 1 : 0);
  }
}

void ButtonPage::ShowAssignment() {
  ShowSubPanel(0);
  // Unchecked selectors show their usual first choice; the checked one its stored item.
  const std::pair<int, int> presets[] = {{kMouse, 0}, {kMedia, 3}, {kMacro, 0}, {kShortcut, 2}, {kDpi, -1}, {kSpecial, -1}};
  for (auto [id, item] : presets)
    if (auto* combo = As<MComboBox2>(id)) combo->SetCurSel(item < combo->GetItemCount() ? item : -1);
  if (selected_ < 0 || selected_ >= static_cast<int>(buttons_.size())) {
    CheckCategory(0);
    return;
  }
  const ButtonEntry& button = buttons_[static_cast<size_t>(selected_)];
  KeyAssignment row;
  int type = button.func_type, value = button.func_value, value2 = 0;
  if (Db().IsOpenForDevice() && Db().GetKeyAssignment(Profile(), button.key_value, row).ok()) {
    type = row.macro_type;
    value = row.macro_value;
    value2 = row.macro_value2;
  }
  const int category = CategoryOf(type);
  CheckCategory(category);
  if (auto* combo = As<MComboBox2>(category)) {
    // A value no item has (a macro that is gone) shows no item.
    if (!combo->SelectData(value)) combo->SetCurSel(-1);
  }
  if (category == kFire) {
    ShowSubPanel(kFirePanel);
    if (auto* f = As<MEdit>(kInterval)) f->SetEditText(std::to_string(value));
    if (auto* f = As<MEdit>(kCount)) f->SetEditText(std::to_string(value2));
  }
}

void ButtonPage::ChooseButton(int index) {
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  if (index < 0 || index >= static_cast<int>(buttons_.size())) {
    selected_ = -1;
    if (list) list->SetSelectItem(-1);
    if (callouts) callouts->SetSelectItem(-1);
    SetFrameWide(false);
    return;
  }
  selected_ = index;
  if (list) list->SetSelectItem(index);
  if (callouts) callouts->SetSelectItem(index);
  if (auto* title = As<MText>(kPanelTitle)) title->SetTitle(Text(buttons_[static_cast<size_t>(index)].name_text));
  ShowAssignment();
  SetFrameWide(true);
}

// ---- the main window's operations --------------------------------------------------------

void ButtonPage::ApplyDescription(const MainWindowDescription& description) {
  if (description.custom) show_savetips_ = description.custom->show_savetips;
  if (description.mouse_image) picture_ = description.mouse_image->empty() ? "" : "device/" + *description.mouse_image;
  StopCapture();
  // Another model's buttons never stay: no mouse_key means no buttons.
  buttons_ = description.buttons ? *description.buttons : std::vector<ButtonEntry>();
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  if (list) list->DeleteAllItems();
  if (callouts) callouts->DeleteAllItems();
  for (const ButtonEntry& b : buttons_) {
    const std::string name = Text(b.name_text), function = Text(b.func_desc);
    if (callouts)
      callouts->AddItem(function, b.key_value, b.direction, CPoint(b.line.x1, b.line.y), CPoint(b.line.x2, b.line.y),
                        b.dashed ? 1 : 0);
    if (list) list->AddItem(name, function, b.key_value);
  }
  selected_ = buttons_.empty() ? -1 : 0;
  if (list) list->SetSelectItem(selected_);
  if (callouts) callouts->SetSelectItem(selected_);
  ShowAssignment();
  if (!rect_.IsRectEmpty()) Layout(rect_, scale_);
}

void ButtonPage::Refresh() {
  FillMacros();
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  selected_ = buttons_.empty() ? -1 : 0;
  if (list) list->SetSelectItem(selected_);
  if (callouts) callouts->SetSelectItem(selected_);
  if (auto* title = As<MText>(kPanelTitle))
    title->SetTitle(selected_ >= 0 ? Text(buttons_[0].name_text) : Text(103));
  ShowFunctions();
  ShowAssignment();
}

void ButtonPage::ApplyTexts() {
  FillSelectors();
  SetTexts();
  ShowFunctions();
  ShowAssignment();
}

void ButtonPage::Dismiss() {
  // The pop-up dismissal leaves key capture alone; the combo lists close by themselves.
}

void ButtonPage::OnMacroAdded(int) {
  FillMacros();
  ShowFunctions();
  ShowAssignment();
}
void ButtonPage::OnMacroRemoved(int macro_id) { OnMacroAdded(macro_id); }
void ButtonPage::OnMacroRenamed(int macro_id) { OnMacroAdded(macro_id); }

// ---- assignments -----------------------------------------------------------------------

bool ButtonPage::RefuseLeftButton() {
  if (SelectedKey() != 0) return false;
  ShowMessageBox(Owner(), Text(175), Text(177), kMessageBoxOneButton);
  ShowAssignment();
  return true;
}

void ButtonPage::Assign(int type, int value, int value2, const std::string& description) {
  const int key = SelectedKey();
  if (key < 0 || (value == 0 && value2 == 0)) {
    ShowAssignment();
    return;
  }
  KeyAssignment row;
  row.profile = Profile();
  row.fn_layer = 0;
  row.key_code = key;
  row.macro_type = type;
  row.macro_value = value;
  row.macro_value2 = value2;
  row.macro_desc = description;
  // The macro goes to the mouse with the next button map.
  if (type == kFuncMacro && context_.session) context_.session->MarkMacroPending(key);
  if (Db().SaveKeyAssignment(row) == 0)
    base::Trace(base::TraceLevel::Error, "button %d: the assignment (%d, %d) was not stored", key, type, value);
  AfterStore();
}

void ButtonPage::AfterStore() {
  // The send reads the store, not the widgets: it goes first, and the mouse has the map
  // while the page shows it.
  if (context_.queue_command) context_.queue_command(command::kSendButtons);
  ShowFunctions();
  ShowAssignment();
  // The window's wait dialog decides by the model's description itself.
  if (context_.show_save_wait) {
    context_.show_save_wait();
    return;
  }
  if (!show_savetips_) return;
  if (!save_wait_) save_wait_ = std::make_unique<SaveWaitDlg>();
  save_wait_->Show(Owner());
}

bool ButtonPage::StillHolds(const Question& q) const {
  return q.model == Model() && q.profile == Profile() && IndexOfKey(q.key) >= 0;
}

int ButtonPage::IndexOfKey(int key) const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].key_value == key) return static_cast<int>(i);
  return -1;
}

void ButtonPage::ResetButton() {
  const int key = SelectedKey();
  if (key < 0) return;
  const Question q{Model(), Profile(), key};
  if (ShowMessageBox(Owner(), Text(170), Text(171), kMessageBoxTwoButtons) != 1) return;
  if (!StillHolds(q)) return;
  KeyAssignment row;
  row.profile = q.profile;
  row.key_code = q.key;
  row.macro_type = kFuncMouse;  // both values 0: only the delete
  (void)Db().SaveKeyAssignment(row);
  AfterStore();
}

void ButtonPage::RestoreAll() {
  if (buttons_.empty()) return;
  const Question q{Model(), Profile(), buttons_.front().key_value};
  if (ShowMessageBox(Owner(), Text(170), Text(171), kMessageBoxTwoButtons) != 1) return;
  if (q.model != Model() || q.profile != Profile()) return;
  if (!Db().DeleteProfileKeys(q.profile).ok())
    base::Trace(base::TraceLevel::Error, "profile %d: the button assignments were not deleted", q.profile);
  selected_ = 0;
  if (auto* list = As<MouseKeyCtrl>(kList)) list->SetSelectItem(0);
  if (auto* callouts = As<MouseCtrl>(kPicture)) callouts->SetSelectItem(0);
  if (auto* title = As<MText>(kPanelTitle)) title->SetTitle(Text(buttons_[0].name_text));
  AfterStore();
}

void ButtonPage::LimitField(int id, int low, int high) {
  auto* field = As<MEdit>(id);
  if (!field) return;
  const int value = std::clamp<int>(base::ParseDecimal(field->GetEditText()), low, high);
  field->SetEditText(std::to_string(value));
}

int ButtonPage::ModifierMask() const {
  int mask = 0;
  const std::pair<int, int> toggles[] = {{kCtrl, kModCtrl}, {kShift, kModShift}, {kAlt, kModAlt}, {kWin, kModWin}};
  for (auto [id, bit] : toggles)
    if (auto* b = As<MButton3>(id); b && b->GetCheck()) mask |= bit;
  return mask;
}

// ---- key capture -----------------------------------------------------------------------

void ButtonPage::StartCapture() {
  captured_key_ = 0;
  captured_name_.clear();
  capture_done_ = false;
  if (auto* field = As<MEdit>(kKeyField)) field->SetEditText("");
  recorder_ = std::make_unique<KeyRecorder>(key_state_);
  capture_mode_ = kCaptureMode;
  Native::RegisterRawKeyboard(Owner(), true);
}

void ButtonPage::StopCapture() {
  if (capture_mode_ != kCaptureMode) return;
  capture_mode_ = 0;
  Native::RegisterRawKeyboard(Owner(), false);
  recorder_.reset();
}

void ButtonPage::OnRawKeyboard(LPARAM lParam) {
  if (capture_mode_ != kCaptureMode || !recorder_ || capture_done_) return;
  const Native::RawKeyboard raw = Native::UnpackRawKeyboard(lParam);
  RawInput input;
  input.type = RawInputType::kKeyboard;
  input.keyboard.make_code = raw.make_code;
  input.keyboard.flags = raw.flags;
  input.keyboard.virtual_key = raw.virtual_key;
  input.keyboard.message = raw.message;
  KeyEvent event;
  recorder_->Decode(input, event);
  if (event.kind != kKeyEventKeyboard || event.direction != 0 || event.name.empty() || IsModifierKey(event.code))
    return;
  captured_key_ = event.code;
  captured_name_ = event.name;
  capture_done_ = true;
  if (auto* field = As<MEdit>(kKeyField)) field->SetEditText(captured_name_);
  // One key per opening: once the key message that follows has passed (Tab, Enter or Esc
  // included), the field closes and Apply takes the focus.
  const HWND owner = Owner();
  Native::PostTask(
      [this] {
        if (auto* field = As<MEdit>(kKeyField)) {
          field->HideEdit();
          field->SetEditText(captured_name_);
        }
        StopCapture();
        if (MControl* apply = Control(kKeyApply); apply && context_.dialog)
          MControl::MoveFocus(&context_.dialog->GetPaintManager(), apply);
      },
      owner);
}

// ---- notifications ---------------------------------------------------------------------

bool ButtonPage::OnControl(int id, int code, WPARAM wParam, LPARAM) {
  const int index = static_cast<int>(static_cast<long>(wParam));
  switch (id) {
    case kList:
    case kPicture:
      if (code == NOTIFY_CLICK) ChooseButton(index);
      return true;
    case kRestoreAll:
      if (code == NOTIFY_CLICK) RestoreAll();
      return true;
    case kReset:
      if (code == NOTIFY_CLICK) ResetButton();
      return true;
    case kMouse:
    case kMedia:
    case kMacro:
    case kShortcut:
    case kDpi:
    case kSpecial: {
      if (code != NOTIFY_CLICK) return true;
      if (RefuseLeftButton()) return true;
      auto* combo = As<MComboBox2>(id);
      const Selector* selector = SelectorOf(id);
      if (!combo || !selector || index < 0 || index >= combo->GetItemCount()) {
        ShowAssignment();
        return true;
      }
      Assign(selector->type, static_cast<int>(combo->GetItemData(index)), 0,
             selector->type == kFuncMacro ? [&] {
               MacroInfo info;
               return Db().GetMacro(static_cast<int>(combo->GetItemData(index)), info).ok() ? info.name
                                                                                           : combo->GetItemText(index);
             }()
                                          : combo->GetItemText(index));
      return true;
    }
    case kDisable:
      if (code != NOTIFY_CLICK) return true;
      if (!RefuseLeftButton()) Assign(kFuncDisabled, 1, 0, Text(139));
      return true;
    case kCustom:
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      captured_key_ = 0;
      captured_name_.clear();
      if (auto* field = As<MEdit>(kKeyField)) field->SetEditText("");
      for (int t : {kCtrl, kWin, kAlt, kShift})
        if (auto* b = As<MButton3>(t)) b->SetCheck(0);
      CheckCategory(kCustom);
      ShowSubPanel(kKeyPanel);
      return true;
    case kFire:
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      captured_key_ = 0;
      captured_name_.clear();
      CheckCategory(kFire);
      ShowSubPanel(kFirePanel);
      return true;
    case kKeyClose:
    case kFireClose:
      if (code == NOTIFY_CLICK) ShowAssignment();
      return true;
    case kKeyField:
      if (code == NOTIFY_EDITOPEN) StartCapture();
      if (code == NOTIFY_EDITCLOSE) {
        StopCapture();
        if (auto* field = As<MEdit>(kKeyField)) field->SetEditText(captured_name_);
      }
      return true;
    case kCtrl:
    case kWin:
    case kAlt:
    case kShift:
      return true;
    case kKeyApply: {
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      const int usage = captured_key_ ? KeyUsageFromVirtualKey(captured_key_) : 0;
      const int mask = ModifierMask();
      if (usage <= 0 && mask <= 0) return true;
      Assign(kFuncKeyboard, usage, mask, KeyboardAssignmentDescription(mask, usage > 0 ? captured_name_ : ""));
      return true;
    }
    case kCount:
      if (code == NOTIFY_EDITCLOSE) LimitField(kCount, 0, 255);
      return true;
    case kInterval:
      if (code == NOTIFY_EDITCLOSE) LimitField(kInterval, 5, 255);
      return true;
    case kFireApply: {
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      LimitField(kInterval, 5, 255);
      LimitField(kCount, 0, 255);
      auto* interval = As<MEdit>(kInterval);
      auto* count = As<MEdit>(kCount);
      if (!interval || !count) return true;
      Assign(kFuncFire, base::ParseDecimal(interval->GetEditText()), base::ParseDecimal(count->GetEditText()), Text(182));
      return true;
    }
    default:
      return false;  // backgrounds and labels: nothing to do
  }
}

TAVRICK_REGISTER_PAGE("keys", 62, 108, ButtonPage);

}  // namespace tavrick::ui
