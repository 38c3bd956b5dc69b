#pragma once
// The device settings tab: three panels for the selected mouse. Firmware: the receiver's
// firmware version once the mouse has been read (text 551 with the release, "551: 1.05"),
// the update state and the check, which queues the firmware check (command 24) when the
// model's description names a firmware address and otherwise says there is nothing to
// check. Information: its state and a check that answers with a message. Restore: the
// button that restores the mouse's defaults.
//
// Ids 234-250 in container 55: its own background, caption strip and title (234-236), the
// panels 237-239, their markers 240-242, titles 243-245, states 246-247 and buttons
// 248-250.
#include <string>
#include <vector>

#include "ui/Page.h"
#include "ui/PageControls.h"

namespace DUI {
class MControl;
}

namespace tavrick::ui {

class DeviceSettingsPage : public Page {
 public:
  enum : int {
    kBackground = 234, kCaptionStrip = 235, kTitle = 236, kFirmwarePanel = 237, kInfoPanel = 238,
    kRestorePanel = 239, kFirstMarker = 240, kFirmwareTitle = 243, kInfoTitle = 244, kRestoreTitle = 245,
    kFirmwareState = 246, kInfoState = 247, kFirmwareCheck = 248, kInfoCheck = 249, kRestore = 250,
  };

  void Build(PageContext& context) override;
  void Layout(const DUI::CRect& rect, double scale) override;
  bool OnControl(int id, int code, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  void ApplyTexts() override;
  // The receiver's version may have arrived (ShowReceiverVersion).
  void Refresh() override;
  void ApplyDescription(const MainWindowDescription& description) override;

  DUI::MControl* Control(int id) const;
  bool HasFirmwareAddress() const { return m_hasFirmware; }

 private:
  std::string Text(int number) const;
  void ShowVersion();

  PageContext m_context;
  PageControls m_controls{kBackground, kRestore};
  bool m_hasFirmware = false;
};

}  // namespace tavrick::ui
