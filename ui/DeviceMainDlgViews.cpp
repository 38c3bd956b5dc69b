// What the main window shows (UI thread): tabs, home and device pages, the views the worker posts.
#include "ui/DeviceMainDlg.h"

#include "ui/DeviceMainDlgPrivate.h"
#include "ui/Page.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui {

using namespace DUI;
using namespace mainwin;

namespace {

// Maps a page to the slot name FindPage looks up, such as "light" for Lighting and
// "device_settings" for FirmwareLine. A value the switch does not list falls out of it and gets
// the empty name.
const char* PageNameOf(UiPage page) {
  switch (page) {
    case UiPage::Keys: return "keys";
    case UiPage::Macros: return "macro";
    case UiPage::DpiPerformance: return "dpi";
    case UiPage::Lighting: return "light";
    case UiPage::FirmwareLine: return "device_settings";
  }
  return "";
}

}  // namespace

// ---- views (UI thread) -------------------------------------------------------------------

void DeviceMainDlg::SetStateText(int number) {
  // The number is kept rather than its text, so ApplyTexts can translate the state line again
  // after a language change.
  def_.ui.stateText = number;
  if (def_.ui.w.state) def_.ui.w.state->SetTitle(Text(number));
}

// index is a position in kTabItems, as OnTabChanged reads it, not the tab's item number.
void DeviceMainDlg::SelectTab(int index) {
  MTabCtrl* tabs = def_.ui.w.tabs;
  if (!tabs) return;
  // A selection notifies (code 2), which runs OnTabChanged; selecting the selected item
  // again must still bring its view back.
  if (tabs->GetSelectItem() == index) OnTabChanged(index);
  else tabs->SetSelectItem(index);
}

void DeviceMainDlg::OnTabChanged(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kTabItems))) return;
  FrameWidgets& w = def_.ui.w;
  // The settings page hid every container and the frame's controls; closing it first lets the
  // lines below decide visibility afresh.
  if (def_.ui.appSettingsShown) ShowAppSettings(false);
  const unsigned item = kTabItems[index].item;
  def_.ui.tabItem = static_cast<int>(item);
  // Item 1 is home. tabItem keeps the item number, the same number page slots carry as tab_item.
  const bool home = item == 1;
  // Home shows the cards alone; a device page shows the strip and the mouse's furniture.
  const int device = !home && def_.ui.pagesShown ? 1 : 0;
  // With pagesShown false, even a device tab keeps these hidden.
  for (MControl* c : std::initializer_list<MControl*>{w.tabBackground, w.tabs, w.state, w.profile, w.restoreDefaults, w.battery})
    if (c) c->SetVisible(device);
  const Page* page = nullptr;
  for (const PagePlace& place : def_.ui.pages)
    if (place.slot->tab_item == static_cast<int>(item)) page = place.page.get();
  // The picture needs a device view, an image that loaded with a width, and a page that does not
  // opt out. With no page, only the first two count.
  if (w.mousePicture)
    w.mousePicture->SetVisible(device && def_.ui.mousePictureSize.cx > 0 && (!page || page->ShowsMousePicture()));
  // Only this item's container is shown here; nothing in this method hides the others.
  if (MTabLayout* c = w.containers[kTabItems[index].container]) c->SetVisible(1);
  if (home) {
    const bool any = w.cards && w.cards->GetOnlineDevCount() > 0;
    if (w.cards) w.cards->SetVisible(any);
    if (w.previousCard) w.previousCard->SetVisible(any);
    if (w.nextCard) w.nextCard->SetVisible(any);
    if (w.noDevicePicture) w.noDevicePicture->SetVisible(!any);
    if (w.noDeviceText) w.noDeviceText->SetVisible(!any);
  }
}

void DeviceMainDlg::ShowHome() {
  FrameWidgets& w = def_.ui.w;
  // When the selection changes, its notification runs OnTabChanged too. The direct call covers
  // home already being selected; running it twice sets the same visibility.
  if (w.tabs && w.tabs->GetSelectItem() != kHomeTab) w.tabs->SetSelectItem(kHomeTab);
  OnTabChanged(kHomeTab);
  if (MTabLayout* home = w.containers[frame::kHome]) home->SetVisible(1);
}

void DeviceMainDlg::ShowDevicePages(bool show) {
  // Stored before navigating, because OnTabChanged reads pagesShown to show the frame's device
  // controls.
  def_.ui.pagesShown = show;
  if (!show) {
    ShowHome();
    return;
  }
  SelectTab(kKeysTab);
}

void DeviceMainDlg::ShowAppSettings(bool show) {
  FrameWidgets& w = def_.ui.w;
  def_.ui.appSettingsShown = show;
  MTabLayout* settings = w.containers[frame::kAppSettings];
  // Showing hides the frame's controls and every container but its own. Hiding restores only the
  // settings and maximise buttons; OnTabChanged, which calls this first, brings the rest back.
  if (show) {
    for (MControl* c : std::initializer_list<MControl*>{w.tabBackground, w.tabs, w.mousePicture, w.battery, w.settings, w.maximise})
      if (c) c->SetVisible(0);
    for (auto& [id, c] : w.containers)
      if (c && id != frame::kAppSettings) c->SetVisible(0);
    if (settings) settings->SetVisible(1);
    return;
  }
  if (settings) settings->SetVisible(0);
  if (w.settings) w.settings->SetVisible(1);
  if (w.maximise) w.maximise->SetVisible(1);
}

void DeviceMainDlg::ApplyModelView(const ModelView& view) {
  UiState& ui = def_.ui;
  ui.currentType = view.type;
  ui.hasLighting = view.hasLighting;
  FrameWidgets& w = ui.w;
  // Reset first, so a model without a picture, or one that fails to load, leaves width 0. That
  // hides the picture in OnTabChanged and gives placeholders full width.
  ui.mousePictureSize = CSize();
  if (w.mousePicture) {
    if (!view.picture.empty() && w.mousePicture->SetImage(view.picture.c_str(), 1)) {
      if (const ImgResInfo* info = m_pm.AddImgResInfo(view.picture, 1)) ui.mousePictureSize = CSize(info->width, info->height);
    } else {
      w.mousePicture->SetImage("", 1);
    }
  }
  if (w.tabs) {
    w.tabs->SetItemVisible(kLightTab, view.hasLighting ? 1 : 0);
    // A hidden light tab moves the selection; the view follows.
  }
  if (view.description.custom) customFlags_ = *view.description.custom;
  // Each model's own: no mouse_key means no buttons, no light_info every lighting mode.
  ui.buttonKeys.clear();
  if (view.description.buttons)
    for (const ButtonEntry& b : *view.description.buttons) ui.buttonKeys.push_back(b.key_value);
  ui.lightInfo = view.description.light_info;
  for (PagePlace& place : ui.pages)
    if (place.page) place.page->ApplyDescription(view.description);
  // The new picture size changes the layout, so everything is placed again before the current
  // tab's visibility is reapplied.
  UISize(GetClientRectCached());
  if (w.tabs) OnTabChanged(w.tabs->GetSelectItem());
}

void DeviceMainDlg::ApplyDevicesView(const DevicesView& view) {
  UiState& ui = def_.ui;
  FrameWidgets& w = ui.w;
  ui.records = view.records;
  ui.currentType = view.currentType;
  if (w.cards) {
    // All cards are reset and each known mouse's lock is cleared. Records with a type above 0 and
    // no access then get the lock only; the rest get their mode and online state.
    w.cards->SetAllDeviceState(0);
    for (const MouseRecord& m : ui.mice) w.cards->SetDeviceNoAccess(m.device_type, 0);
    bool any = false;
    for (const DeviceRecordInfo& r : view.records) {
      if (r.device_type > 0 && r.no_access) w.cards->SetDeviceNoAccess(r.device_type, 1);
      if (r.device_type <= 0 || r.no_access) continue;
      w.cards->SetDeviceState(r.device_type, r.connection_mode == kModeWireless ? 1 : 0, r.state > 0 ? 1 : 0);
      w.cards->SetDeviceVersion(r.device_type, r.firmware_version);
      any = true;
    }
    // The selection moves only when at least one accessible record was shown.
    if (any) w.cards->SetSelectDevice(view.currentType);
  }
  // No records, or connection mode -1, means home with state text 50. Otherwise the device pages
  // show with text 52 for wireless and 51 for any other mode.
  if (view.records.empty() || view.connectionMode == -1) {
    SetStateText(50);
    ShowDevicePages(false);
  } else {
    SetStateText(view.connectionMode == kModeWireless ? 52 : 51);
    ShowDevicePages(true);
  }
  DismissPopupsOnUi();
}

int DeviceMainDlg::CurrentCardType() { return def_.ui.w.cards ? def_.ui.w.cards->GetSelectDevice() : 0; }

void DeviceMainDlg::EnterSelectedCard() {
  const int type = CurrentCardType();
  const DeviceRecordInfo* found = nullptr;
  // The first record of the selected type that has a path, is online and is accessible is entered.
  for (const DeviceRecordInfo& r : def_.ui.records)
    if (r.device_type == type && type > 0 && !r.path.empty() && r.state > 0 && !r.no_access) {
      found = &r;
      break;
    }
  if (!found) {
    for (const DeviceRecordInfo& r : def_.ui.records)
      if (r.device_type == type && type > 0 && r.no_access) {
        // Present but not ours to open: say how to get access.
        ShowNotice(710, NoAccessExplanation());
        return;
      }
    ShowNotice(57, Text(56));
    return;
  }
  {
    // The type is handed over under the lock before the command that enters it is queued.
    std::lock_guard lock(def_.worker.handoverLock);
    def_.worker.handover = type;
  }
  // Whatever its model, an online mouse is read back when entered.
  SetStateText(found->connection_mode == kModeWireless ? 52 : 51);
  worker_.QueueCommand(command::kEnterOnlineMouse);
  ShowDevicePages(true);
}

Page* DeviceMainDlg::FindPage(const char* name) {
  PagePlace* place = FindPlace(name);
  return place ? place->page.get() : nullptr;
}

PagePlace* DeviceMainDlg::FindPlace(const char* name) {
  for (PagePlace& place : def_.ui.pages)
    if (std::string(place.slot->name) == name) return &place;
  return nullptr;
}

void DeviceMainDlg::RefreshPageOnUi(UiPage page) {
  // A model without lighting has no light page to refresh. A name that no slot carries refreshes
  // nothing.
  if (page == UiPage::Lighting && !def_.ui.hasLighting) return;
  if (Page* p = FindPage(PageNameOf(page))) p->Refresh();
}

}  // namespace tavrick::ui
