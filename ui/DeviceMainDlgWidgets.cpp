// The main window's widgets: the frame, the tab strip, the pages or placeholders; layout and texts.
#include "ui/DeviceMainDlg.h"

#include <algorithm>
#include <cstdio>

#include "ui/DeviceMainDlgPrivate.h"
#include "ui/MainLayout.h"
#include "ui/Page.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui {

using namespace DUI;
using namespace mainwin;

namespace {

// Shared text colours: kTextColor for most titles, kDimTextColor for the version line and the link
// at rest, and kAccent for the middle two states of the link and profile button.
constexpr Color kTextColor(0xFFC8D0D5);
constexpr Color kDimTextColor(0xFF9AA6AE);
constexpr Color kAccent(0xFF49FFE6);

}  // namespace

// ---- widgets ---------------------------------------------------------------------------

void DeviceMainDlg::InitUI(CRect client) {
  // Every frame control is created once, at the rects ComputeMainLayout gives for this client. The
  // containers must exist before the tab strip binds its items to them and before BuildPages hands
  // them to pages.
  FrameWidgets& w = def_.ui.w;
  // The logo's size goes into the layout; with no logo image, input.logo keeps its default.
  const ImgResInfo* logoImage = m_pm.AddImgResInfo("logo.png", 1);
  MainLayoutInput input;
  input.client = client;
  if (logoImage) input.logo = CSize(logoImage->width, logoImage->height);
  // No mouse picture size is known yet. UISize repeats the layout with it once ApplyModelView has
  // measured the picture.
  const MainLayout m = ComputeMainLayout(input);
  def_.ui.scale = m.scale;

  // Each helper returns null when the control is not created or is not of that type, so every
  // widget pointer is checked before use, here and elsewhere.
  auto picture = [&](unsigned id, CRect r, const char* image, int mode, int visible = 1) {
    auto* p = As<MPicture>(CreateControl("MPicture", id, r, "", visible));
    if (p) {
      p->SetImage(image, 1);
      p->SetShowMode(mode, 16);
    }
    return p;
  };
  auto text = [&](unsigned id, CRect r, const std::string& title, int size, unsigned align, int visible = 1) {
    auto* t = As<MText>(CreateControl("MText", id, r, title.c_str(), visible));
    if (t) {
      t->SetFont(Manager::GetFontName().c_str(), size, 0);
      t->SetTextColor(kTextColor);
      t->SetAlignment(align);
    }
    return t;
  };
  auto imageButton = [&](unsigned id, CRect r, const char* image, int tip, int visible = 1) {
    auto* b = As<CImageButton>(CreateControl("CImageButton", id, r, "", visible));
    if (b) {
      b->SetImage(image, 4);
      b->SetTooltip(Text(tip));
    }
    return b;
  };

  w.background = picture(frame::kBackground, m.background, "main_bkg.png", SHOW_MODE_STRETCH);
  // Created hidden and empty: ApplyModelView loads the model's picture and OnTabChanged decides
  // when it shows.
  w.mousePicture = picture(frame::kMousePicture, m.mousePicture, "", SHOW_MODE_ORIGIN, 0);
  w.captionStrip = picture(frame::kCaptionStrip, m.captionStrip, "img_area_caption.png", SHOW_MODE_STRETCH);
  w.bottomStrip = picture(frame::kBottomStrip, m.bottomStrip, "img_area_caption.png", SHOW_MODE_STRETCH);
  // The tab background, battery, profile button and restore button start hidden; OnTabChanged
  // shows them on a device page.
  w.tabBackground = picture(frame::kTabBackground, m.tabBackground, "img_tab_bkg.png", SHOW_MODE_STRETCH, 0);
  w.logo = picture(frame::kLogo, m.logo, "logo.png", SHOW_MODE_ORIGIN);
  w.title = text(frame::kTitle, m.title, Text(1), 18, DT_CENTER);
  w.version = text(frame::kVersion, m.version, "", 13, DT_LEFT);
  if (w.version) w.version->SetTextColor(kDimTextColor);
  w.link = As<CTextButton>(CreateControl("CTextButton", frame::kLink, m.link, Text(2).c_str()));
  if (w.link) {
    w.link->SetFont(Manager::GetFontName().c_str(), 13, 0);
    w.link->SetTextButtonColor(kDimTextColor, kAccent, kAccent, kDimTextColor);
  }
  w.close = imageButton(frame::kClose, m.close, "sysbtn_close.png", 5);
  w.minimise = imageButton(frame::kMinimise, m.minimise, "sysbtn_min.png", 6);
  w.settings = imageButton(frame::kSettings, m.settings, "sysbtn_setting.png", 11);
  w.maximise = imageButton(frame::kMaximise, m.maximise, "sysbtn_maximize.png", 7);
  w.battery = As<BatteryCtrl>(CreateControl("BatteryCtrl", frame::kBattery, m.battery, "", 0));
  if (w.battery) {
    w.battery->SetImage("icon/icon_battery_bkg.png", 1);
    w.battery->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
    w.battery->SetBatteryInfo(-1, 0);
  }
  // Starts on text 50, the number ApplyDevicesView sets when no device is present.
  w.state = As<CDeviceState>(CreateControl("CDeviceState", frame::kState, m.state, Text(50).c_str()));
  if (w.state) {
    w.state->SetImage("img_area.png", 1);
    w.state->SetFont(Manager::GetFontName().c_str(), 14, 0);
    w.state->SetTextColor(kTextColor);
  }
  w.profile = As<CIconButton>(CreateControl("CIconButton", frame::kProfile, m.profile, Text(61).c_str(), 0));
  if (w.profile) {
    w.profile->SetImage("img_button.png", 4);
    w.profile->SetIconImage("icon/icon_arrow_up.png", 4);
    w.profile->SetFont(Manager::GetFontName().c_str(), 14, 0);
    w.profile->SetTextButtonColor(kTextColor, kAccent, kAccent, kDimTextColor);
  }
  w.restoreDefaults = As<MButton>(CreateControl("MButton", frame::kRestoreDefaults, m.restoreDefaults, Text(558).c_str(), 0));
  if (w.restoreDefaults) {
    w.restoreDefaults->SetImage("img_button.png", 4);
    w.restoreDefaults->SetTextColor(kTextColor);
  }

  // The page containers, then the tab strip bound to them.
  for (unsigned id = frame::kHome; id <= frame::kAppSettings; ++id) {
    // Ids kHome through kAppSettings each get a hidden container. kHome and kAppSettings get their
    // own rects, and every id between them gets the shared pages rect.
    const CRect r = id == frame::kHome ? m.home : id == frame::kAppSettings ? m.appSettings : m.pages;
    auto* c = As<MTabLayout>(CreateControl("MTabLayout", id, r, "", 0));
    if (c) w.containers[id] = c;
  }
  w.tabs = As<MTabCtrl>(CreateControl("MTabCtrl", frame::kTabs, m.tabStrip, "", 0));
  if (w.tabs) {
    w.tabs->SetTabType(TAB_TYPE_VERTICAL);
    w.tabs->SetImage("img_tabitem_bkg.png", 3);
    w.tabs->SetFont(Manager::GetFontName().c_str(), 15, 0);
    w.tabs->SetTextColor(kTextColor);
    w.tabs->SetItemHeight(60, 60, 0);
    for (const TabItem& item : kTabItems)
      w.tabs->InsertItem(item.item, Text(item.text), item.icon, w.containers[item.container], 3, 190);
  }

  // The home page: the cards, their arrows, the no-device picture and text.
  MTabLayout* home = w.containers[frame::kHome];
  // Home's controls live in the home container, and OnTabChanged chooses between the cards with
  // their arrows and the no-device picture and text.
  if (home) {
    w.cards = As<CDeviceList>(home->CreateControl("CDeviceList", frame::kCards, m.cards));
    if (w.cards) {
      w.cards->SetBatteryBkg("icon/icon_battery_bkg.png");
      w.cards->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
      w.cards->SetDevModeImage("device_mode.png");
      w.cards->SetVersionDesc(Text(15));
      w.cards->SetLockImage("icon/icon_lock.png");
      w.cards->SetNoAccessText(Text(710));
    }
    w.noDevicePicture = As<MPicture>(home->CreateControl("MPicture", frame::kNoDevicePicture, m.noDevicePicture, "", 0));
    if (w.noDevicePicture) {
      w.noDevicePicture->SetImage("img_area3.png", 1);
      w.noDevicePicture->SetShowMode(SHOW_MODE_FRAME, 16);
    }
    w.noDeviceText = As<MText>(home->CreateControl("MText", frame::kNoDeviceText, m.noDeviceText, Text(56).c_str(), 0));
    if (w.noDeviceText) {
      w.noDeviceText->SetFont(Manager::GetFontName().c_str(), 16, 0);
      w.noDeviceText->SetTextColor(kTextColor);
      w.noDeviceText->SetAlignment(DT_CENTER);
    }
    w.previousCard = As<CImageButton>(home->CreateControl("CImageButton", frame::kPreviousCard, m.previousCard));
    w.nextCard = As<CImageButton>(home->CreateControl("CImageButton", frame::kNextCard, m.nextCard));
    if (w.previousCard) {
      w.previousCard->SetImage("img_btn_pre.png", 4);
      w.previousCard->SetTooltip(Text(85));
    }
    if (w.nextCard) {
      w.nextCard->SetImage("img_btn_next.png", 4);
      w.nextCard->SetTooltip(Text(86));
    }
  }
  // Pages are built after the containers and the tab strip. ShowHome runs last, so visibility is
  // set once every control exists.
  BuildPages(client);

  // The caption strip drags the window.
  EnableWndDrag(1);
  SetCaptionRect(m.captionStrip);
  ShowHome();
}

void DeviceMainDlg::BuildPages(CRect client) {
  // One place per slot, in slot order: either a registered page built with its context, or a
  // placeholder when the slot name has no registered page.
  def_.ui.pages.clear();
  for (const PageSlot& slot : PageSlots()) {
    PagePlace place;
    place.slot = &slot;
    place.page = CreateRegisteredPage(slot.name);
    if (place.page) {
      PageContext context;
      context.dialog = this;
      // The slot's container ids are resolved to the frame's containers in the order the slot
      // lists them.
      for (int id : slot.containers) context.containers.push_back(def_.ui.w.containers[static_cast<unsigned>(id)]);
      context.session = session_.get();
      // Goes through Queue, so a page's update codes reach the update worker and all other codes
      // the device worker. The next callback goes straight to the device worker.
      context.queue_command = [this](int code) { Queue(code); };
      context.queue_command_unless_waiting = [this](int code) { worker_.QueueCommandUnlessWaiting(code); };
      context.show_dpi_tip = [this](int dpi) { ShowDpiTipOnUi(dpi); };
      context.show_save_wait = [this] { ShowSaveWaitOnUi(); };
      context.text = [](int number) { return Text(number); };
      context.database = &db_;
      // Empty when no software information is known.
      context.software_version = [this] { return def_.ui.hasSoftware ? def_.ui.software.version : std::string(); };
      context.receiver_version = [this] { return def_.ui.receiverVersion; };
      const std::string name = slot.name;
      // Every other built page is told of a macro change; the page that made it is skipped by slot
      // name, and placeholders have no page. The list is read at call time, so pages built later
      // are included.
      context.macros_changed = [this, name](MacroChange change, int macro_id) {
        for (PagePlace& other : def_.ui.pages)
          if (other.page && name != other.slot->name) other.page->OnMacrosChanged(change, macro_id);
      };
      context.lock_frame = [this](bool lock) {
        // While locked, the tab strip and profile button are disabled.
        for (MControl* c : std::initializer_list<MControl*>{def_.ui.w.tabs, def_.ui.w.profile})
          if (c) c->SetEnabled(lock ? 0 : 1);
      };
      place.page->Build(context);
    } else {
      BuildPlaceholder(place);
    }
    def_.ui.pages.push_back(std::move(place));
  }
  // Laid out with the scale InitUI stored.
  LayoutPages(client, def_.ui.scale);
}

void DeviceMainDlg::BuildPlaceholder(PagePlace& place) {
  // A slot must list at least one container, and its first one holds the placeholder.
  MTabLayout* container = def_.ui.w.containers[static_cast<unsigned>(place.slot->containers.front())];
  if (!container) return;
  Placeholder& p = place.placeholder;
  // The text number is kept so ApplyTexts can translate the caption again.
  p.text = place.slot->tab_text;
  // Frame and caption start over the whole container; LayoutPages gives them their places.
  const CRect r = container->GetRect();
  p.frame = As<MPicture>(container->CreateControl("MPicture", 0, r));
  if (p.frame) {
    p.frame->SetImage("img_area_content.png", 1);
    p.frame->SetShowMode(SHOW_MODE_FRAME, 16);
  }
  p.caption = As<MText>(container->CreateControl("MText", 0, r, Text(p.text).c_str()));
  if (p.caption) {
    p.caption->SetFont(Manager::GetFontName().c_str(), 18, 0);
    p.caption->SetTextColor(kTextColor);
    p.caption->SetAlignment(DT_LEFT, DT_TOP);
  }
  // The settings page is reached by the settings button and left by its return button.
  if (std::string(place.slot->name) == "app_settings") {
    p.back = As<CImageButton>(container->CreateControl("CImageButton", frame::kReturn, r));
    if (p.back) p.back->SetImage("img_return.png", 4);
  }
}

void DeviceMainDlg::LayoutPages(CRect client, double scale) {
  // Computed with an empty logo, used only for the mouse picture's rect, which narrows placeholder
  // frames.
  const MainLayout m = ComputeMainLayout({client, {}, def_.ui.mousePictureSize});
  for (PagePlace& place : def_.ui.pages) {
    MTabLayout* container = def_.ui.w.containers[static_cast<unsigned>(place.slot->containers.front())];
    if (!container) continue;
    const CRect r = container->GetRect();
    if (place.page) {
      place.page->Layout(r, scale);
      continue;
    }
    Placeholder& p = place.placeholder;
    // Device pages leave the mouse picture on their right uncovered.
    CRect frameRect = r;
    // Device placeholders (tab_item other than 0) end 20 px left of the picture but stay at least
    // 300 wide. With r.left 200 and the picture at 900 the right edge is 880; with the picture at
    // 400 it is max(500, 380) = 500.
    if (place.slot->tab_item != 0 && def_.ui.mousePictureSize.cx > 0)
      frameRect.right = std::max(r.left + 300, m.mousePicture.left - 20);
    if (p.frame) p.frame->SetRect(frameRect);
    // The caption is inset 24 px and is 30 px tall. With a 32 by 32 return button at the
    // container's top left, the caption is placed again to the button's right, and that second
    // rect is kept.
    if (p.caption) p.caption->SetRect(CRect(frameRect.left + 24, frameRect.top + 18, frameRect.right - 24, frameRect.top + 48));
    if (p.back) p.back->SetRect(CRect(r.left + 20, r.top + 12, r.left + 52, r.top + 44));
    if (p.back && p.caption)
      p.caption->SetRect(CRect(r.left + 64, r.top + 14, r.right - 24, r.top + 44));
  }
}

void DeviceMainDlg::UISize(CRect client) {
  // Moves every control to the layout for the new client, using the logo and the measured mouse
  // picture. Nothing is created, so controls that failed in InitUI stay null and are skipped.
  FrameWidgets& w = def_.ui.w;
  const ImgResInfo* logoImage = m_pm.AddImgResInfo("logo.png", 1);
  MainLayoutInput input{client, logoImage ? CSize(logoImage->width, logoImage->height) : CSize(),
                        def_.ui.mousePictureSize};
  const MainLayout m = ComputeMainLayout(input);
  def_.ui.scale = m.scale;
  auto place = [](MControl* c, CRect r) {
    if (c) c->SetRect(r);
  };
  place(w.background, m.background);
  place(w.mousePicture, m.mousePicture);
  place(w.captionStrip, m.captionStrip);
  place(w.bottomStrip, m.bottomStrip);
  place(w.logo, m.logo);
  place(w.title, m.title);
  place(w.version, m.version);
  place(w.link, m.link);
  place(w.close, m.close);
  place(w.minimise, m.minimise);
  place(w.settings, m.settings);
  place(w.maximise, m.maximise);
  place(w.battery, m.battery);
  place(w.state, m.state);
  place(w.profile, m.profile);
  place(w.restoreDefaults, m.restoreDefaults);
  place(w.tabBackground, m.tabBackground);
  place(w.tabs, m.tabStrip);
  // Containers follow the same rect rule as in InitUI.
  for (auto& [id, c] : w.containers)
    place(c, id == frame::kHome ? m.home : id == frame::kAppSettings ? m.appSettings : m.pages);
  place(w.cards, m.cards);
  place(w.previousCard, m.previousCard);
  place(w.nextCard, m.nextCard);
  place(w.noDevicePicture, m.noDevicePicture);
  place(w.noDeviceText, m.noDeviceText);
  // The drag area follows the caption strip.
  SetCaptionRect(m.captionStrip);
  LayoutPages(client, m.scale);
}

void DeviceMainDlg::ApplyTexts() {
  // Every text is fetched again by its number. That is why numbers, not texts, are stored for the
  // state line, tab items and placeholders.
  FrameWidgets& w = def_.ui.w;
  def_.profileText = Text(61);
  if (w.title) w.title->SetTitle(Text(1));
  if (w.link) w.link->SetTitle(Text(2));
  if (w.close) w.close->SetTooltip(Text(5));
  if (w.minimise) w.minimise->SetTooltip(Text(6));
  if (w.settings) w.settings->SetTooltip(Text(11));
  if (w.maximise) w.maximise->SetTooltip(Text(7));
  if (w.previousCard) w.previousCard->SetTooltip(Text(85));
  if (w.nextCard) w.nextCard->SetTooltip(Text(86));
  if (w.noDeviceText) w.noDeviceText->SetTitle(Text(56));
  if (w.restoreDefaults) w.restoreDefaults->SetTitle(Text(558));
  if (w.cards) {
    w.cards->SetVersionDesc(Text(15));
    w.cards->SetNoAccessText(Text(710));
  }
  if (w.state) w.state->SetTitle(Text(def_.ui.stateText));
  // The profile label is built from the database's name for the current profile and its number.
  if (w.profile) w.profile->SetTitle(ProfileLabel(db_.GetProfileName(def_.ui.profile), def_.ui.profile));
  if (w.version && def_.ui.hasSoftware) {
    char line[256];
    // snprintf cuts the line at 255 characters.
    std::snprintf(line, sizeof line, "%s: v%s", Text(17).c_str(), def_.ui.software.version.c_str());
    w.version->SetTitle(line);
  }
  if (w.tabs)
    for (int i = 0; i < static_cast<int>(std::size(kTabItems)); ++i) w.tabs->SetItemText(i, Text(kTabItems[i].text));
  for (PagePlace& place : def_.ui.pages) {
    if (place.page) place.page->ApplyTexts();
    else if (place.placeholder.caption) place.placeholder.caption->SetTitle(Text(place.placeholder.text));
  }
  // Runs after the pages, so a line an update check has decided is the last text its label
  // receives.
  ReapplyUpdateLines();
}

}  // namespace tavrick::ui
