// The HID transport against the emulated mouse: frames, checksum, the acknowledgement loop
// and its faults, device information, interface classification and the bootloader search.
#include <gtest/gtest.h>

#include <vector>

#include "device/EmulatorBackend.h"
#include "device/HidTransport.h"

namespace tavrick {
namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets a fresh emulator on the virtual clock, with a wired Vela plugged and its settings
// interface opened. Time-outs then pass instantly, and NowMs measures exactly how long the
// transport waited.
class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu_ = std::make_shared<emu::Emulator>();
    emu_->UseVirtualClock();
    backend_ = CreateEmulatorBackend(emu_);
    unit_ = emu_->Plug(emu::VelaWired());
    device_ = backend_->Open(emu_->SettingsPath(unit_));
    ASSERT_NE(device_, nullptr);
  }
  // Reads the emulator saw on the settings path that returned data.
  std::vector<emu::TrafficRecord> Traffic(emu::TrafficRecord::Direction d) {
    std::vector<emu::TrafficRecord> out;
    for (auto& r : emu_->Traffic()) if (r.direction == d) out.push_back(r);
    return out;
  }

  std::shared_ptr<emu::Emulator> emu_;
  std::unique_ptr<HidBackend> backend_;
  int unit_ = 0;
  std::unique_ptr<HidDevice> device_;
};

// The checksum is the low byte of the sum of bytes 5 to 31 inclusive. Header bytes 0–4, the
// checksum slot 32 and the tail 33–64 do not count.
TEST(FrameChecksum, CoversBytesFiveToThirtyOneOnly) {
  struct Case {
    const char* what;
    void (*fill)(uint8_t*);
    uint8_t expected;
  };
  // For example, 27 bytes of 1 sum to 27 = 0x1B. In the third case, 0xF0 + 0x20 + 0x01 = 0x111,
  // whose low byte is 0x11.
  const Case cases[] = {
      {"bytes 5-31 = 1", [](uint8_t* f) { for (int i = 5; i <= 31; ++i) f[i] = 1; }, 0x1B},
      {"header and tail ignored", [](uint8_t* f) {
         for (int i = 5; i <= 31; ++i) f[i] = 1;
         for (int i = 0; i <= 4; ++i) f[i] = 0xAA;
         for (int i = 33; i < 65; ++i) f[i] = 0x55;
         f[32] = 0x77;
       }, 0x1B},
      {"sum above 255 keeps its low byte", [](uint8_t* f) { f[5] = 0xF0; f[6] = 0x20; f[31] = 0x01; }, 0x11},
      {"all zero", [](uint8_t*) {}, 0x00},
  };
  for (const auto& c : cases) {
    uint8_t frame[65] = {};
    c.fill(frame);
    EXPECT_EQ(FrameChecksum(frame), c.expected) << c.what;
  }
}

TEST_F(TransportTest, CommandGoesOutWithChecksumAndReplyIsTaken) {
  // Only byte 5 is non-zero in the checksummed range, so the checksum written to byte 32 must be
  // 0x40.
  uint8_t frame[65] = {0x00, 0x02, 0x00, 0x01, 0x01, 0x40};
  size_t reply_length = 0;
  ASSERT_TRUE(ExchangeCommand(*device_, frame, sizeof frame, &reply_length));
  const auto writes = Traffic(emu::TrafficRecord::Direction::Write);
  ASSERT_EQ(writes.size(), 1u);
  Bytes expected(65, 0);
  expected[1] = 0x02;
  expected[3] = 0x01;
  expected[4] = 0x01;
  expected[5] = 0x40;
  expected[32] = 0x40;
  // The frame goes out at its full 65 bytes, with the checksum filled in and nothing else changed.
  EXPECT_EQ(writes[0].bytes, expected);
  // The 32-byte reply is copied over frame bytes 0–31. Byte 0 then holds the echoed code 0x02 and
  // byte 1 the status 0. Byte 32 keeps the command's checksum.
  EXPECT_EQ(reply_length, 32u);
  EXPECT_EQ(frame[0], 0x02);
  EXPECT_EQ(frame[1], 0x00);
  EXPECT_EQ(frame[32], 0x40) << "bytes past the reply keep the command";
  EXPECT_EQ(emu_->Settings(unit_).report_rate, 0x40);
}

TEST_F(TransportTest, RejectsOtherFrameLengthsWithoutWriting) {
  uint8_t frame[65] = {0x00, 0x12};
  // Lengths 40 and 32 are refused before anything is written; the other tests use 33 and 65.
  EXPECT_FALSE(ExchangeCommand(*device_, frame, 40));
  EXPECT_FALSE(ExchangeCommand(*device_, frame, 32));
  EXPECT_TRUE(Traffic(emu::TrafficRecord::Direction::Write).empty());
}

TEST_F(TransportTest, BusyRepliesThenAcceptance) {
  emu::Faults f;
  f.busy_replies = 1;
  emu_->SetFaults(unit_, f);
  uint8_t frame[33] = {0x00, 0x12};
  // With one busy reply queued, the exchange keeps reading until the real acknowledgement arrives.
  ASSERT_TRUE(ExchangeCommand(*device_, frame, sizeof frame));
  const auto reads = Traffic(emu::TrafficRecord::Direction::Read);
  ASSERT_EQ(reads.size(), 2u) << "the busy reply and the accepted one";
  EXPECT_EQ(reads[0].bytes[1], emu::kStatusBusy);
  EXPECT_EQ(frame[1], 0x00);
  // Byte 4 of the accepted reply to query 0x12 is the report rate, so the factory value appears
  // there.
  EXPECT_EQ(frame[4], emu::FactorySettings().report_rate);
}

TEST_F(TransportTest, SilentDeviceFailsAfterFiftyReadsKeepingTheCommand) {
  emu::Faults f;
  f.silent = true;
  emu_->SetFaults(unit_, f);
  // The command bytes 5 and 6 sum to 0x24 + 0x10 = 0x34, which becomes the checksum at byte 32.
  uint8_t frame[33] = {0x00, 0x03, 0x00, 0x01, 0x25, 0x24, 0x10};
  const int64_t start = emu_->NowMs();
  size_t reply_length = 99;
  EXPECT_FALSE(ExchangeCommand(*device_, frame, sizeof frame, &reply_length));
  // On the virtual clock, 50 reads of 30 ms each take exactly 1500 ms before giving up.
  EXPECT_EQ(emu_->NowMs() - start, 50 * 30);
  // The reply length is reset from 99 to 0 on failure, and the frame still holds the command as it
  // was sent, checksum included.
  EXPECT_EQ(reply_length, 0u);
  Bytes expected(33, 0);
  const uint8_t head[] = {0x00, 0x03, 0x00, 0x01, 0x25, 0x24, 0x10};
  std::copy(std::begin(head), std::end(head), expected.begin());
  expected[32] = 0x34;
  EXPECT_EQ(Bytes(frame, frame + 33), expected);
}

TEST_F(TransportTest, ReplyLaterThanTheTimeOutsFails) {
  emu::Faults f;
  f.reply_delay_ms = 1600;
  emu_->SetFaults(unit_, f);
  uint8_t frame[33] = {0x00, 0x12};
  // A reply due after 1600 ms misses the 1500 ms the exchange waits, so the exchange fails.
  EXPECT_FALSE(ExchangeCommand(*device_, frame, sizeof frame));
  f.reply_delay_ms = 1400;
  emu_->SetFaults(unit_, f);
  // The first exchange has already used 1500 ms, so its reply, due at 1600 ms, arrives during this
  // pause.
  emu_->Pause(1000);  // let the stale reply go by unread
  uint8_t again[33] = {0x00, 0x12};
  EXPECT_TRUE(ExchangeCommand(*device_, again, sizeof again)) << "a late reply inside 1.5 s still counts";
}

TEST_F(TransportTest, NotificationBeforeTheReplyIsHandedOnNotTakenForTheReply) {
  emu::Faults f;
  f.before_reply = {{0xC0, 0x00, 0x00, 0x00}, {0xC2, 0x24}};
  emu_->SetFaults(unit_, f);
  std::vector<Bytes> seen;
  uint8_t frame[33] = {0x00, 0x16};
  size_t n = 0;
  ASSERT_TRUE(ExchangeCommand(*device_, frame, sizeof frame, &n,
                              [&](const uint8_t* r, size_t len) { seen.emplace_back(r, r + 2); (void)len; }));
  EXPECT_EQ(frame[0], 0x16);
  // Byte 4 of the reply to 0x16 carries the first lift-off/sensor byte, which proves that the real
  // reply was taken.
  EXPECT_EQ(frame[4], emu::FactorySettings().lod_sensor[0]);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (Bytes{0xC0, 0x00}));
  EXPECT_EQ(seen[1], (Bytes{0xC2, 0x24}));
}

TEST_F(TransportTest, LateReplyToAnEarlierCommandIsNotTaken) {
  emu::Faults f;
  // The first exchange gives up at 1500 ms. Its reply then arrives 50 ms into the second exchange,
  // before the second's own reply at 100 ms.
  f.reply_delay_ms = 1550;  // the 0x12 reply arrives during the next exchange
  emu_->SetFaults(unit_, f);
  uint8_t first[33] = {0x00, 0x12};
  EXPECT_FALSE(ExchangeCommand(*device_, first, sizeof first));
  f.reply_delay_ms = 100;
  emu_->SetFaults(unit_, f);
  uint8_t second[33] = {0x00, 0x17};
  ASSERT_TRUE(ExchangeCommand(*device_, second, sizeof second));
  // The reply taken echoes 0x17, not the stray 0x12, and carries the four power bytes.
  EXPECT_EQ(second[0], 0x17);
  const auto power = emu::FactorySettings().power;
  EXPECT_EQ(Bytes(second + 4, second + 8), Bytes(power.begin(), power.end()));
}

TEST_F(TransportTest, FaultyRepliesAndWrites) {
  struct Case {
    const char* what;
    emu::Faults faults;
    bool ok;
    size_t reply_length;
  };
  // Each fault set enables a single failure, and every other field keeps its default.
  emu::Faults short_reply;
  short_reply.short_reply_length = 3;
  emu::Faults garbage;
  garbage.garbage = true;
  emu::Faults failed_write;
  failed_write.fail_writes = 1;
  emu::Faults unplug;
  unplug.unplug_on_write = true;
  const Case cases[] = {
      {"short reply is accepted but says how short", short_reply, true, 3},
      {"garbage is never taken for the reply", garbage, false, 0},
      {"failed write", failed_write, false, 0},
      {"unplugged during the exchange", unplug, false, 0},
  };
  // The cases share one device and unit, so the unplug case must stay last: it leaves the unit
  // unplugged.
  for (const auto& c : cases) {
    emu_->SetFaults(unit_, c.faults);
    uint8_t frame[33] = {0x00, 0x12};
    size_t n = 77;
    EXPECT_EQ(ExchangeCommand(*device_, frame, sizeof frame, &n), c.ok) << c.what;
    // n is reset from 77 to 0 on failure. A short reply is accepted, and n gives its real length
    // of 3.
    EXPECT_EQ(n, c.reply_length) << c.what;
  }
  // The unplugged case must not have waited for 50 time-outs: its reads failed at once.
  EXPECT_FALSE(emu_->IsPlugged(unit_));
}

// The result tells a write that did not go out, a mouse that never answered and a mouse that
// answered "no" apart, with the status it gave; a frame of another length is not sent.
TEST(TransportResult, ExchangeSaysHowItEnded) {
  // Each case gives the faults, the command code and the frame length, along with the expected
  // outcome, status byte and description.
  struct Case {
    const char* what;
    emu::Faults faults;
    uint8_t code;
    size_t length;
    ExchangeOutcome outcome;
    uint8_t status;
    const char* text;
  };
  emu::Faults none;
  emu::Faults failed_write;
  failed_write.fail_writes = 1;
  emu::Faults silent;
  silent.silent = true;
  emu::Faults dropped;
  dropped.drop_replies = 1;
  emu::Faults busy;
  // With 60 busy replies, every one of the 50 reads sees busy, so the result is a refusal with the
  // busy status.
  busy.busy_replies = 60;  // more than the 50 reads
  const Case cases[] = {
      {"accepted", none, 0x12, 33, ExchangeOutcome::Accepted, 0, "accepted"},
      {"the write fails", failed_write, 0x12, 33, ExchangeOutcome::WriteFailed, 0, "the write failed"},
      {"no reply at all", silent, 0x12, 33, ExchangeOutcome::Silent, 0, "no reply"},
      {"this reply dropped", dropped, 0x12, 65, ExchangeOutcome::Silent, 0, "no reply"},
      {"busy at every read", busy, 0x17, 33, ExchangeOutcome::Refused, emu::kStatusBusy,
       "refused (status 0x01)"},
      {"a code the mouse does not know", none, 0x30, 33, ExchangeOutcome::Refused,
       emu::kStatusUnknownCommand, "refused (status 0x02)"},
      {"a frame of another length", none, 0x12, 40, ExchangeOutcome::NotSent, 0, "not sent"},
  };
  for (const auto& c : cases) {
    // A fresh mouse each time: left-over busy replies do not reach the next case.
    auto emu = std::make_shared<emu::Emulator>();
    emu->UseVirtualClock();
    auto backend = CreateEmulatorBackend(emu);
    const int unit = emu->Plug(emu::VelaWired());
    auto device = backend->Open(emu->SettingsPath(unit));
    ASSERT_NE(device, nullptr);
    emu->SetFaults(unit, c.faults);
    uint8_t frame[65] = {0x00, c.code};
    // The result records how the exchange ended, the status of a refusal, and its text form.
    const ExchangeResult r = ExchangeCommand(*device, frame, c.length);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.ok(), c.outcome == ExchangeOutcome::Accepted) << c.what;
    EXPECT_EQ(r.Describe(), c.text) << c.what;
    size_t writes = 0;
    for (const auto& t : emu->Traffic()) writes += t.direction == emu::TrafficRecord::Direction::Write;
    // Every outcome except NotSent shows exactly one write in the traffic. A failed write is
    // recorded too, and nothing is retried.
    EXPECT_EQ(writes, c.outcome == ExchangeOutcome::NotSent ? 0u : 1u) << c.what;
  }
}

TEST_F(TransportTest, DeviceInformationQuery) {
  uint8_t info[65];
  // The buffer is filled with 0xEE first, to show that the query clears what it does not fill.
  std::fill(info, info + 65, 0xEE);
  ASSERT_TRUE(QueryDeviceInfoOn(*device_, info));
  const auto writes = Traffic(emu::TrafficRecord::Direction::Write);
  ASSERT_EQ(writes.size(), 1u);
  Bytes query(33, 0);
  query[1] = 0x10;
  // The query is a 33-byte frame carrying only code 0x10. With no payload, its checksum is 0.
  EXPECT_EQ(writes[0].bytes, query);
  EXPECT_EQ(Bytes(info + 4, info + 8), (Bytes{'V', '1', 0x35, 0x40}));
  EXPECT_EQ(info[kInfoLink], 1) << "a wired mouse reports its link up";
  EXPECT_EQ(info[kInfoBattery], 100);
  EXPECT_EQ(info[40], 0) << "the rest of the buffer is zeroed";

  emu::Faults f;
  f.short_reply_length = 6;
  emu_->SetFaults(unit_, f);
  // A 6-byte reply ends inside the four device-id bytes at 4–7, so the query fails.
  EXPECT_FALSE(QueryDeviceInfoOn(*device_, info)) << "a reply without the device id";
}

// Report descriptors as real devices hand them out.
const Bytes kBootMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01,
                          0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01,
                          0x75, 0x05, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,
                          0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0};
const Bytes kBootKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,
                             0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01,
                             0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01,
                             0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07,
                             0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
const Bytes kVendorSettings = {0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1, 0x01, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
                               0x00, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02, 0x09, 0x02, 0x95, 0x40, 0x91, 0x02, 0xC0};

// Each descriptor gives the usage page and usage of its first application collection, or reports
// that it has none. page and usage start at 0xAAAA and are checked only when a collection is
// found.
TEST(ReportDescriptor, FirstTopLevelCollection) {
  struct Case {
    const char* what;
    Bytes descriptor;
    bool found;
    uint16_t page, usage;
  };
  // A keyboard collection followed by the vendor one: only the keyboard's page and usage may come
  // back.
  Bytes vendor_after_keyboard = kBootKeyboard;
  vendor_after_keyboard.insert(vendor_after_keyboard.end(), kVendorSettings.begin(), kVendorSettings.end());
  const Case cases[] = {
      {"mouse", kBootMouse, true, 0x0001, 0x0002},
      {"keyboard", kBootKeyboard, true, 0x0001, 0x0006},
      {"vendor settings", kVendorSettings, true, 0xFF01, 0x0010},
      {"only the first collection counts", vendor_after_keyboard, true, 0x0001, 0x0006},
      {"usage with its own page (4 bytes)", {0x0B, 0x10, 0x00, 0x01, 0xFF, 0xA1, 0x01, 0xC0}, true, 0xFF01, 0x0010},
      {"long item skipped", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x06, 0xEF, 0xFF, 0x09, 0x00, 0xA1, 0x01, 0xC0}, true, 0xFFEF, 0},
      {"cut inside an item", {0x06, 0x01}, false, 0, 0},
      {"no application collection", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x00, 0xC0}, false, 0, 0},
      {"empty", {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    uint16_t page = 0xAAAA, usage = 0xAAAA;
    EXPECT_EQ(TopLevelUsage(c.descriptor.data(), c.descriptor.size(), &page, &usage), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(page, c.page) << c.what;
      EXPECT_EQ(usage, c.usage) << c.what;
    }
  }
}

// Settings is chosen for FF01/0010 and 0001/0000, and Bootloader for FFEF/0000. The same pages
// with any other usage shown here give Other.
TEST(InterfaceClass, ByUsagePageAndUsage) {
  EXPECT_EQ(ClassifyUsage(0xFF01, 0x0010), InterfaceClass::Settings);
  EXPECT_EQ(ClassifyUsage(0x0001, 0x0000), InterfaceClass::Settings);
  EXPECT_EQ(ClassifyUsage(0xFFEF, 0x0000), InterfaceClass::Bootloader);
  EXPECT_EQ(ClassifyUsage(0xFF01, 0x0001), InterfaceClass::Other);
  EXPECT_EQ(ClassifyUsage(0x0001, 0x0002), InterfaceClass::Other);
  EXPECT_EQ(ClassifyUsage(0xFFEF, 0x0001), InterfaceClass::Other);
}

TEST_F(TransportTest, SettingsInterfaceByDescriptor) {
  // Both units' settings paths must be recognised, even though their descriptors differ.
  const int kestrel = emu_->Plug(emu::KestrelWired());  // settings on 0x0001/0x0000
  int settings = 0, others = 0;
  for (const auto& info : backend_->Enumerate()) {
    const bool is = IsSettingsInterface(*backend_, info.path);
    if (info.path == emu_->SettingsPath(unit_) || info.path == emu_->SettingsPath(kestrel)) {
      EXPECT_TRUE(is) << info.path;
      ++settings;
    } else {
      EXPECT_FALSE(is) << info.path;
      ++others;
    }
  }
  EXPECT_EQ(settings, 2);
  // All the other nodes of the two units are rejected, and a path the backend does not know is not
  // a settings interface.
  EXPECT_GT(others, 4);
  EXPECT_FALSE(IsSettingsInterface(*backend_, "emu:none"));
}

TEST_F(TransportTest, BootloaderSearchSkipsOneThatDoesNotOpen) {
  emu::UnitSpec spec = emu::KestrelWired();
  // The unit gets two bootloader collections. The first is made to fail on open, so the search
  // must move on to index 1.
  spec.bootloader_collections = 2;
  const int unit = emu_->Plug(spec);
  emu_->SetOpenFails(emu_->BootloaderPath(unit, 0), true);
  auto boot = OpenBootloader(*backend_, 0x1209, 0x0003);
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->Path(), emu_->BootloaderPath(unit, 1));
  emu_->SetOpenFails(emu_->BootloaderPath(unit, 1), true);
  // Once both fail, nothing is returned. A product id that matches no plugged unit also gives
  // nothing.
  EXPECT_EQ(OpenBootloader(*backend_, 0x1209, 0x0003), nullptr);
  EXPECT_EQ(OpenBootloader(*backend_, 0x1209, 0x0009), nullptr);
}

}  // namespace
}  // namespace tavrick
