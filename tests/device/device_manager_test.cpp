// The device manager against the emulated mouse: the enumeration passes, the current
// device, notifications and connection monitoring.
#include <gtest/gtest.h>

#include <cerrno>

#include <atomic>
#include <thread>

#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/EmulatorBackend.h"

namespace tavrick {
namespace {

using Bytes = std::vector<uint8_t>;
// These model type numbers are given to AddSupportedDevice and expected back in records.
constexpr int kVela = 1;
constexpr int kKestrel = 2;

class DeviceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The emulator is shared with the backend, so the test can plug units and inspect what was
    // written to them.
    emu_ = std::make_shared<emu::Emulator>();
    // With the virtual clock, waits advance emulator time instead of real time, which makes the
    // durations checked below exact.
    emu_->UseVirtualClock();
    dm_ = std::make_unique<DeviceManager>(CreateEmulatorBackend(emu_));
  }
  // Vendor 0x1209: product 1 is Vela wired, 2 is Vela over 2.4G and 3 is Kestrel wired; each
  // carries the device id the unit must report.
  void RegisterModels() {
    dm_->AddSupportedDevice(0x1209, 0x0001, "", kVela, kModeWired, "V15@");
    dm_->AddSupportedDevice(0x1209, 0x0002, "", kVela, kModeWireless, "V15@");
    dm_->AddSupportedDevice(0x1209, 0x0003, "", kKestrel, kModeWired, "K2%@");
  }
  // Writes that reached a unit's settings interface, by command code.
  std::vector<uint8_t> Commands(int unit) {
    std::vector<uint8_t> codes;
    // Byte 1 of each written report is the command code and byte 0 the report number, so the frame
    // {0x00, 0x12} shows as 0x12.
    for (const auto& w : emu_->WrittenReports(unit)) codes.push_back(w[1]);
    return codes;
  }

  std::shared_ptr<emu::Emulator> emu_;
  std::unique_ptr<DeviceManager> dm_;
};

TEST_F(DeviceManagerTest, WiredMouseBeforeReceiverOfTheSameModel) {
  RegisterModels();
  const int receiver = emu_->Plug(emu::VelaReceiver());
  const int wired = emu_->Plug(emu::VelaWired());
  std::vector<std::string> trace;
  // The hook collects trace lines only around Rebuild and is cleared right after, so later calls
  // add nothing to trace.
  base::SetTraceHook([&](base::TraceLevel, const std::string& line) { trace.push_back(line); });
  dm_->Rebuild();
  base::SetTraceHook({});
  dm_->SetCurrentType(kVela);

  const auto records = dm_->Records();
  ASSERT_EQ(records.size(), 2u);
  // The receiver is record 0 and the wired mouse record 1, the order in which the quick scan found
  // them in the trace.
  EXPECT_EQ(records[0].connection_mode, kModeWireless);
  EXPECT_EQ(records[0].device_type, 0) << "the receiver is not asked while a wired mouse is there";
  EXPECT_EQ(records[1].device_type, kVela);
  EXPECT_EQ(records[1].device_id, "V15@");
  EXPECT_EQ(records[1].firmware_version, 0x0100);
  EXPECT_TRUE(Commands(receiver).empty());

  const std::vector<std::string> expected = {
      "========== EnumerateDevice Start ==========",
      "Step 1: Quick scan - collecting basic device info",
      "  Found [0]: VID=0x1209, PID=0x0002, Mode=2.4G",
      "  Found [1]: VID=0x1209, PID=0x0001, Mode=USB",
      "Step 2: USB device found, SKIP reading 2.4G details (reduce HID traffic)",
      "  [0] 2.4G device - SKIP (USB exists)",
      "  [0] Final: VID=0x1209, PID=0x0002, Type=0, Mode=1",
      "  [1] USB device - reading details...",
      "  [1] DeviceId: V15@, DeviceType: 1",
      "  [1] Final: VID=0x1209, PID=0x0001, Type=1, Mode=0",
      "========== EnumerateDevice Complete! Total=2, HasUSB=YES ==========",
  };
  EXPECT_EQ(trace, expected);

  uint8_t frame[33] = {0x00, 0x12};
  ASSERT_TRUE(dm_->SendCommand(frame, sizeof frame));
  // 0x10 is the details request sent during enumeration and 0x12 the command just sent; the
  // receiver got neither.
  EXPECT_EQ(Commands(wired), (std::vector<uint8_t>{0x10, 0x12}));
  EXPECT_EQ(dm_->GetConnectionMode(), kModeWired);
  int version = 0;
  EXPECT_TRUE(dm_->GetFirmwareVersion(kModeWired, &version));
  EXPECT_EQ(version, 0x0100);
}

TEST_F(DeviceManagerTest, ReceiverWhoseMouseIsOffIsAskedTwiceAndStaysUnknown) {
  RegisterModels();
  const int receiver = emu_->Plug(emu::VelaReceiver());
  emu_->SetMouseOn(receiver, false);
  const int64_t start = emu_->NowMs();
  dm_->Rebuild();
  dm_->SetCurrentType(kVela);
  // There are two details requests because the first exchange fails on a switched-off mouse and
  // the request is sent once more; each read waits 30 ms, so the time below is 1470 + 500 + 1500 =
  // 3470 ms.
  EXPECT_EQ(Commands(receiver), (std::vector<uint8_t>{0x10, 0x10}));
  // The link-down report the receiver sent is read as the first attempt (no wait), so the
  // first exchange waits 49 reads, then 500 ms, then 50 reads.
  EXPECT_EQ(emu_->NowMs() - start, 49 * 30 + 500 + 50 * 30);
  ASSERT_EQ(dm_->Records().size(), 1u);
  EXPECT_EQ(dm_->Records()[0].device_type, 0);
  // An unknown type leaves no handle, so SendCommand has nothing to write to.
  EXPECT_EQ(dm_->GetDeviceHandle(), nullptr);
  uint8_t frame[33] = {0x00, 0x12};
  EXPECT_FALSE(dm_->SendCommand(frame, sizeof frame));
}

TEST_F(DeviceManagerTest, DeviceTypeLookup) {
  dm_->AddSupportedDevice(0x1209, 0x0005, "", 7, kModeWired, "AAAA");
  dm_->AddSupportedDevice(0x1209, 0x0005, "", 8, kModeWireless, "BBBB");
  dm_->AddSupportedDevice(0x1209, 0x0006, "", 9, kModeWired, "");
  dm_->AddSupportedDevice(0x1209, 0x0007, "", 10, kModeWired, "CC");
  struct Case {
    int pid;
    const char* id;
    int type;
  };
  // A wired and a wireless variant share pid 5 and are told apart by id, and an id matching
  // neither gives 0; pids 6 and 7, registered with "" and "CC", give kShortDeviceIdType for any
  // id, even the exact "CC"; an unregistered pid gives 0.
  const Case cases[] = {{5, "AAAA", 7}, {5, "BBBB", 8}, {5, "CCCC", 0}, {6, "ZZZZ", kShortDeviceIdType},
                        {7, "CC", kShortDeviceIdType}, {8, "AAAA", 0}};
  for (const auto& c : cases) EXPECT_EQ(dm_->FindDeviceType(0x1209, c.pid, c.id), c.type) << c.pid << " " << c.id;
}

TEST_F(DeviceManagerTest, TwoVariantsWithTheSameIdsTakeTheModeOfTheFirst) {
  dm_->AddSupportedDevice(0x1209, 0x0002, "", 5, kModeWired, "XXXX");
  // Both variants have vid and pid 0x1209:0x0002; the id V15@ picks the second variant's type, yet
  // the mode comes from the first, wired.
  dm_->AddSupportedDevice(0x1209, 0x0002, "", kVela, kModeWireless, "V15@");
  emu_->Plug(emu::VelaReceiver());
  dm_->Rebuild();
  const auto records = dm_->Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].connection_mode, kModeWired);
  EXPECT_EQ(records[0].device_type, kVela);
}

TEST_F(DeviceManagerTest, EmptyDeviceIdGives101AndLongPathsAreKeptWhole) {
  dm_->AddSupportedDevice(0x1209, 0x0002, "", kVela, kModeWireless, "");
  emu::UnitSpec spec = emu::VelaReceiver();
  // A suffix of 1500 characters makes the settings path longer than 1500, which checks that the
  // record keeps it uncut.
  spec.path_suffix = "/" + std::string(1500, 'p');
  const int unit = emu_->Plug(spec);
  dm_->Rebuild();
  ASSERT_EQ(dm_->Records().size(), 1u);
  EXPECT_EQ(dm_->Records()[0].device_type, kShortDeviceIdType);
  EXPECT_EQ(dm_->Records()[0].path, emu_->SettingsPath(unit));
  EXPECT_GT(dm_->Records()[0].path.size(), 1500u);
}

TEST_F(DeviceManagerTest, UnopenableAndUnsupportedInterfacesAreSkipped) {
  RegisterModels();
  const int wired = emu_->Plug(emu::VelaWired());
  emu::UnitSpec stranger = emu::VelaWired();
  stranger.product_id = 0x000E;
  emu_->Plug(stranger);
  emu_->SetOpenFails(emu_->SettingsPath(wired), true);
  const int kestrel = emu_->Plug(emu::KestrelWired());
  // Of three units, the Vela wired cannot be opened and pid 0x000E is unregistered, so only
  // Kestrel is listed, with index 0; indices therefore count listed records only.
  dm_->Rebuild();
  const auto records = dm_->Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].path, emu_->SettingsPath(kestrel));
  EXPECT_EQ(records[0].index, 0);
  EXPECT_EQ(records[0].device_type, kKestrel);
}

// A mouse we may not open is listed (so that it gets a card saying so), never used; any
// other open failure still leaves it out.
TEST_F(DeviceManagerTest, PermissionDeniedIsListedAsNoAccessAndNeverUsed) {
  RegisterModels();
  struct Case {
    const char* what;
    int error;
    bool listed;
  } cases[] = {{"permission denied", EACCES, true}, {"busy", EBUSY, false}, {"gone", ENOENT, false}};
  for (const auto& c : cases) {
    const int wired = emu_->Plug(emu::VelaWired());
    const int receiver = emu_->Plug(emu::VelaReceiver());
    emu_->SetOpenError(emu_->SettingsPath(wired), c.error);
    emu_->SetOpenError(emu_->SettingsPath(receiver), c.error);
    dm_->Rebuild();
    dm_->SetCurrentType(kVela);
    const auto records = dm_->Records();
    ASSERT_EQ(records.size(), c.listed ? 2u : 0u) << c.what;
    for (const auto& r : records) {
      EXPECT_TRUE(r.no_access) << c.what;
      EXPECT_FALSE(r.open) << c.what;
      EXPECT_EQ(r.device_type, kVela) << c.what;
      EXPECT_EQ(r.state, kStateLinkDown) << c.what;
    }
    // Nothing to send to, no connection to show, and a link notification for the model
    // leaves them as they are.
    EXPECT_EQ(dm_->CurrentDevice(), nullptr) << c.what;
    EXPECT_EQ(dm_->GetConnectionMode(), -1) << c.what;
    // Reporting the model online over 2.4G must not lift a no-access record out of kStateLinkDown.
    dm_->SetConnectionState(kVela, kModeWireless, kStateOnline);
    for (const auto& r : dm_->Records()) EXPECT_EQ(r.state, kStateLinkDown) << c.what;
    EXPECT_EQ(emu_->WrittenReports(wired).size(), 0u) << c.what;
    EXPECT_EQ(emu_->WrittenReports(receiver).size(), 0u) << c.what;
    // Unplugging both units here makes each case start with no units plugged.
    emu_->Unplug(wired);
    emu_->Unplug(receiver);
  }
}

TEST_F(DeviceManagerTest, InactiveManagerDoesNoExchange) {
  RegisterModels();
  const int wired = emu_->Plug(emu::VelaWired());
  // EnumerateDevice alone builds records without marking the list active, unlike the Rebuild used
  // in the other tests.
  dm_->EnumerateDevice();  // records exist, but nobody marked the list active
  dm_->SetCurrentType(kVela);
  uint8_t frame[33] = {0x00, 0x12};
  EXPECT_FALSE(dm_->SendCommand(frame, sizeof frame));
  // SendCommand's result converts to bool and also carries an outcome, here NotSent.
  EXPECT_EQ(dm_->SendCommand(frame, sizeof frame).outcome, ExchangeOutcome::NotSent);
  uint8_t buffer[65];
  int type = -1;
  EXPECT_FALSE(dm_->ReadInput(buffer, &type));
  // Only the 0x10 details request from enumeration was written; neither SendCommand call wrote
  // anything.
  EXPECT_EQ(Commands(wired), (std::vector<uint8_t>{0x10}));
  // Closing works whatever the active flag says.
  dm_->CloseAllDevices();
  EXPECT_TRUE(dm_->Records().empty());
}

TEST_F(DeviceManagerTest, ReadInputFromTheCurrentDevice) {
  RegisterModels();
  const int wired = emu_->Plug(emu::VelaWired());
  dm_->Rebuild();
  dm_->SetCurrentType(kVela);
  uint8_t buffer[65];
  int type = 0;
  // The emulated wired mouse sends a DPI change of 0x24, which is read back as the report 0xC2
  // 0x24.
  emu_->SendDpiChange(wired, 0x24);
  ASSERT_TRUE(dm_->ReadInput(buffer, &type));
  EXPECT_EQ(type, kVela);
  EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{0xC2, 0x24}));
  // Nothing more to read: the buffer is cleared, never replayed, after 100 ms of waiting.
  int64_t start = emu_->NowMs();
  EXPECT_FALSE(dm_->ReadInput(buffer, &type));
  EXPECT_EQ(emu_->NowMs() - start, 100);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);

  // A notification read while a command waited for its reply comes out of the next poll.
  emu::Faults f;
  // before_reply makes the mouse send this notification before answering the next command; the
  // manager keeps it for the next ReadInput instead of dropping it.
  f.before_reply = {{0xC0, 0x01, 0x37, 0x01}};
  emu_->SetFaults(wired, f);
  uint8_t frame[33] = {0x00, 0x12};
  ASSERT_TRUE(dm_->SendCommand(frame, sizeof frame));
  ASSERT_TRUE(dm_->ReadInput(buffer, &type));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0xC0, 0x01, 0x37, 0x01}));
}

TEST_F(DeviceManagerTest, ReceiverLinkDownAndUp) {
  RegisterModels();
  const int receiver = emu_->Plug(emu::VelaReceiver());
  dm_->Rebuild();
  dm_->SetCurrentType(kVela);
  ASSERT_EQ(dm_->Records()[0].device_type, kVela);
  uint8_t buffer[65];
  int type = 0;

  emu_->SetMouseOn(receiver, false);  // 0xC0 00 00 00
  // The cached handle is dropped first, so GetDeviceHandle must go by the record state, which
  // SetConnectionState has just set to link down.
  dm_->ClearCachedHandle();
  dm_->SetConnectionState(kVela, kModeWireless, kStateLinkDown);
  ASSERT_EQ(dm_->GetDeviceHandle(), nullptr);
  // ReadInput returns false for a link report yet fills the buffer and the type, so the caller
  // still sees the link change.
  EXPECT_FALSE(dm_->ReadInput(buffer, &type));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0xC0, 0x00, 0x00, 0x00}));
  EXPECT_EQ(type, kVela);
  EXPECT_EQ(dm_->Records()[0].state, kStateLinkDown);

  emu_->SetMouseOn(receiver, true);  // 0xC0 01 battery charging, then the device is asked again
  // The link-up report also returns false, but the manager asks the device again, which leaves the
  // record online with a handle in 2.4G mode.
  EXPECT_FALSE(dm_->ReadInput(buffer, &type));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0xC0, 0x01, 80, 0x00}));
  EXPECT_EQ(dm_->Records()[0].state, kStateOnline);
  EXPECT_EQ(dm_->Records()[0].device_type, kVela);
  EXPECT_NE(dm_->GetDeviceHandle(), nullptr);
  EXPECT_EQ(dm_->GetConnectionMode(), kModeWireless);
}

TEST_F(DeviceManagerTest, PollConnectionMarksThePolledLinkDown) {
  RegisterModels();
  const int receiver = emu_->Plug(emu::VelaReceiver());
  dm_->Rebuild();
  dm_->SetCurrentType(kVela);
  // A link report of all zeros seen while polling gives kStatePolledDown, a state apart from
  // kStateLinkDown.
  emu_->SendLinkState(receiver, 0, 0, 0);
  dm_->PollConnection();
  EXPECT_EQ(dm_->Records()[0].state, kStatePolledDown);
  emu_->SendLinkState(receiver, 1, 64, 1);
  dm_->PollConnection();
  EXPECT_EQ(dm_->Records()[0].state, kStateOnline);
  const int64_t start = emu_->NowMs();
  dm_->PollConnection();  // nothing to read: no change, 10 ms
  EXPECT_EQ(dm_->Records()[0].state, kStateOnline);
  EXPECT_EQ(emu_->NowMs() - start, 10);
}

TEST_F(DeviceManagerTest, BootloaderHandleAndCurrentIds) {
  RegisterModels();
  emu_->Plug(emu::KestrelWired());
  dm_->Rebuild();
  dm_->SetCurrentType(kKestrel);
  uint16_t vid = 0, pid = 0;
  // With Kestrel current, its vid and pid come back.
  ASSERT_TRUE(dm_->GetCurrentDeviceIds(&vid, &pid));
  EXPECT_EQ(vid, 0x1209);
  EXPECT_EQ(pid, 0x0003);
  dm_->SetBootloaderHandle(dm_->OpenBootloader(vid, pid));
  ASSERT_NE(dm_->GetBootloaderHandle(), nullptr);
  dm_->SetCurrentType(kVela);
  // With Vela current but not plugged, the call fails and sets vid to 0.
  EXPECT_FALSE(dm_->GetCurrentDeviceIds(&vid, &pid));
  EXPECT_EQ(vid, 0);
}

// The UI thread reads the manager while the worker rebuilds it and talks to the devices.
TEST(DeviceManagerConcurrency, ReadersDuringRebuilds) {
  auto emu = std::make_shared<emu::Emulator>();
  emu->UseVirtualClock();
  DeviceManager dm(CreateEmulatorBackend(emu));
  dm.AddSupportedDevice(0x1209, 0x0001, "", kVela, kModeWired, "V15@");
  dm.AddSupportedDevice(0x1209, 0x0002, "", kVela, kModeWireless, "V15@");
  emu->Plug(emu::VelaWired());
  emu->Plug(emu::VelaReceiver());
  std::atomic<bool> stop{false};
  // The UI thread keeps reading and switching the current type, with no lock of its own, while the
  // main thread rebuilds.
  std::thread ui([&] {
    while (!stop) {
      dm.SetCurrentType(kVela);
      (void)dm.GetConnectionMode();
      int version;
      (void)dm.GetFirmwareVersion(kModeWired, &version);
      (void)dm.Records();
    }
  });
  for (int i = 0; i < 30; ++i) {
    dm.Rebuild();
    uint8_t frame[33] = {0x00, 0x12};
    (void)dm.SendCommand(frame, sizeof frame);
    uint8_t buffer[65];
    int type;
    (void)dm.ReadInput(buffer, &type);
    // Closes at i = 0, 10 and 20, so some rebuilds also follow a close.
    if (i % 10 == 0) dm.CloseAllDevices();
  }
  stop = true;
  ui.join();
  // One last Rebuild after the thread stops must list both plugged units again.
  dm.Rebuild();
  EXPECT_EQ(dm.Records().size(), 2u);
}

}  // namespace
}  // namespace tavrick
