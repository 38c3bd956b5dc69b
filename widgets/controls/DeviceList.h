#pragma once
// The connected mice as cards (CDeviceList), the battery gauge (BatteryCtrl) and a caption
// over a picture (CDeviceState).
//
// These are UI-thread objects like every widget: a setter called on another thread changes
// nothing and leaves a trace line (workers post to the UI thread instead).
#include <mutex>
#include <string>
#include <vector>

#include "widgets/core/MPanel.h"

namespace DUI {

struct ImgResInfo;

// Battery segments for a level: 4 from 75, 3 from 50, 2 from 25, 1 (the red one) below, none
// for a negative level. zeroDrawsRed: the gauge shows level 0 as red, a card shows nothing.
int BatterySegments(int level, bool zeroDrawsRed);

class CDeviceList : public MPanel {
 public:
  struct Device {
    std::string name;
    int key = 0;
    int usb = 0;
    int wireless = 0;  // the 2.4G link
    int battery = 0;
    int charging = 0;
    int version = 0;
    // A mouse that is there but that we may not open: shown dimmed, with a lock and the
    // no-access text, so that the user learns how to get access instead of seeing nothing.
    int noAccess = 0;
    ImgResInfo* picture = nullptr;  // belongs to the manager's image cache
    CRect card;
    bool Online() const { return usb > 0 || wireless > 0 || noAccess > 0; }
  };

  CDeviceList(MObject* parent, unsigned id, CRect rect, int visible);
  ~CDeviceList() override;
  const char* GetClassNameW() const override { return "CDeviceList"; }

  void InitControl(PaintManager* manager) override;

  // A picture path relative to the skin folder ("device/vela.png"), or absolute.
  int AddDevice(const std::string& name, int key, const std::string& picture);
  void ClearList();
  // which: 0 the USB state, 1 the 2.4G state.
  void SetDeviceState(int key, int which, int value);
  void SetAllDeviceState(int value);
  int GetDeviceState(int key);
  // The third state: present, but not ours to open. A card that is online too shows online.
  void SetDeviceNoAccess(int key, int noAccess);
  int GetDeviceNoAccess(int key);
  void SetNoAccessText(const std::string& text);
  void SetLockImage(const std::string& file);
  // Note the argument order: charging before level.
  void SetDeviceBattery(int key, int charging, int level);
  void SetDeviceVersion(int key, int version);
  void SetVersionDesc(const std::string& text);
  const std::string& GetVersionDesc() const { return m_versionDesc; }
  int GetOnlineDevCount();
  void SetSelectDevice(int key);
  int GetSelectDevice();
  void SetSelectIndex(int delta);
  void SetSelectItem(int index);
  int GetSelectItem();
  int GetItemDeviceType(int index);
  int GetItemCount();
  int GetHoverItem();
  // The card rectangles of the online devices, in order (control coordinates).
  std::vector<CRect> GetCardRects();
  void SetBatteryBkg(const std::string& file);
  void SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile);
  void SetDevModeImage(const std::string& file);
  // The face the card texts use.
  std::string CardFontFace();

  static constexpr int kCardHeight = 470;
  static constexpr int kSingleCardWidth = 770;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlSetCursor(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlScroll(int bar, unsigned dir, CPoint pt) override;

 private:
  bool OnUiThread(const char* what) const;
  Device* Find(int key);
  // Rebuilds the online view and the card rectangles, re-anchors the selection to its
  // device and resets the hover. Called on every change of the list and of the size.
  void Relayout();
  int CardAt(CPoint pt);
  void DrawCard(HDC& dc, const Device& d, bool hover, bool selected);
  ImgResInfo* LoadSkin(const std::string& file, int count);

  std::recursive_mutex m_lock;  // the device list and the online view
  std::vector<Device*> m_devices;
  std::vector<Device*> m_online;
  int m_hover = -1;
  int m_select = 0;
  int m_selectKey = 0;
  bool m_selectKeyValid = false;
  int m_step = 200;
  ImgResInfo* m_batteryBkg = nullptr;
  ImgResInfo* m_batteryValue = nullptr;
  ImgResInfo* m_charge = nullptr;
  ImgResInfo* m_modeImage = nullptr;
  ImgResInfo* m_lockImage = nullptr;
  std::string m_noAccessText;
  std::string m_versionDesc = "Version";
  double m_scale = 1.0;
  std::string m_fontFace;
};

class BatteryCtrl : public MControlFont {
 public:
  BatteryCtrl(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  const char* GetClassNameW() const override { return "BatteryCtrl"; }

  // The background, whole, at its natural size.
  int SetImage(const char* file, int count) override;
  void SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile);
  // Note the argument order: level before charging.
  void SetBatteryInfo(int level, int charging);
  int GetLevel() const { return m_level; }
  int GetCharging() const { return m_charging; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }

 private:
  ImgResInfo* m_value = nullptr;
  ImgResInfo* m_charge = nullptr;
  int m_level = 100;
  int m_charging = 0;
};

class CDeviceState : public MControlFont {
 public:
  CDeviceState(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  const char* GetClassNameW() const override { return "CDeviceState"; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
};

}  // namespace DUI
