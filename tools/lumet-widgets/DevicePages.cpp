// The gallery's pages of the device controls.
//   Devices: one to four cards (every battery band, charging, USB and 2.4G), the battery gauge
//            and the caption of the selected card, and buttons that change them.
//   Choices: combo boxes (20 items, short, disabled), text fields (tip, password, number-only,
//            disabled, a second field to paste into), a check group of two MButton2 and an
//            MComboBox2, and the steppers (0-20, 1-20, 4-20).
#include <algorithm>
#include <string>
#include <vector>

#include "tools/lumet-widgets/Gallery.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/NumberEdit.h"

namespace gallery {

namespace {

// --- Devices ---------------------------------------------------------------------------------

constexpr unsigned kCards = 57, kGauge = 43, kCaption = 44;
// Build makes these buttons as kAddCard + i, so the six ids must stay consecutive and in the same
// order as its names array.
constexpr unsigned kAddCard = 201, kRemoveCard = 202, kBattery = 203, kCharging = 204, kLink = 205, kOffline = 206;

struct Card {
  const char* name;
  const char* picture;
};
// Card key k always uses entry k-1. A rebuild therefore gives the same name and picture back to
// the same position.
constexpr Card kKnownCards[] = {{"Vela", "device/vela.png"},
                                {"Kestrel", "device/kestrel.png"},
                                {"Vela Pro", "device/vela.png"},
                                {"Kestrel Mini", "device/kestrel.png"}};
// OnNotify cycles the battery index through all six values. The last value, -1, is also what the
// gauge gets when no card is selected.
constexpr int kLevels[] = {100, 74, 49, 24, 0, -1};

class DevicesPage : public Page {
 public:
  // Builds the card list, gauge and caption, adds two cards with different battery states and then
  // the six control buttons. ShowSelected runs last so the caption and gauge match the selection.
  void Build(PageBuilder& b) override {
    m_cards = b.Make<CDeviceList>("CDeviceList", kCards, CRect(10, 48, 990, 558));
    m_gauge = b.Adopt(new BatteryCtrl(b.Page(), kGauge, b.At(880, 12, 960, 32), "", 1, 1));
    m_caption = b.Adopt(new CDeviceState(b.Page(), kCaption, b.At(620, 8, 860, 36), "", 1, 1));
    if (!m_cards) return;
    m_cards->SetBatteryBkg("icon/icon_battery_bkg.png");
    m_cards->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
    m_cards->SetDevModeImage("device_mode.png");
    m_gauge->SetImage("icon/icon_battery_bkg.png", 1);
    m_gauge->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
    m_caption->SetTextColor(Color(kTextColor));
    // After these two calls card 1 shows 100 and card 2 shows 74. The lines below make card 1
    // charging and move card 2 to index 2, which is 49.
    AddCard();
    AddCard();
    m_charging[0] = 1;
    m_cards->SetDeviceBattery(1, 1, kLevels[m_battery[0]]);
    m_battery[1] = 2;
    m_cards->SetDeviceBattery(2, 0, kLevels[m_battery[1]]);
    m_cards->SetSelectDevice(1);
    const char* names[] = {"Add card", "Remove card", "Battery", "Charging", "USB / 2.4G", "First offline"};
    // The buttons are 150 wide at a pitch of 160. The sixth one spans x 820-970.
    for (unsigned i = 0; i < 6; ++i) {
      const int x = 20 + 160 * static_cast<int>(i);
      b.Button(kAddCard + i, CRect(x, 574, x + 150, 606), names[i]);
    }
    ShowSelected();
  }

  void OnNotify(unsigned id, unsigned code, unsigned long) override {
    if (code != NOTIFY_CLICK || !m_cards) return;
    // The selection is read once, before any change. The add and remove cases do not use it, and
    // ShowSelected reads it again afterwards.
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
          // The index wraps after 5. For example, card 2 at index 5 (-1) returns to index 0 (100).
          m_battery[key - 1] = (m_battery[key - 1] + 1) % 6;
          m_cards->SetDeviceBattery(key, m_charging[key - 1], kLevels[m_battery[key - 1]]);
        }
        break;
      case kCharging:
        if (key > 0) {
          // XOR with 1 flips the flag between 0 and 1.
          m_charging[key - 1] ^= 1;
          m_cards->SetDeviceBattery(key, m_charging[key - 1], kLevels[m_battery[key - 1]]);
        }
        break;
      case kLink:
        if (key > 0) {
          // Only when the list reports a nonzero state and the page's flag says USB is the card
          // treated as USB. It then writes opposite values to state slots 0 and 1 and flips its
          // flag, so the next click reverses the change.
          const bool usb = m_cards->GetDeviceState(key) && m_usb[key - 1];
          m_cards->SetDeviceState(key, 0, usb ? 0 : 1);
          m_cards->SetDeviceState(key, 1, usb ? 1 : 0);
          m_usb[key - 1] = !usb;
        }
        break;
      case kOffline:
        // Only card 1 is affected. Slot 0 goes to 0 while it is offline and back to 1 after, and
        // slot 1 is cleared either way.
        if (m_cardCount > 0) {
          m_offline = !m_offline;
          m_cards->SetDeviceState(1, 0, m_offline ? 0 : 1);
          m_cards->SetDeviceState(1, 1, 0);
        }
        break;
      default:
        break;
    }
    ShowSelected();
  }

 private:
  // Keys are 1-based and equal the count after the increment, with a limit of four cards. Odd keys
  // set state slot 0 and even keys set slot 1. Battery starts at kLevels[key-1], so key 3 gets 49;
  // with at most four keys the %6 never wraps.
  void AddCard() {
    if (m_cardCount >= 4) return;
    const Card& c = kKnownCards[m_cardCount];
    const int key = ++m_cardCount;
    m_cards->AddDevice(c.name, key, c.picture);
    m_cards->SetDeviceState(key, key % 2 == 1 ? 0 : 1, 1);
    m_cards->SetDeviceBattery(key, 0, kLevels[(key - 1) % 6]);
    m_battery[key - 1] = (key - 1) % 6;
  }

  // A key of zero or below means nothing is selected. The caption then reads "No mouse" and the
  // gauge gets level -1, not charging.
  void ShowSelected() {
    const int key = m_cards->GetSelectDevice();
    if (key <= 0) {
      m_caption->SetTitle("No mouse");
      m_gauge->SetBatteryInfo(-1, 0);
      return;
    }
    m_caption->SetTitle(kKnownCards[key - 1].name);
    m_gauge->SetBatteryInfo(kLevels[m_battery[key - 1]], m_charging[key - 1]);
  }

  CDeviceList* m_cards = nullptr;
  BatteryCtrl* m_gauge = nullptr;
  CDeviceState* m_caption = nullptr;
  int m_cardCount = 0;
  // These arrays are indexed by key-1, and their four slots match AddCard's limit of four cards.
  int m_battery[4] = {0, 0, 0, 0};
  int m_charging[4] = {0, 0, 0, 0};
  // The flag starts true for keys 1 and 3, the odd keys that AddCard places in slot 0.
  bool m_usb[4] = {true, false, true, false};
  bool m_offline = false;
};

// --- Choices ---------------------------------------------------------------------------------

constexpr unsigned kComboLong = 301, kComboShort = 302, kComboDisabled = 303;
constexpr unsigned kEditName = 401, kEditPaste = 402, kEditPassword = 403, kEditNumber = 404, kEditDisabled = 405;
// Build creates the group's buttons as kGroupLeft + i, giving ids 501 and 502.
constexpr unsigned kGroupLeft = 501, kGroupCombo = 503;  // the group's buttons are 501 and 502
constexpr unsigned kStepper = 601, kStepper2 = 602, kStepperRanged = 603;

class ChoicesPage : public Page {
 public:
  // Builds three combo boxes, five text fields with labels, a check group of two MButton2 and an
  // MComboBox2, and three steppers.
  void Build(PageBuilder& b) override {
    b.Label(2, CRect(30, 52, 300, 72), "Sensitivity (20 steps)");
    auto* longer = b.Make<MComboBox>("MComboBox", kComboLong, CRect(30, 76, 250, 108));
    b.Label(3, CRect(280, 52, 520, 72), "Report rate");
    auto* shorter = b.Make<MComboBox>("MComboBox", kComboShort, CRect(280, 76, 500, 108));
    b.Label(4, CRect(530, 52, 760, 72), "Disabled");
    auto* disabled = b.Make<MComboBox>("MComboBox", kComboDisabled, CRect(530, 76, 750, 108), "", 0);
    // If any combo box failed, Build returns here and skips everything below. This is because the
    // item lists that follow use all three boxes without checking them.
    for (MComboBox* c : {longer, shorter, disabled}) {
      if (!c) return;
      c->SetImage("img_combobox.png", 4);
    }
    // Items run from 400 to 8000 DPI in steps of 400, and each item's data equals its DPI value.
    // SelectData(1600) therefore picks the fourth item.
    for (int i = 1; i <= 20; ++i) longer->AddItem(std::to_string(i * 400) + " DPI", i * 400);
    longer->SelectData(1600);
    for (int hz : {125, 250, 500, 1000}) shorter->AddItem(std::to_string(hz) + " Hz", hz);
    shorter->SelectData(1000);
    disabled->AddItem("Locked", 1);
    disabled->SetCurSel(0);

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
    std::vector<MEdit*> edits;
    for (const Field& f : fields) {
      // Each label takes id f.id + 50 (451-455) and sits 24 px above its field, 20 px high.
      b.Label(f.id + 50, CRect(f.rect.left, f.rect.top - 24, f.rect.right, f.rect.top - 4), f.label);
      auto* e = b.Make<MEdit>("MEdit", f.id, f.rect, "", f.id == kEditDisabled ? 0 : 1);
      if (!e) continue;
      e->SetImage("img_edit.png", 4);
      e->SetTipInfo(f.tip);
      edits.push_back(e);
    }
    // Fixed indexes are used only when all five fields exist. If one failed, the positions would
    // shift onto the wrong fields.
    if (edits.size() == 5) {
      edits[2]->EnablePassWord(1);
      edits[2]->SetEditText("hunter2");
      edits[3]->SetNumberOnly(1);
      // The number-only field accepts at most 5 characters.
      edits[3]->SetLimitText(5);
      edits[4]->SetEditText("Read only here");
    }

    // A check group of two buttons and a combo box: choosing one unchecks the others.
    b.Label(5, CRect(30, 300, 500, 320), "Button function (one of three)");
    const char* names[] = {"Left click", "Right click"};
    MButton2* first = nullptr;
    for (unsigned i = 0; i < 2; ++i) {
      const int x = 30 + 150 * static_cast<int>(i);
      auto* m = b.Make<MButton2>("MButton2", kGroupLeft + i, CRect(x, 324, x + 140, 356));
      if (!m) continue;
      m->SetTitle(names[i]);
      m->SetImage("img_button2.png", 4);
      m->SetTextColor(Color(kTextColor));
      // Keeps the first button that was actually created, so the group still starts with one
      // checked button even if the first one failed.
      if (!first) first = m;
    }
    if (auto* groupCombo = b.Make<MComboBox2>("MComboBox2", kGroupCombo, CRect(330, 324, 530, 356))) {
      groupCombo->SetImage("img_combobox.png", 4);
      for (int i = 1; i <= 3; ++i) groupCombo->AddItem("Macro " + std::to_string(i), i);
      groupCombo->SetCurSel(0);
    }
    if (first) first->SetCheck(1);

    // Steppers: 0-20 from 19, 1-20 from 1, 4-20 from 4.
    b.Label(6, CRect(30, 380, 600, 400), "Steppers: 0-20, 1-20, 4-20");
    // The middle stepper is an NumberEdit2 held through a NumberEdit pointer. The starting texts
    // are 19, 1 and 4.
    NumberEdit* steppers[] = {b.Make<NumberEdit>("NumberEdit", kStepper, CRect(30, 404, 140, 432)),
                              b.Make<NumberEdit2>("NumberEdit2", kStepper2, CRect(170, 404, 280, 432)),
                              b.Make<NumberEdit>("NumberEdit", kStepperRanged, CRect(310, 404, 420, 432))};
    const char* starts[] = {"19", "1", "4"};
    for (int i = 0; i < 3; ++i)
      if (steppers[i]) steppers[i]->SetEditText(starts[i]);
    // Only the third stepper gets an explicit range here, and its start of 4 is the low end of
    // that range.
    if (steppers[2]) steppers[2]->SetRange(4, 20);
  }
};

}  // namespace

// Each call returns a new, unbuilt page. Its controls appear only when Build runs.
std::unique_ptr<Page> MakeDevicesPage() { return std::make_unique<DevicesPage>(); }
std::unique_ptr<Page> MakeChoicesPage() { return std::make_unique<ChoicesPage>(); }

}  // namespace gallery
