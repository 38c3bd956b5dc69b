#pragma once
// The main window's state, kept apart from its behaviour (DeviceMainDlg). Two halves with
// one owner each: what the UI thread shows (the widgets, the view, the copies the worker
// posted) and what the worker decides (the current model, opened database, description).
// Neither half is touched by the other thread; values cross only as posted copies or
// through the guarded hand-over.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/DeviceConfig.h"
#include "device/DeviceDescription.h"
#include "device/DeviceCatalogue.h"
#include "device/DeviceManager.h"
#include "store/MouseDefaults.h"
#include "ui/Page.h"

namespace DUI {
class MControl;
class MPicture;
class MText;
class CTextButton;
class CImageButton;
class CIconButton;
class MButton;
class MTabCtrl;
class MTabLayout;
class BatteryCtrl;
class CDeviceState;
class CDeviceList;
}  // namespace DUI

namespace tavrick::ui {

// Frame control ids.
namespace frame {
inline constexpr unsigned kBackground = 30, kMousePicture = 31, kCaptionStrip = 32, kBottomStrip = 33;
inline constexpr unsigned kLogo = 34, kTitle = 35, kVersion = 36, kLink = 37;
inline constexpr unsigned kClose = 38, kMinimise = 39, kSettings = 40, kMaximise = 41;
inline constexpr unsigned kBattery = 43, kState = 44, kProfile = 45, kRestoreDefaults = 46;
inline constexpr unsigned kTabBackground = 47, kTabs = 48;
inline constexpr unsigned kHome = 49, kAppSettings = 56;
inline constexpr unsigned kCards = 57, kNoDevicePicture = 58, kNoDeviceText = 59;
inline constexpr unsigned kPreviousCard = 60, kNextCard = 61;
inline constexpr unsigned kReturn = 273;  // the settings page's way back
}  // namespace frame

// Controls of the settings pages that the main window handles, whichever page shows them:
// they act on the worker's mouse and the update service.
inline constexpr unsigned kReceiverVersionLine = 243;
inline constexpr unsigned kFirmwareCheckButton = 248;
inline constexpr unsigned kDeviceRestoreDefaults = 250;
inline constexpr unsigned kSoftwareCheckButton = 276;
inline constexpr unsigned kAppRestoreDefaults = 277;

namespace frame {
}  // namespace frame

// Tab items in strip order: item id, text, icon, container.
struct TabItem {
  unsigned item;
  int text;
  const char* icon;
  unsigned container;
};
inline constexpr TabItem kTabItems[] = {
    {1, 71, "icon/tab_home.png", frame::kHome},  {2, 72, "icon/tab_key.png", 50},
    {3, 73, "icon/tab_dpi.png", 52},              {4, 74, "icon/tab_macro.png", 53},
    {5, 75, "icon/tab_light.png", 54},            {7, 76, "icon/tab_set.png", 55},
};
inline constexpr int kHomeTab = 0;   // index of the home item
inline constexpr int kKeysTab = 1;   // index of the keys item
inline constexpr int kLightTab = 4;  // index of the light item

// The frame widgets, created by InitUI and owned by the dialog's widget tree.
struct FrameWidgets {
  DUI::MPicture* background = nullptr;
  DUI::MPicture* mousePicture = nullptr;
  DUI::MPicture* captionStrip = nullptr;
  DUI::MPicture* bottomStrip = nullptr;
  DUI::MPicture* logo = nullptr;
  DUI::MText* title = nullptr;
  DUI::MText* version = nullptr;
  DUI::CTextButton* link = nullptr;
  DUI::CImageButton* close = nullptr;
  DUI::CImageButton* minimise = nullptr;
  DUI::CImageButton* settings = nullptr;
  DUI::CImageButton* maximise = nullptr;
  DUI::BatteryCtrl* battery = nullptr;
  DUI::CDeviceState* state = nullptr;
  DUI::CIconButton* profile = nullptr;
  DUI::MButton* restoreDefaults = nullptr;
  DUI::MPicture* tabBackground = nullptr;
  DUI::MTabCtrl* tabs = nullptr;
  std::map<unsigned, DUI::MTabLayout*> containers;  // 49-56
  DUI::CDeviceList* cards = nullptr;
  DUI::MPicture* noDevicePicture = nullptr;
  DUI::MText* noDeviceText = nullptr;
  DUI::CImageButton* previousCard = nullptr;
  DUI::CImageButton* nextCard = nullptr;
};

// A page place nobody registered: a frame, a caption and, for the settings page, the way back.
struct Placeholder {
  DUI::MPicture* frame = nullptr;
  DUI::MText* caption = nullptr;
  DUI::CImageButton* back = nullptr;
  int text = 0;
};

// One page place as the window holds it: a registered page or a placeholder.
struct PagePlace {
  const PageSlot* slot = nullptr;
  std::unique_ptr<Page> page;
  Placeholder placeholder;
};

// What the worker tells the UI about one model once it is current.
struct ModelView {
  int type = 0;
  std::string name;
  std::string picture;  // skin-relative ("device/vela.png"), empty: none
  bool hasLighting = true;
  MainWindowDescription description;
};

// What the worker tells the UI after a device-state refresh.
struct DevicesView {
  std::vector<DeviceRecordInfo> records;
  int currentType = 0;
  int connectionMode = -1;  // the device manager's state: -1 none, 0 wired, 1 wireless
};

// UI thread only.
struct UiState {
  FrameWidgets w;
  std::vector<PagePlace> pages;
  std::vector<MouseRecord> mice;  // one per card, in configuration order
  std::vector<std::pair<MouseRecord, ModeRecord>> modes;
  std::vector<SupportedVariant> variants;
  SoftwareInfo software;
  bool hasSoftware = false;
  double scale = 1.0;
  int currentType = 0;     // the model the worker made current, as last posted
  int profile = 1;
  bool hasLighting = true;
  // The current model's buttons ("key_value" of each) and its light_info, as its
  // description gave them: what a profile file may set.
  std::vector<int> buttonKeys;
  std::optional<LightInfo> lightInfo;
  bool pagesShown = false;  // the device pages of an online mouse are shown
  bool appSettingsShown = false;
  int stateText = 50;       // the text number shown by the state text
  int tabItem = 1;          // item id of the selected tab
  std::vector<DeviceRecordInfo> records;  // the last refresh's records
  DUI::CSize mousePictureSize;
  std::string receiverVersion;
  // What the update checks last set on the settings pages (labels 275, 246; buttons 276,
  // 248), by control id: applied at once when the control exists, kept for pages built later.
  std::map<int, std::string> updateLabels;
  std::map<int, bool> updateButtons;
};

// Worker thread only, except `handover`, which the UI fills under `handoverLock`.
struct WorkerState {
  int currentType = 0;  // 0: no model made current yet
  std::string description;  // device_attr of the current model
  std::mutex handoverLock;
  std::optional<int> handover;  // a card the user entered, applied before command 4
  std::string firmwareAddress;  // the current model's, "" when its description has none
  std::map<int, std::string> receiverVersions;  // by device type, as last read this run
  // Each model's description as read from its file, by device_attr: read once a run, so a
  // model switch parses nothing. Every entry starts from defaults, so no model's values
  // leak into another's.
  std::map<std::string, DeviceDescription> descriptions;
  // The model to remember in the settings file (0: nothing waits). Written, and the previous
  // model's database checkpointed, after the first exchange of the command that made it
  // current, so neither sync holds the mouse's first report back.
  int typeToRemember = 0;
};

struct DeviceMainDef {
  UiState ui;
  WorkerState worker;
  // Read by both threads, written only before the worker starts.
  std::vector<MouseRecord> miceShared;
  std::vector<SupportedVariant> variantsShared;
  std::string dataFolder;
  std::string profileText;  // text 61, the name stem of new profiles
};

}  // namespace tavrick::ui
