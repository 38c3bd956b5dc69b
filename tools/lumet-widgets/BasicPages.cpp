// The gallery's pages of the basic controls: Buttons, Checks, Text and pictures, Progress, Tabs.
#include <string>

#include "tools/lumet-widgets/Gallery.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/MProgress.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/core/Manager.h"

namespace gallery {

// Builds a text label through Make and applies the manager's font name at the given size, the
// given colour and left, vertically centred alignment. If Make returns null the label is skipped
// without styling and null is returned, so callers that ignore the result simply lose that label.
MText* PageBuilder::Label(unsigned id, CRect local, const char* text, uint32_t color, int size) {
  auto* label = Make<MText>("MText", id, local, text, 0);
  if (!label) return nullptr;
  label->SetFont(DUI::Manager::GetFontName().c_str(), size, 0);
  label->SetTextColor(Color(color));
  label->SetAlignment(DT_LEFT, DT_VCENTER);
  return label;
}

// Builds a push button skinned with img_button.png in 4 frames and the gallery text colour. It
// returns null without styling if Make fails.
MButton* PageBuilder::Button(unsigned id, CRect local, const char* title) {
  auto* b = Make<MButton>("MButton", id, local, title);
  if (!b) return nullptr;
  b->SetImage("img_button.png", 4);
  b->SetTextColor(Color(kTextColor));
  return b;
}

namespace {

// --- Buttons ---------------------------------------------------------------------------------

class ButtonsPage : public Page {
 public:
  // Each row starts with a label, and ids are taken in blocks per row: 1001-1004, 1010-1016,
  // 1020-1030, 1040-1044 and 1050-1051.
  void Build(PageBuilder& b) override {
    b.Label(1001, CRect(30, 48, 600, 68), "Push buttons: nine-grid img_button, corner 8");
    b.Button(1002, CRect(30, 72, 170, 104), "Apply");
    b.Button(1003, CRect(190, 72, 350, 104), "Save profile");
    // The trailing 0 is the same argument the Choices page passes to create its disabled combo box
    // and field, which matches the "Disabled" title. This button is made directly rather than
    // through Button, so it gets the skin but not the text colour.
    b.Make<MButton>("MButton", 1004, CRect(370, 72, 510, 104), "Disabled", 0)->SetImage("img_button.png", 4);

    b.Label(1010, CRect(30, 124, 900, 144), "Check buttons: MButton2 (one of its group), MButton3 (toggles)");
    const char* functions[] = {"Left click", "Right click", "Middle click"};
    for (int i = 0; i < 3; ++i) {
      // The buttons are 140 wide at a pitch of 150. For example, i = 1 gives x 180-320 and i = 2
      // gives 330-470.
      auto* m = b.Make<MButton2>("MButton2", 1011 + i, CRect(30 + 150 * i, 148, 170 + 150 * i, 184));
      if (!m) continue;
      m->SetTitle(functions[i]);
      m->SetImage("img_button2.png", 4);
      m->SetTextColor(Color(kTextColor));
      // Only the first button of the group starts checked.
      if (i == 0) m->SetCheck(1);
    }
    const char* toggles[] = {"Turbo", "Lock axis"};
    for (int i = 0; i < 2; ++i) {
      // The toggles begin at x 500, to the right of the three-button group. For example, i = 1
      // spans 650-790. Here the second one starts checked.
      auto* m = b.Make<MButton3>("MButton3", 1015 + i, CRect(500 + 150 * i, 148, 640 + 150 * i, 184));
      if (!m) continue;
      m->SetTitle(toggles[i]);
      m->SetImage("img_button2.png", 4);
      m->SetTextColor(Color(kTextColor));
      if (i == 1) m->SetCheck(1);
    }

    b.Label(1020, CRect(30, 204, 900, 224), "Image buttons at their own size (the gear and the close button show a balloon)");
    // Each Img entry holds an image file, the button's square size in pixels, a title (empty for
    // none) and the value passed to SetAlrBladderMode. Only the settings and close entries use a
    // nonzero value.
    struct Img {
      const char* file;
      int size;
      const char* title;
      int balloon;
    };
    const Img images[] = {{"sysbtn_min.png", 30, "", 0},         {"sysbtn_maximize.png", 30, "", 0},
                          {"sysbtn_restore.png", 30, "", 0},     {"sysbtn_setting.png", 30, "Settings", 1},
                          {"sysbtn_close.png", 30, "Close", 2},  {"img_btn_pre.png", 32, "", 0},
                          {"img_btn_next.png", 32, "", 0},       {"btn_reset.png", 32, "", 0},
                          {"btn_close.png", 24, "", 0},          {"img_return.png", 32, "", 0}};
    // Buttons are laid out left to right. Each one advances x by its own size plus a 16 px gap,
    // and ids run on from 1021.
    int x = 30;
    unsigned id = 1021;
    for (const Img& im : images) {
      // Each button is centred vertically in a 32 px row that starts at y 228. A 30 px button gets
      // offset (32-30)/2 = 1 and spans 229-259. The 24 px close button gets offset 4 and spans
      // 232-256.
      auto* ib = b.Make<CImageButton>("CImageButton", id++, CRect(x, 228 + (32 - im.size) / 2, x + im.size,
                                                                  228 + (32 - im.size) / 2 + im.size),
                                      im.title);
      // x is advanced before the null check, so a button that fails to build still leaves its gap
      // and the later buttons keep their places.
      x += im.size + 16;
      if (!ib) continue;
      ib->SetImage(im.file, 4);
      ib->SetAlrBladderMode(im.balloon);
    }

    b.Label(1040, CRect(30, 280, 900, 300), "Icon buttons (4-frame and 1-frame icons) and a text button");
    auto* rec = b.Make<CIconButton>("CIconButton", 1041, CRect(30, 304, 190, 334), "Record");
    if (rec) {
      rec->SetImage("img_recorditem_up.png", 4);
      rec->SetIconImage("icon/icon_rec.png", 4);
      // Both rects are local to the 160x30 button and span its full height: one covers x 40-150
      // and the other x 8-32.
      rec->SetTextRect(CRect(40, 0, 150, 30), CRect(8, 0, 32, 30));
    }
    auto* stop = b.Make<CIconButton>("CIconButton", 1042, CRect(210, 304, 370, 334), "Stop");
    if (stop) {
      stop->SetImage("img_recorditem_down.png", 4);
      // This button uses a 1-frame icon, the second kind named in the row's label.
      stop->SetIconImage("icon/icon_stop_rec.png", 1);
      stop->SetTextRect(CRect(40, 0, 150, 30), CRect(8, 0, 32, 30));
    }
    // This button is 34 px high (302-336), so its rects use a height of 34 instead of 30.
    auto* up = b.Make<CIconButton>("CIconButton", 1043, CRect(390, 302, 550, 336), "Move up");
    if (up) {
      up->SetImage("img_button.png", 4);
      up->SetIconImage("icon/icon_arrow_up.png", 4);
      up->SetTextRect(CRect(40, 0, 150, 34), CRect(8, 0, 32, 34));
    }
    auto* text = b.Make<CTextButton>("CTextButton", 1044, CRect(570, 304, 750, 334), "Reset to defaults");
    if (text) {
      text->SetTextColor(Color(kTextColor));
      // Four colours are passed here. The first repeats the plain text colour set just above.
      text->SetTextButtonColor(Color(kTextColor), Color(kAccent), Color(0xFF2BB3A1), Color(0xFF808080));
    }

    b.Label(1050, CRect(30, 356, 900, 376), "Help button: rest the pointer on it");
    b.Make<CHelpButton>("CHelpButton", 1051, CRect(30, 382, 48, 400),
                        "Lift-off distance: how high the mouse may rise before it stops tracking")
        ->SetImage("img_help.png", 1);
  }
};

// --- Checks ----------------------------------------------------------------------------------

class ChecksPage : public Page {
 public:
  // Builds two columns on the Checks page: check boxes on the left, then two independent radio
  // groups. A closing label describes keyboard focus.
  void Build(PageBuilder& b) override {
    b.Label(1101, CRect(30, 48, 300, 68), "Check boxes");
    struct Box {
      const char* title;
      int checked;
      int enabled;
    };
    // The four boxes cover every combination of the checked and enabled flags.
    const Box boxes[] = {{"Angle snapping", 1, 1}, {"Motion sync", 0, 1}, {"Ripple control", 0, 0}, {"Locked on", 1, 0}};
    for (int i = 0; i < 4; ++i) {
      // Rows are 24 px high at a pitch of 34. For example, box 3 spans y 178-202.
      auto* c = b.Make<CCheckButton>("CCheckButton", 1102 + i, CRect(30, 76 + 34 * i, 260, 100 + 34 * i),
                                     boxes[i].title);
      if (!c) continue;
      c->SetImage("btn_checkbox.png", 8);
      c->SetTextColor(Color(kTextColor));
      c->SetCheck(boxes[i].checked);
      // Enabling is applied after SetCheck, so a disabled box such as "Locked on" still shows its
      // checked state.
      c->SetEnabled(boxes[i].enabled);
    }

    b.Label(1110, CRect(330, 48, 600, 68), "Lift-off distance (a group)");
    const char* lift[] = {"1 mm", "2 mm", "3 mm"};
    for (int i = 0; i < 3; ++i) {
      auto* r = b.Make<CRadioButton>("CRadioButton", 1111 + i, CRect(330, 76 + 34 * i, 520, 100 + 34 * i), lift[i]);
      if (!r) continue;
      r->SetImage("btn_radiobox.png", 8);
      r->SetTextColor(Color(kTextColor));
      // The group name decides which radios exclude one another. "lift" and "rate" are separate
      // groups, so each keeps its own single selection.
      r->SetGroupName("lift");
      if (i == 0) r->SetCheck(1);
    }
    b.Label(1120, CRect(630, 48, 900, 68), "Report rate (another group)");
    const char* rates[] = {"500 Hz", "1000 Hz", "8000 Hz (disabled)"};
    for (int i = 0; i < 3; ++i) {
      auto* r = b.Make<CRadioButton>("CRadioButton", 1121 + i, CRect(630, 76 + 34 * i, 880, 100 + 34 * i), rates[i]);
      if (!r) continue;
      r->SetImage("btn_radiobox.png", 8);
      r->SetTextColor(Color(kTextColor));
      r->SetGroupName("rate");
      // The rate group starts on 1000 Hz, and its third entry is created but then disabled.
      if (i == 1) r->SetCheck(1);
      if (i == 2) r->SetEnabled(0);
    }
    b.Label(1130, CRect(30, 230, 900, 250),
            "Tab moves the focus (accent outline); Space toggles the focused box or radio.");
  }
};

// --- Text and pictures -----------------------------------------------------------------------

class TextPage : public Page {
 public:
  // Builds the Text and pictures page. It shows single-line alignment, wrapping, the six picture
  // modes and four CArea ramps.
  void Build(PageBuilder& b) override {
    b.Label(1201, CRect(30, 48, 600, 68), "MText: one line, left, centred and right in their boxes");
    const unsigned aligns[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    const char* names[] = {"Left aligned", "Centred", "Right aligned"};
    for (int i = 0; i < 3; ++i) {
      // There are three boxes, each 290 wide at a pitch of 310, so they span x 30-320, 340-630 and
      // 650-940.
      const CRect r(30 + 310 * i, 74, 320 + 310 * i, 104);
      if (auto* frame = b.Make<CArea>("CArea", 1202 + i, r)) {
        // Equal top and bottom values give an even tint, whereas the ramps below pass different
        // values to get a gradient.
        frame->SetTransparent(92, 92, RGB(73, 255, 230));
        frame->SetFrame(1, Color(0xFF2E4A47));
      }
      // The text is inset 8 px from each side of its frame, so left- and right-aligned text stays
      // off the border. Frames take ids 1202-1204 and texts take 1205-1207.
      if (auto* t = b.Make<MText>("MText", 1205 + i, CRect(r.left + 8, r.top, r.right - 8, r.bottom), names[i], 0)) {
        t->SetTextColor(Color(kTextColor));
        t->SetAlignment(aligns[i], DT_VCENTER);
      }
    }
    b.Label(1210, CRect(30, 116, 600, 136), "MText: several lines, wrapped at the box");
    if (auto* multi = b.Make<MText>("MText", 1211, CRect(30, 140, 620, 200),
                                    "The sensor reads the surface thousands of times a second. Lower the lift-off "
                                    "distance on a cloth pad, raise it on a hard one; each step is saved to the "
                                    "mouse at once and kept when it is plugged into another computer.",
                                    0)) {
      // Multi-line mode wraps the text at the box width. Top alignment makes the wrapped block
      // start at the top edge rather than being centred.
      multi->EnableMultiLine(1);
      multi->SetTextColor(Color(0xFFC8D6D3));
      multi->SetAlignment(DT_LEFT, DT_TOP);
    }

    b.Label(1220, CRect(30, 212, 900, 232), "MPicture in its six modes");
    struct Pic {
      const char* file;
      int mode;
      const char* name;
    };
    // Each name string starts with the mode's number, and that name becomes the caption under the
    // picture.
    const Pic pics[] = {{"logo.png", SHOW_MODE_ORIGIN, "0 own size"},       {"icon/icon_windows.png", SHOW_MODE_TILE, "1 tiled"},
                        {"img_area3.png", SHOW_MODE_STRETCH, "2 stretched"}, {"img_area_content.png", SHOW_MODE_FRAME, "3 nine-grid 16"},
                        {"img_area_caption.png", SHOW_MODE_MID, "4 four margins"}, {"main_bkg.png", SHOW_MODE_CUSTOM, "5 part of an image"}};
    for (int i = 0; i < 6; ++i) {
      const CRect r(30 + 156 * i, 236, 170 + 156 * i, 336);
      auto* p = b.Make<MPicture>("MPicture", 1221 + i, r);
      if (p) {
        p->SetImage(pics[i].file, 1);
        // The frame and four-margin modes need extra sizes (16, and 12 on each side), so they have
        // their own calls. Every other mode uses the one-argument SetShowMode.
        if (pics[i].mode == SHOW_MODE_FRAME)
          p->SetShowMode(SHOW_MODE_FRAME, 16);
        else if (pics[i].mode == SHOW_MODE_MID)
          p->SetShowModeMID(12, 12, 12, 12);
        else
          p->SetShowMode(pics[i].mode);
        // In custom mode, only the 280x200 region at the top-left of main_bkg.png is shown.
        if (pics[i].mode == SHOW_MODE_CUSTOM) p->SetCustomRect(CRect(0, 0, 280, 200));
      }
      // The caption sits at y 340-358 below its picture in the smaller label style. It is created
      // even when the picture failed.
      b.Label(1231 + i, CRect(r.left, 340, r.right, 358), pics[i].name, kLabelColor, 12);
    }
    b.Label(1240, CRect(30, 372, 900, 392), "CArea: vertical and horizontal ramps, one line high, a frame");
    struct Ramp {
      CRect r;
      int vertical;
      int top, bottom;
      int frame;
    };
    // The third ramp is 1 px high (y 436-437), which is the "one line high" case. The fourth uses
    // a flat 80/80 value and is the only one with a frame.
    const Ramp ramps[] = {{CRect(30, 398, 230, 478), 1, 0, 100, 0},
                          {CRect(250, 398, 450, 478), 0, 0, 100, 0},
                          {CRect(470, 436, 670, 437), 1, 0, 100, 0},
                          {CRect(690, 398, 890, 478), 1, 80, 80, 1}};
    // Ramps take ids 1241-1244 in table order.
    unsigned rid = 1241;
    for (const Ramp& rp : ramps) {
      auto* a = b.Make<CArea>("CArea", rid++, rp.r);
      if (!a) continue;
      a->SetDirection(rp.vertical);
      a->SetTransparent(rp.top, rp.bottom, RGB(73, 255, 230));
      if (rp.frame) a->SetFrame(1, Color(kAccent));
    }
  }
};

// --- Progress --------------------------------------------------------------------------------

constexpr unsigned kBar = 1302, kMinus = 1310, kPlus = 1311, kRun = 1312;

// The page keeps the first bar so that the three buttons can change it in OnNotify.
class ProgressPage : public Page {
 public:
  void Build(PageBuilder& b) override {
    b.Label(1301, CRect(30, 48, 700, 68), "Skin strip (img_progress, 2 frames); the buttons change it");
    m_bar = b.Make<MProgress>("MProgress", kBar, CRect(30, 74, 530, 98));
    if (m_bar) {
      m_bar->SetImage("img_progress.png", 2);
      // The bar starts at 40. The minus and plus buttons move it in steps of 10.
      m_bar->SetProgress(40);
    }
    b.Button(kMinus, CRect(560, 70, 640, 102), "- 10");
    b.Button(kPlus, CRect(650, 70, 730, 102), "+ 10");
    b.Button(kRun, CRect(740, 70, 860, 102), "Run / stop");

    b.Label(1320, CRect(30, 122, 700, 142), "Track and fill images");
    if (auto* images = b.Make<MProgress>("MProgress", 1321, CRect(30, 148, 530, 162))) {
      images->SetBackGroundImage("img_progress_back.png");
      images->SetForeGroundImage("img_progress_fore.png");
      images->SetProgress(65);
    }
    b.Label(1330, CRect(30, 182, 700, 202), "Plain colours");
    if (auto* plain = b.Make<MProgress>("MProgress", 1331, CRect(30, 208, 530, 220))) plain->SetProgress(80);

    b.Label(1340, CRect(30, 240, 700, 260), "With its value as text");
    if (auto* shown = b.Make<MProgress>("MProgress", 1341, CRect(30, 266, 530, 310))) {
      shown->SetImage("img_progress.png", 2);
      shown->SetTextColor(Color(kTextColor));
      shown->EnableShowText(1);
      shown->SetProgress(25);
    }
    b.Label(1350, CRect(30, 330, 700, 350), "MProgress2: runs by itself, wraps at the end");
    // Unlike the other bars, this one is built with new and handed to Adopt, with its rectangle
    // given through b.At.
    auto* running = b.Adopt(new MProgress2(b.Page(), 1351, b.At(30, 356, 530, 380), 1, 1));
    running->SetImage("img_progress.png", 2);
    running->SetTextColor(Color(kTextColor));
  }

  // Only clicks are handled, and nothing happens when the first bar failed to build. Minus clamps
  // at zero, so 5 becomes max(0, -5) = 0. Plus adds 10 with no bound of its own. Run / stop flips
  // whatever IsRunning reports.
  void OnNotify(unsigned id, unsigned code, unsigned long) override {
    if (!m_bar || code != NOTIFY_CLICK) return;
    if (id == kMinus) m_bar->SetProgress(std::max(0, m_bar->GetProgress() - 10));
    if (id == kPlus) m_bar->SetProgress(m_bar->GetProgress() + 10);
    if (id == kRun) m_bar->SetRun(!m_bar->IsRunning());
  }

 private:
  // Stays null unless Build creates the bar, and OnNotify checks it before every use.
  MProgress* m_bar = nullptr;
};

// --- Tabs ------------------------------------------------------------------------------------

constexpr unsigned kStrip = 1402, kHideSecond = 1420, kHidePages = 1421;

// The page builds a tab strip whose items each own a panel of text. The strip is kept so that two
// buttons can hide one tab or the panels.
class TabsPage : public Page {
 public:
  void Build(PageBuilder& b) override {
    b.Label(1401, CRect(30, 48, 800, 68), "A horizontal strip: each tab shows its page below");
    m_tabs = b.Make<MTabCtrl>("MTabCtrl", kStrip, CRect(30, 74, 730, 114));
    // If the strip fails, Build stops here, so the plate, the panels and both buttons are not
    // created either.
    if (!m_tabs) return;
    m_tabs->SetImage("img_tabitem_bkg.png", 3);
    m_tabs->SetItemWidth(130, 60, 0);
    m_tabs->SetTabCtrlHeight(40);
    m_tabs->SetTextColor(Color(0xFFFFFFFF));
    struct Tab {
      const char* text;
      const char* icon;
      const char* body;
    };
    const Tab tabs[] = {{"Home", "icon/tab_home.png", "The mouse at a glance: battery, profile and report rate."},
                        {"Keys", "icon/tab_key.png", "What each button does."},
                        {"DPI", "icon/tab_dpi.png", "Sensitivity steps and the lift-off distance."},
                        {"Macros", "icon/tab_macro.png", "Recorded key sequences."},
                        {"Lighting", "icon/tab_light.png", "Colours and effects."}};
    // The plate is drawn in nine-grid mode behind the panels and uses the same rect that each
    // panel is given (30,118-730,300).
    if (auto* plate = b.Make<MPicture>("MPicture", 1403, CRect(30, 118, 730, 300))) {
      plate->SetImage("img_area_content.png", 1);
      plate->SetShowMode(SHOW_MODE_FRAME, 16);
    }
    // Ids are derived from each tab's id. Tabs use 1404-1408, panels id+100, titles id+200 and
    // bodies id+300. For example, "Keys" gets tab 1405, panel 1505, title 1605 and body 1705.
    unsigned id = 1404;
    for (const Tab& t : tabs) {
      // A panel that is not an MPanel gets no text, and the tab is still inserted with that
      // pointer.
      auto* page = dynamic_cast<MPanel*>(m_tabs->CreatePanel("MTabLayout", id + 100, b.At(30, 118, 730, 300)));
      if (page) {
        page->CreateControl("MText", id + 200, b.At(56, 140, 700, 170), t.text, 1, 0);
        if (auto* body = dynamic_cast<MText*>(page->CreateControl("MText", id + 300, b.At(56, 176, 700, 200), t.body, 1, 0)))
          body->SetTextColor(Color(0xFFC8D6D3));
        // The title's pointer from CreateControl is not kept, so it is fetched again by its id
        // before restyling it as the larger accent-coloured heading.
        if (auto* title = dynamic_cast<MText*>(page->GetControl(id + 200))) {
          title->SetFont(DUI::Manager::GetFontName().c_str(), 18, 0);
          title->SetTextColor(Color(kAccent));
        }
      }
      // The id advances only here, after the item has used it. This keeps the panel and text ids
      // in step with the tab id.
      m_tabs->InsertItem(id++, t.text, t.icon, page, 3, 130);
    }
    // Selecting item 0 makes the Home page visible once Build ends.
    m_tabs->SetSelectItem(0);
    b.Button(kHideSecond, CRect(30, 320, 230, 352), "Hide / show Keys");
    b.Button(kHidePages, CRect(250, 320, 450, 352), "Hide / show pages");
  }

  void OnNotify(unsigned id, unsigned code, unsigned long) override {
    if (!m_tabs || code != NOTIFY_CLICK) return;
    // Index 1 is the second table entry, "Keys". Its visibility is flipped based on what the strip
    // reports.
    if (id == kHideSecond) m_tabs->SetItemVisible(1, !m_tabs->GetItemVisible(1));
    if (id == kHidePages) {
      // Pages visibility is tracked on the page rather than read back from the strip. m_pagesShown
      // starts at 1, which assumes the panels are showing after Build.
      m_pagesShown = !m_pagesShown;
      m_tabs->SetTabCtrlVisible(m_pagesShown);
    }
  }

 private:
  MTabCtrl* m_tabs = nullptr;
  int m_pagesShown = 1;
};

}  // namespace

// Each factory returns a fresh page object. Nothing is built until its Build is called with a
// PageBuilder.
std::unique_ptr<Page> MakeButtonsPage() { return std::make_unique<ButtonsPage>(); }
std::unique_ptr<Page> MakeChecksPage() { return std::make_unique<ChecksPage>(); }
std::unique_ptr<Page> MakeTextPage() { return std::make_unique<TextPage>(); }
std::unique_ptr<Page> MakeProgressPage() { return std::make_unique<ProgressPage>(); }
std::unique_ptr<Page> MakeTabsPage() { return std::make_unique<TabsPage>(); }

}  // namespace gallery
