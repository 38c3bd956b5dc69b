// lumet-fields: the device cards and the choice controls on two pages.
//   Devices: one to four cards (every battery band, charging, USB and 2.4G), the battery gauge
//            and the caption of the selected card, and buttons that change them.
//   Choices: combo boxes (20 items, short, disabled), text fields (tip, password, number-only,
//            disabled, a second field to paste into), a check group of two MButton2 and an
//            MComboBox2, and the steppers (0-20, 1-20, 4-20).
// Every notification is logged to the state file (written at once and at exit) with the
// texts and selections, so end-to-end tests read what happened.
//
//   lumet-fields [--page devices|choices] [--state-file FILE] [--exit-after MS] [--x X --y Y]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/Native.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/NumberEdit.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/Manager.h"
#include "widgets/core/MenuWnd.h"

using namespace DUI;

namespace {

// Control ids; the state file names its keys after them, for example combo301 or stepper603.
constexpr unsigned kCards = 57, kGauge = 43, kCaption = 44;
constexpr unsigned kAddCard = 201, kRemoveCard = 202, kBattery = 203, kCharging = 204, kLink = 205, kOffline = 206;
constexpr unsigned kComboLong = 301, kComboShort = 302, kComboDisabled = 303;
constexpr unsigned kEditName = 401, kEditPaste = 402, kEditPassword = 403, kEditNumber = 404, kEditDisabled = 405;
// The group's buttons are made as kGroupLeft + i for i = 0 and 1.
constexpr unsigned kGroupLeft = 501, kGroupCombo = 503;  // the group's buttons are 501 and 502
constexpr UINT kStateTimer = 9001;
constexpr unsigned kStepper = 601, kStepper2 = 602, kStepperRanged = 603;

struct Card {
  const char* name;
  const char* picture;
};
// Indexed by card key minus one: key 1 is the first entry. AddCard takes names and pictures from
// here, and ShowSelected takes the caption.
constexpr Card kKnownCards[] = {
    {"Vela", "device/vela.png"}, {"Kestrel", "device/kestrel.png"}, {"Vela Pro", "device/vela.png"}, {"Kestrel Mini", "device/kestrel.png"}};
// Battery levels indexed by m_battery; the Battery button steps the index 0 to 5 and wraps back to
// 0.
constexpr int kLevels[] = {100, 74, 49, 24, 0, -1};

class FieldsDialog : public MDialog {
 public:
  FieldsDialog(std::string page, std::string stateFile) : m_page(std::move(page)), m_stateFile(std::move(stateFile)) {}

  // Both the caption and the back colour are set before the page is built. The first WriteState
  // makes the state file exist before any notification arrives.
  void InitUI(CRect client) override {
    m_pm.SetCaptionRect(CRect(0, 0, client.Width(), 40));
    m_pm.SetBackColor(RGB(14, 19, 21), RGB(36, 68, 63));
    Label(1, CRect(16, 8, 400, 36), m_page == "choices" ? "Choices" : "Devices", 0xFF49FFE6, 18);
    if (m_page == "choices")
      BuildChoices();
    else
      BuildDevices();
    WriteState();
    // Some changes notify nothing (a list opened, a check taken by the group): the state file
    // follows them too.
    Native::SetTimer(m_hwnd, kStateTimer, 150);
  }

  // Rewrites the state every 150 ms and passes every timer, including this one, on to MDialog.
  void OnTimer(UINT id) override {
    if (id == kStateTimer) WriteState();
    MDialog::OnTimer(id);
  }

  // Each notification is logged as "note id code wParam" before it is dispatched, and the whole
  // state is then rewritten. The log only grows while the dialog lives.
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    m_log.push_back("note " + std::to_string(id) + " " + std::to_string(code) + " " + std::to_string(wParam));
    if (m_page == "choices")
      OnChoices(id, code);
    else
      OnDevices(id, code);
    (void)lParam;
    WriteState();
    return 0;
  }

  // A final write, then the quit message ends Manager::MessageLoop with code 0.
  void OnDestroy() override {
    WriteState();
    Native::PostQuitMessage(0);
  }

 private:
  // A MenuItem used as static text: disabled and without indent. Returns nullptr when the control
  // is not created as a MenuItem.
  MenuItem* Label(unsigned id, CRect r, const char* text, uint32_t color, int size = 14) {
    auto* label = dynamic_cast<MenuItem*>(CreateControl("MenuItem", id, r, text));
    if (!label) return nullptr;
    label->SetFont(Manager::GetFontName().c_str(), size, 0);
    label->SetTextColor(Color(color));
    label->SetIndent(0);
    label->SetEnabled(0);
    return label;
  }
  MenuItem* Button(unsigned id, CRect r, const char* text) {
    auto* b = dynamic_cast<MenuItem*>(CreateControl("MenuItem", id, r, text));
    if (!b) return nullptr;
    b->SetTextColor(Color(0xFFE6F0EE));
    b->SetImage("img_menu_item.png", 4);
    b->SetIndent(10);
    return b;
  }
  template <class T>
  T* Make(const char* cls, unsigned id, CRect r, const char* title = "", int enabled = 1) {
    // dynamic_cast yields nullptr when creation fails or makes another type, so callers check the
    // result.
    return dynamic_cast<T*>(CreateControl(cls, id, r, title, 1, enabled));
  }
  // Steppers and the group combo live in panels only: they are made by the panel's factory.
  template <class T>
  T* MakeInPanel(const char* cls, unsigned id, CRect r, const char* title = "") {
    // Returns nullptr until m_panel exists, so BuildChoices creates the panel before the group and
    // the steppers.
    return m_panel ? dynamic_cast<T*>(m_panel->CreateControl(cls, id, r, title, 1, 1)) : nullptr;
  }

  // --- Devices -------------------------------------------------------------------------------

  void BuildDevices() {
    m_cards = Make<CDeviceList>("CDeviceList", kCards, CRect(10, 48, 990, 558));
    m_gauge = Make<BatteryCtrl>("BatteryCtrl", kGauge, CRect(880, 12, 960, 32));
    m_caption = Make<CDeviceState>("CDeviceState", kCaption, CRect(620, 8, 860, 36));
    // If any of the three is missing, the page is left without cards.
    if (!m_cards || !m_gauge || !m_caption) return;
    m_cards->SetBatteryBkg("icon/icon_battery_bkg.png");
    m_cards->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
    m_cards->SetDevModeImage("device_mode.png");
    m_gauge->SetImage("icon/icon_battery_bkg.png", 1);
    m_gauge->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
    m_caption->SetTextColor(Color(0xFFE6F0EE));
    AddCard();
    AddCard();
    // Card 1 is marked charging at level index 0 (100), and card 2 is moved to index 2 (49);
    // selecting card 1 then fills the caption and gauge.
    m_charging[0] = 1;
    m_cards->SetDeviceBattery(1, 1, kLevels[m_battery[0]]);
    m_battery[1] = 2;
    m_cards->SetDeviceBattery(2, 0, kLevels[m_battery[1]]);
    m_cards->SetSelectDevice(1);
    const char* names[] = {"Add card", "Remove card", "Battery", "Charging", "USB / 2.4G", "First offline"};
    // Six buttons with ids 201 to 206 in the order of names, 160 px apart: i = 2 places Battery
    // from x = 340 to 490.
    for (unsigned i = 0; i < 6; ++i) Button(kAddCard + i, CRect(20 + 160 * static_cast<int>(i), 574, 170 + 160 * static_cast<int>(i), 604), names[i]);
    ShowSelected();
  }

  void AddCard() {
    // At most four cards, the size of kKnownCards and of each per-card array.
    if (m_cardCount >= 4) return;
    const Card& c = kKnownCards[m_cardCount];
    // Keys are 1-based and equal the card count after the increment.
    const int key = ++m_cardCount;
    m_cards->AddDevice(c.name, key, c.picture);
    // The second argument alternates by key parity: 0 for odd keys and 1 for even keys.
    m_cards->SetDeviceState(key, key % 2 == 1 ? 0 : 1, 1);
    // The starting level follows the key: key 3 gives index 2 (49), and the index is recorded for
    // the Battery button.
    m_cards->SetDeviceBattery(key, 0, kLevels[(key - 1) % 6]);
    m_battery[key - 1] = (key - 1) % 6;
  }

  void ShowSelected() {
    const int key = m_cards->GetSelectDevice();
    // With no selection (key 0 or less), the caption shows a placeholder and the gauge gets level
    // -1.
    if (key <= 0) {
      m_caption->SetTitle("No mouse");
      m_gauge->SetBatteryInfo(-1, 0);
      return;
    }
    m_caption->SetTitle(kKnownCards[key - 1].name);
    m_gauge->SetBatteryInfo(kLevels[m_battery[key - 1]], m_charging[key - 1]);
  }

  void OnDevices(unsigned id, unsigned code) {
    // Only clicks act here; every notification has already been logged by OnMessage.
    if (code != NOTIFY_CLICK || !m_cards) return;
    const int key = m_cards->GetSelectDevice();
    switch (id) {
      case kAddCard:
        AddCard();
        break;
      case kRemoveCard: {
        // The list has no removal: rebuild it without the last card.
        const int keep = std::max(0, m_cardCount - 1);
        m_cards->ClearList();
        m_cardCount = 0;
        for (int i = 0; i < keep; ++i) AddCard();
        break;
      }
      case kBattery:
        if (key > 0) {
          m_battery[key - 1] = (m_battery[key - 1] + 1) % 6;
          m_cards->SetDeviceBattery(key, m_charging[key - 1], kLevels[m_battery[key - 1]]);
        }
        break;
      case kCharging:
        if (key > 0) {
          // Toggles the flag between 0 and 1 and resends the current level.
          m_charging[key - 1] ^= 1;
          m_cards->SetDeviceBattery(key, m_charging[key - 1], kLevels[m_battery[key - 1]]);
        }
        break;
      case kLink:
        if (key > 0) {
          // The card counts as on USB only when GetDeviceState is non-zero and its stored flag is
          // set. Both state slots are then switched to the other link and the flipped flag is
          // stored.
          const bool usb = m_cards->GetDeviceState(key) && m_usb[key - 1];
          m_cards->SetDeviceState(key, 0, usb ? 0 : 1);
          m_cards->SetDeviceState(key, 1, usb ? 1 : 0);
          m_usb[key - 1] = !usb;
        }
        break;
      case kOffline:
        if (m_cardCount > 0) {
          m_offline = !m_offline;
          // Always acts on card 1, whatever card is selected.
          m_cards->SetDeviceState(1, 0, m_offline ? 0 : 1);
          m_cards->SetDeviceState(1, 1, 0);
        }
        break;
      default:
        break;
    }
    // The caption and gauge are refreshed after every click, so removing the selected card is
    // shown too.
    ShowSelected();
  }

  // --- Choices -------------------------------------------------------------------------------

  void BuildChoices() {
    Label(2, CRect(30, 52, 300, 72), "Sensitivity (20 steps)", 0xFF9FB3B0);
    m_long = Make<MComboBox>("MComboBox", kComboLong, CRect(30, 76, 250, 108));
    Label(3, CRect(280, 52, 520, 72), "Report rate", 0xFF9FB3B0);
    m_short = Make<MComboBox>("MComboBox", kComboShort, CRect(280, 76, 500, 108));
    Label(4, CRect(530, 52, 760, 72), "Disabled", 0xFF9FB3B0);
    m_disabled = Make<MComboBox>("MComboBox", kComboDisabled, CRect(530, 76, 750, 108), "", 0);
    // Returns before filling if any combo is missing, so the lists below only touch created
    // controls.
    for (MComboBox* c : {m_long, m_short, m_disabled}) {
      if (!c) return;
      c->SetImage("img_combobox.png", 4);
    }
    // Twenty items from 400 to 8000 DPI in steps of 400; SelectData(1600) picks the fourth item by
    // its data value.
    for (int i = 1; i <= 20; ++i) m_long->AddItem(std::to_string(i * 400) + " DPI", i * 400);
    m_long->SelectData(1600);
    for (int hz : {125, 250, 500, 1000}) m_short->AddItem(std::to_string(hz) + " Hz", hz);
    m_short->SelectData(1000);
    m_disabled->AddItem("Locked", 1);
    m_disabled->SetCurSel(0);

    struct Field {
      unsigned id;
      CRect rect;
      const char* label;
      const char* tip;
    };
    const Field fields[] = {
        {kEditName, CRect(30, 160, 330, 196), "Profile name", "Type a name"},
        {kEditPaste, CRect(360, 160, 660, 196), "Paste here", "Paste a name"},
        {kEditPassword, CRect(30, 240, 330, 276), "Password", "Secret"},
        {kEditNumber, CRect(360, 240, 660, 276), "Numbers only", "0-9"},
        {kEditDisabled, CRect(690, 240, 990, 276), "Disabled", ""},
    };
    for (const Field& f : fields) {
      // Each label sits in a 20 px band just above its field, from 24 px to 4 px above its top.
      Label(f.id + 100, CRect(f.rect.left, f.rect.top - 24, f.rect.right, f.rect.top - 4), f.label, 0xFF9FB3B0);
      auto* e = Make<MEdit>("MEdit", f.id, f.rect, "", f.id == kEditDisabled ? 0 : 1);
      if (!e) continue;
      e->SetImage("img_edit.png", 4);
      e->SetTipInfo(f.tip);
      m_edits.push_back(e);
    }
    // The fixed indices rely on all five fields being created, in the order of fields.
    if (m_edits.size() == 5) {
      m_edits[2]->EnablePassWord(1);
      m_edits[2]->SetEditText("hunter2");
      m_edits[3]->SetNumberOnly(1);
      m_edits[3]->SetLimitText(5);
      m_edits[4]->SetEditText("Read only here");
    }

    // The panel covers y 290 to 460 and is added to the manager before InitControl. The group and
    // the steppers are then made through it.
    m_panel = new MPanel(this, 700, CRect(0, 290, 1000, 460), 1);
    m_pm.AddControl(m_panel);
    m_panel->InitControl(&m_pm);
    // A check group of two buttons and a combo box: choosing one unchecks the others.
    Label(5, CRect(30, 300, 500, 320), "Button function (one of three)", 0xFF9FB3B0);
    const char* names[] = {"Left click", "Right click"};
    for (unsigned i = 0; i < 2; ++i) {
      auto* b = MakeInPanel<MButton2>("MButton2", kGroupLeft + i, CRect(30 + 150 * static_cast<int>(i), 324, 170 + 150 * static_cast<int>(i), 356), names[i]);
      if (!b) continue;
      b->SetTitle(names[i]);
      b->SetImage("img_button2.png", 4);
      m_group.push_back(b);
    }
    m_groupCombo = MakeInPanel<MComboBox2>("MComboBox2", kGroupCombo, CRect(330, 324, 530, 356));
    if (m_groupCombo) {
      m_groupCombo->SetImage("img_combobox.png", 4);
      for (int i = 1; i <= 3; ++i) m_groupCombo->AddItem("Macro " + std::to_string(i), i);
      m_groupCombo->SetCurSel(0);
    }
    // The first group button starts checked; the group unchecks the others when another is chosen.
    if (!m_group.empty()) m_group[0]->SetCheck(1);

    // Steppers: 0-20 from 19, 1-20 from 1, 4-20 from 4.
    Label(6, CRect(30, 380, 600, 400), "Steppers: 0-20, 1-20, 4-20", 0xFF9FB3B0);
    // The second stepper is made as a NumberEdit2 and kept in the same list as the others.
    m_steppers = {MakeInPanel<NumberEdit>("NumberEdit", kStepper, CRect(30, 404, 140, 432)),
                  MakeInPanel<NumberEdit2>("NumberEdit2", kStepper2, CRect(170, 404, 280, 432)),
                  MakeInPanel<NumberEdit>("NumberEdit", kStepperRanged, CRect(310, 404, 420, 432))};
    const char* starts[] = {"19", "1", "4"};
    for (size_t i = 0; i < m_steppers.size(); ++i)
      if (m_steppers[i]) m_steppers[i]->SetEditText(starts[i]);
    // Only the third stepper gets an explicit range.
    if (m_steppers[2]) m_steppers[2]->SetRange(4, 20);
  }

  // The Choices page only logs its notifications; the state file records the controls' values.
  void OnChoices(unsigned, unsigned) {}

  // --- state -----------------------------------------------------------------------------------

  void WriteState() {
    // Without --state-file nothing is written.
    if (m_stateFile.empty()) return;
    // Written beside the file and renamed over it: a reader never sees a half-written file.
    const std::string temporary = m_stateFile + ".new";
    WriteStateTo(temporary);
    std::rename(temporary.c_str(), m_stateFile.c_str());
  }

  void WriteStateTo(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << "page=" << m_page << "\n";
    if (m_cards) {
      out << "cards=" << m_cards->GetOnlineDevCount() << "\n";
      out << "selected_device=" << m_cards->GetSelectDevice() << "\n";
    }
    for (MComboBox* c : {m_long, m_short, m_disabled})
      if (c) out << "combo" << c->GetControlID() << "=" << c->GetCurSel() << " " << c->GetTitle() << "\n";
    for (MEdit* e : m_edits) out << "edit" << e->GetControlID() << "=" << e->GetEditText() << "\n";
    for (MButton2* b : m_group) out << "check" << b->GetControlID() << "=" << b->GetCheck() << "\n";
    if (m_groupCombo) out << "check" << kGroupCombo << "=" << m_groupCombo->GetCheck() << "\n";
    for (NumberEdit* n : m_steppers)
      if (n) out << "stepper" << n->GetControlID() << "=" << n->GetEditText() << "\n";
    // The notification log comes last, in the order the notifications arrived.
    for (const std::string& line : m_log) out << line << "\n";
  }

  std::string m_page, m_stateFile;
  std::vector<std::string> m_log;
  CDeviceList* m_cards = nullptr;
  BatteryCtrl* m_gauge = nullptr;
  CDeviceState* m_caption = nullptr;
  int m_cardCount = 0;
  // Per-card values indexed by key minus one, kept across rebuilds by Remove card.
  int m_battery[4] = {0, 0, 0, 0};
  int m_charging[4] = {0, 0, 0, 0};
  // The starting USB flags alternate by card, read by the USB / 2.4G button.
  bool m_usb[4] = {true, false, true, false};
  bool m_offline = false;
  MComboBox *m_long = nullptr, *m_short = nullptr, *m_disabled = nullptr;
  std::vector<MEdit*> m_edits;
  std::vector<MButton2*> m_group;
  MComboBox2* m_groupCombo = nullptr;
  MPanel* m_panel = nullptr;
  std::vector<NumberEdit*> m_steppers;
};

}  // namespace

int main(int argc, char** argv) {
  // The options are parsed here rather than with ParseDemoOptions, to add --page and --state-file;
  // unknown arguments and a trailing option without a value are ignored.
  int exitAfter = 0, x = 100, y = 100;
  std::string page = "devices", stateFile;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc) exitAfter = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--x") && i + 1 < argc) x = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--y") && i + 1 < argc) y = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--page") && i + 1 < argc) page = argv[++i];
    else if (!std::strcmp(argv[i], "--state-file") && i + 1 < argc) stateFile = argv[++i];
  }
  // Checked before the display is opened, so a bad page exits with 2 without needing a display.
  if (page != "devices" && page != "choices") {
    std::fprintf(stderr, "lumet-fields: unknown page \"%s\" (devices, choices)\n", page.c_str());
    return 2;
  }
  if (!Native::Initialize()) {
    std::fprintf(stderr, "lumet-fields: no display\n");
    return 2;
  }
  int code;
  {
    FieldsDialog dialog(page, stateFile);
    if (!dialog.Create(nullptr, "Lumet Fields", 0x96000000, 0, CRect(x, y, x + 1000, y + 620))) return 1;
    if (exitAfter > 0)
      Native::SetTimer(nullptr, 0, static_cast<UINT>(exitAfter), [](HWND, UINT, uintptr_t, DWORD) {
        Native::PostQuitMessage(3);
      });
    code = Manager::MessageLoop();
  }
  Native::Shutdown();
  return code;
}
