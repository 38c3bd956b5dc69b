// The macro page's controls: making them, their texts and their places.
#include "ui/MacroPage.h"
#include "store/SettingsDatabase.h"
#include "ui/MacroPageParts.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/CRecordList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MText.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;
using namespace macro_page;

namespace {

constexpr Color kTitleColor(0xFFE6F0EE), kLabelColor(0xFFC8D0D5), kQuietColor(0xFF969696);
constexpr Color kAccent(0xFF49FFE6), kDimText(0xFF5A6A68);
constexpr long kFieldBack = 55 | (88 << 8) | (83 << 16);  // RGB(55, 88, 83)

// Texts of the controls that carry one.
struct TextOf {
  int id, text;
};
constexpr TextOf kTexts[] = {
    {MacroPage::kTitle, 350},       {MacroPage::kListTitle, 352},    {MacroPage::kNew, 353},
    {MacroPage::kDelete, 30},       {MacroPage::kEventTitle, 355},   {MacroPage::kColumnNumber, 388},
    {MacroPage::kColumnEvent, 389}, {MacroPage::kColumnValue, 390},  {MacroPage::kInsert, 39},
    {MacroPage::kDeleteEvent, 357}, {MacroPage::kDeleteAll, 404},    {MacroPage::kDelayTitle, 360},
    {MacroPage::kDelayNone, 361},   {MacroPage::kDelayRecorded, 362}, {MacroPage::kDelayFixed, 363},
    {MacroPage::kLoopTitle, 364},   {MacroPage::kLoopHeld, 365},     {MacroPage::kLoopToggle, 366},
    {MacroPage::kLoopCount, 367},   {MacroPage::kPanelTitle, 391},   {MacroPage::kValueLabel, 392},
};

}  // namespace

// Build keeps a copy of the context, then gives each id from kFrame to kDown its own slot. Only
// the first container is used, and only if it is an MPanel. Without one the page returns with
// every slot null, so every later Control or As lookup finds nothing.
void MacroPage::Build(PageContext& context) {
  context_ = context;
  // One slot per id, 191 - 150 + 1 = 42 slots. A control sits at index id - kFrame, so kMacroList
  // (156) is at slot 6.
  controls_.assign(kDown - kFrame + 1, nullptr);
  auto* panel = context.containers.empty() ? nullptr : dynamic_cast<MPanel*>(context.containers.front());
  if (!panel) return;
  // The control goes into its slot before any helper below casts it, so a control whose cast fails
  // still keeps its place. A null from CreateControl stays null in its slot.
  auto make = [&](const char* cls, int id) {
    MControl* c = panel->CreateControl(cls, static_cast<unsigned>(id), CRect(), "");
    controls_[static_cast<size_t>(id - kFrame)] = c;
    return c;
  };
  auto picture = [&](int id, const char* image) {
    if (auto* p = dynamic_cast<MPicture*>(make("MPicture", id))) {
      p->SetImage(image, 1);
      p->SetShowMode(SHOW_MODE_FRAME, 16);
    }
  };
  auto text = [&](int id, int size, Color color, unsigned align = DT_LEFT) {
    if (auto* t = dynamic_cast<MText*>(make("MText", id))) {
      t->SetFont(Manager::GetFontName().c_str(), size, 0);
      t->SetTextColor(color);
      t->SetAlignment(align, DT_VCENTER);
    }
  };
  auto button = [&](int id, const char* image = "img_button.png") {
    if (auto* b = dynamic_cast<MButton*>(make("MButton", id))) {
      b->SetImage(image, 4);
      b->SetFont(Manager::GetFontName().c_str(), 14, 0);
      b->SetTextColor(kTitleColor);
    }
  };
  auto radio = [&](int id, const char* group) {
    if (auto* r = dynamic_cast<CRadioButton*>(make("CRadioButton", id))) {
      r->SetImage("btn_radiobox.png", 8);
      r->SetGroupName(group);
      r->SetFont(Manager::GetFontName().c_str(), 14, 0);
      r->SetTextColor(kLabelColor);
    }
  };
  auto field = [&](int id, int limit) {
    if (auto* e = dynamic_cast<MEdit*>(make("MEdit", id))) {
      e->SetImage("img_edit.png", 4);
      e->SetAlignment(DT_CENTER, DT_VCENTER);
      e->SetLimitText(limit);
      e->SetEditBKColor(kFieldBack);
    }
  };

  picture(kFrame, "img_area_bkg.png");
  picture(kCaptionStrip, "img_area_caption.png");
  text(kTitle, 18, kTitleColor);
  picture(kListArea, "img_area_content.png");
  text(kListTitle, 15, kLabelColor);
  picture(kListFrame, "img_area2.png");
  // The macro list gets an edit image and EnableShowEdit. These set up its edit button, whose
  // messages OnControl handles.
  if (auto* list = dynamic_cast<MacroList*>(make("MacroList", kMacroList))) {
    list->SetImage("img_list_bkg.png", 2);
    list->SetEditImage("btn_more.png", 4);
    list->EnableShowEdit(1);
    list->SetItemHeight(36);
  }
  button(kNew);
  button(kDelete);
  picture(kEventArea, "img_area_content.png");
  text(kEventTitle, 15, kLabelColor);
  picture(kEventFrame, "img_area2.png");
  picture(kColumnStrip, "img_eventcaption.png");
  text(kColumnNumber, 13, kQuietColor, DT_CENTER);
  text(kColumnEvent, 13, kQuietColor);
  text(kColumnValue, 13, kQuietColor);
  if (auto* events = dynamic_cast<CRecordList*>(make("CRecordList", kEvents))) {
    events->SetImage("icon/icon_list.png", 8);
    events->SetItemImage("img_list_bkg.png", 2);
    events->SetMoreImage("btn_more.png", 4);
    events->SetItemHeight(32);
  }
  button(kInsert);
  button(kDeleteEvent);
  button(kDeleteAll);
  picture(kOptionsArea, "img_area_content.png");
  // The record button is made directly, not by the button helper. It carries an icon and four text
  // colours.
  if (auto* record = dynamic_cast<CIconButton*>(make("CIconButton", kRecord))) {
    record->SetImage("img_button.png", 4);
    record->SetIconImage("icon/icon_rec.png", 4);
    record->SetFont(Manager::GetFontName().c_str(), 15, 0);
    record->SetTextButtonColor(kTitleColor, kAccent, kAccent, kDimText);
  }
  text(kDelayTitle, 15, kLabelColor);
  radio(kDelayNone, kDelayGroup);
  radio(kDelayRecorded, kDelayGroup);
  radio(kDelayFixed, kDelayGroup);
  // kDelayFrame gets no settings of its own. Layout gives it exactly the delay field's rect.
  make("CArea", kDelayFrame);
  // The delay field takes at most 5 characters, the loop count field at most 3.
  field(kDelayField, 5);
  text(kMsLabel, 14, kLabelColor);
  text(kLoopTitle, 15, kLabelColor);
  radio(kLoopHeld, kLoopGroup);
  radio(kLoopToggle, kLoopGroup);
  radio(kLoopCount, kLoopGroup);
  field(kCountField, 3);
  for (int id : {kDelayField, kCountField})
    if (auto* e = As<MEdit>(id)) e->SetNumberOnly(1);
  if (auto* e = As<MEdit>(kDelayField)) {
    e->SetEditText("10");
    e->SetEnabled(0);
  }
  if (auto* e = As<MEdit>(kCountField)) e->SetEditText("1");
  // These checks are only the starting state before any macro's settings are shown.
  if (auto* r = As<CRadioButton>(kDelayRecorded)) r->SetCheck(1);
  if (auto* r = As<CRadioButton>(kLoopCount)) r->SetCheck(1);

  picture(kPanel, "img_area_content.png");
  text(kPanelTitle, 15, kLabelColor);
  if (auto* kind = dynamic_cast<MComboBox*>(make("MComboBox", kKind))) kind->SetImage("img_combobox.png", 4);
  text(kValueLabel, 14, kLabelColor);
  if (auto* choice = dynamic_cast<MComboBox*>(make("MComboBox", kButtonChoice)))
    choice->SetImage("img_combobox.png", 4);
  field(kValueField, 10);
  if (auto* e = As<MEdit>(kValueField)) e->SetEditBKColor(-1);
  button(kUp, "img_recorditem_up.png");
  button(kDown, "img_recorditem_down.png");

  // ApplyTexts runs while panel_row_ is still -1, so it does not open the panel. HidePanel then
  // hides the panel controls that were just made visible-by-default and resets the panel state.
  ApplyTexts();
  HidePanel();
  EnableEventButtons();
}

// ApplyTexts can be called again on a language change. It retitles every control in kTexts,
// rebuilds the button choices, refills an open panel and renames list rows whose names are
// generated.
void MacroPage::ApplyTexts() {
  for (const TextOf& t : kTexts)
    if (auto* c = As<MControlFont>(t.id)) c->SetTitle(Text(t.text));
  if (auto* ms = As<MText>(kMsLabel)) ms->SetTitle("ms");
  // The move buttons' plates carry no arrow of their own.
  if (auto* up = As<MButton>(kUp)) up->SetTitle("\xE2\x86\x91");
  if (auto* down = As<MButton>(kDown)) down->SetTitle("\xE2\x86\x93");
  // The record button's title follows the capture state, so calling this during recording keeps
  // the recording title.
  if (auto* record = As<MButton>(kRecord)) record->SetTitle(Text(Recording() ? 359 : 358));
  if (auto* choice = As<MComboBox>(kButtonChoice)) {
    // The combo is emptied first, so repeated calls do not add the choices twice.
    choice->DelAllItems();
    for (const ButtonChoice& b : ButtonChoices()) choice->AddItem(Text(b.text), b.data);
  }
  // ShowPanel rebuilds the kind combo in the new language and refills the value field from the
  // row. An unfinished edit in the field is replaced.
  if (panel_row_ >= 0) ShowPanel(panel_row_);
  // Generated names follow the language.
  if (MacroList* list = List()) {
    std::vector<MacroInfo> macros;
    // Names are rewritten only while the database still holds the file the list came from. Rows
    // are found by macro id, so macros with no row are skipped. A failed ListMacros (negative)
    // renames nothing.
    if (StoreIsShown() && Db().ListMacros(macros) >= 0)
      for (const MacroInfo& m : macros) {
        const int row = list->FindItemData(m.macro_id);
        if (row >= 0) list->ModifyItemString(row, ListName(m.name));
      }
  }
}

// Every place is a fixed pixel offset from rect. The scale reaches only the two row lists, and a
// scale of 0 or less counts as 1.0.
void MacroPage::Layout(const CRect& rect, double scale) {
  rect_ = rect;
  scale_ = scale > 0 ? scale : 1.0;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  auto place = [&](int id, CRect at) {
    if (MControl* c = Control(id)) c->SetRect(at);
  };
  place(kFrame, rect);
  place(kCaptionStrip, CRect(l, t, r, t + 50));
  place(kTitle, CRect(l + 24, t + 10, r - 24, t + 40));
  // Three columns: the macros, the events, the settings with the editing panel below.
  const int top = t + 60, bottom = b - 10;
  // The columns are 290 px wide, 440 px wide, and the rest, with 14 px gaps. For l = 0: list
  // 10–300, events 314–754, settings from 768 to r - 10.
  const int a0 = l + 10, a1 = l + 300, b0 = a1 + 14, b1 = b0 + 440, c0 = b1 + 14, c1 = r - 10;
  place(kListArea, CRect(a0, top, a1, bottom));
  place(kListTitle, CRect(a0 + 16, top + 8, a1 - 16, top + 38));
  place(kListFrame, CRect(a0 + 12, top + 44, a1 - 12, bottom - 62));
  place(kMacroList, CRect(a0 + 14, top + 46, a1 - 14, bottom - 64));
  // (290 - 36) / 2 = 127, so New spans 22–149 and Delete spans 161–288 when l = 0.
  const int half = (a1 - a0 - 36) / 2;
  place(kNew, CRect(a0 + 12, bottom - 50, a0 + 12 + half, bottom - 14));
  place(kDelete, CRect(a1 - 12 - half, bottom - 50, a1 - 12, bottom - 14));

  place(kEventArea, CRect(b0, top, b1, bottom));
  place(kEventTitle, CRect(b0 + 16, top + 8, b1 - 16, top + 38));
  place(kEventFrame, CRect(b0 + 12, top + 44, b1 - 12, bottom - 62));
  place(kColumnStrip, CRect(b0 + 14, top + 46, b1 - 14, top + 76));
  place(kColumnNumber, CRect(b0 + 14, top + 46, b0 + 60, top + 76));
  // Over the list's columns: the row number, the event's icon, its text.
  place(kColumnEvent, CRect(b0 + 80, top + 46, b0 + 140, top + 76));
  place(kColumnValue, CRect(b0 + 144, top + 46, b1 - 20, top + 76));
  place(kEvents, CRect(b0 + 14, top + 78, b1 - 14, bottom - 64));
  // (440 - 44) / 3 = 132. The loop places ids 167–169 in turn, which needs kInsert, kDeleteEvent
  // and kDeleteAll to be consecutive. They sit at b0+12, b0+154 and b0+296, and the last ends at
  // b1 - 12.
  const int third = (b1 - b0 - 24 - 20) / 3;
  for (int i = 0; i < 3; ++i)
    place(kInsert + i, CRect(b0 + 12 + i * (third + 10), bottom - 50, b0 + 12 + i * (third + 10) + third, bottom - 14));

  place(kOptionsArea, CRect(c0, top, c1, top + 380));
  place(kRecord, CRect(c0 + 16, top + 14, c1 - 16, top + 54));
  // Both rects are 0-based, not page coordinates. Their height of 40 matches the button's 40 px.
  if (auto* record = As<CIconButton>(kRecord))
    record->SetTextRect(CRect(44, 0, c1 - c0 - 40, 40), CRect(12, 0, 40, 40));
  place(kDelayTitle, CRect(c0 + 16, top + 66, c1 - 16, top + 92));
  // The loop relies on kDelayNone, kDelayRecorded and kDelayFixed being consecutive ids. They fall
  // at top+96, +126 and +156.
  for (int i = 0; i < 3; ++i) place(kDelayNone + i, CRect(c0 + 20, top + 96 + i * 30, c0 + 170, top + 122 + i * 30));
  place(kDelayFrame, CRect(c0 + 172, top + 154, c0 + 242, top + 184));
  // The field lies exactly over kDelayFrame.
  place(kDelayField, CRect(c0 + 172, top + 154, c0 + 242, top + 184));
  place(kMsLabel, CRect(c0 + 248, top + 154, c1 - 10, top + 184));
  place(kLoopTitle, CRect(c0 + 16, top + 200, c1 - 16, top + 226));
  for (int i = 0; i < 3; ++i) place(kLoopHeld + i, CRect(c0 + 20, top + 230 + i * 30, c1 - 16, top + 256 + i * 30));
  place(kLoopCount, CRect(c0 + 20, top + 290, c0 + 170, top + 316));
  place(kCountField, CRect(c0 + 172, top + 288, c0 + 242, top + 318));

  // The editing panel starts 14 px below the options area, which ends at top+380.
  const int p0 = top + 394;
  place(kPanel, CRect(c0, p0, c1, bottom));
  place(kPanelTitle, CRect(c0 + 16, p0 + 8, c1 - 16, p0 + 36));
  place(kKind, CRect(c0 + 16, p0 + 42, c1 - 16, p0 + 74));
  place(kValueLabel, CRect(c0 + 16, p0 + 80, c1 - 16, p0 + 104));
  place(kValueField, CRect(c0 + 16, p0 + 108, c1 - 16, p0 + 140));
  // The button choice shares the value field's rect. ShowPanel makes only one of the two visible.
  place(kButtonChoice, CRect(c0 + 16, p0 + 108, c1 - 16, p0 + 140));
  place(kUp, CRect(c0 + 16, p0 + 152, c0 + 16 + 40, p0 + 188));
  place(kDown, CRect(c0 + 66, p0 + 152, c0 + 66 + 40, p0 + 188));
  // Only the two row lists take the scale; every other control keeps its unscaled rect.
  for (int id : {kMacroList, kEvents})
    if (auto* list = As<RowList>(id)) list->SetScaleValue(static_cast<float>(scale_));
}

}  // namespace tavrick::ui
