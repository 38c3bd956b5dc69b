// The emulated mouse itself: it must answer what a real one answers, byte for byte, or the
// device tests built on it prove nothing.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "emulator/Emulator.h"

namespace tavrick::emu {
namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets an emulator on the virtual clock and an open handle on a wired Vela's settings
// interface.
class EmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu_.UseVirtualClock();
    unit_ = emu_.Plug(VelaWired());
    handle_ = emu_.Open(emu_.SettingsPath(unit_));
    ASSERT_GT(handle_, 0);
  }
  // Writes a frame (report id 0, checksum filled in) and returns the reply, or nothing.
  Bytes Exchange(Bytes frame, size_t length = 33) {
    // Pads the frame with zeros to the given length. The checksum is then the low byte of the sum
    // of bytes 5–31, written at byte 32.
    frame.resize(length, 0);
    unsigned sum = 0;
    for (int i = 5; i <= 31; ++i) sum += frame[i];
    frame[32] = static_cast<uint8_t>(sum);
    EXPECT_EQ(emu_.Write(handle_, frame.data(), frame.size()), static_cast<int>(length));
    uint8_t reply[65] = {};
    // The reply is read with a 30 ms time-out. A read of 0 or less gives an empty vector.
    const int n = emu_.Read(handle_, reply, 65, 30);
    return n > 0 ? Bytes(reply, reply + n) : Bytes{};
  }
  // A query is just the code, with every payload byte zero.
  Bytes Query(uint8_t code) { return Exchange({0x00, code}); }

  Emulator emu_;
  int unit_ = 0;
  int handle_ = 0;
};

TEST_F(EmulatorTest, WritesAreMirroredByTheirQueries) {
  struct Case {
    const char* what;
    Bytes frame;
    size_t length;
    uint8_t query;
    Bytes expected;  // reply bytes from 4 on
  };
  // Header 00 03 00 01 25, then dpi_levels 0x23. Each of the six codes is then added twice, each
  // time followed by 0x00: 24 more bytes, for a 30-byte frame.
  Bytes dpi = {0x00, 0x03, 0x00, 0x01, 0x25, 0x23};
  for (uint16_t code : {0x10, 0x20, 0x40, 0x50, 0x60, 0x70}) {
    for (int copy = 0; copy < 2; ++copy) {
      dpi.push_back(static_cast<uint8_t>(code));
      dpi.push_back(0x00);
    }
  }
  // The reply's bytes from 4 on mirror the write frame's bytes from 5 on. For example, writing
  // rate 0x08 at frame byte 5 comes back at reply byte 4 of query 0x12.
  Bytes dpi_reply(dpi.begin() + 5, dpi.end());
  Bytes colors = {0x00, 0x04, 0x00, 0x01, 0x12};
  // 18 colour bytes: 0, 7, 14, and so on up to 119.
  for (int i = 0; i < 18; ++i) colors.push_back(static_cast<uint8_t>(i * 7));
  const Case cases[] = {
      {"report rate", {0x00, 0x02, 0x00, 0x01, 0x01, 0x08}, 65, 0x12, {0x08}},
      {"dpi levels", dpi, 33, 0x13, dpi_reply},
      {"dpi colours", colors, 65, 0x14, Bytes(colors.begin() + 5, colors.end())},
      {"lighting mode 3", {0x00, 0x05, 0x00, 0x01, 0x05, 0x03, 0x24, 0x10, 0x20, 0x30}, 65, 0x15,
       {0x03, 0x24, 0x10, 0x20, 0x30}},
      {"lift-off and sensor", {0x00, 0x06, 0x00, 0x01, 0x05, 0x03, 0x01, 0x00}, 65, 0x16, {0x03, 0x01, 0x00, 0x00, 0x00}},
      {"power", {0x00, 0x07, 0x00, 0x01, 0x04, 0x05, 0x00, 0x01, 0x08}, 65, 0x17, {0x05, 0x00, 0x01, 0x08}},
  };
  for (const auto& c : cases) {
    const Bytes ack = Exchange(c.frame, c.length);
    ASSERT_GE(ack.size(), 2u) << c.what;
    // The acknowledgement echoes the command code at byte 0 and gives status 0 at byte 1.
    EXPECT_EQ(ack[0], c.frame[1]) << c.what;
    EXPECT_EQ(ack[1], 0x00) << c.what;
    const Bytes reply = Query(c.query);
    ASSERT_EQ(reply.size(), 32u) << c.what;
    EXPECT_EQ(reply[0], c.query) << c.what;
    EXPECT_EQ(reply[1], 0x00) << c.what;
    EXPECT_EQ(Bytes(reply.begin() + 4, reply.begin() + 4 + c.expected.size()), c.expected) << c.what;
  }
  // dpi_levels holds the 0x23 that came in frame byte 5.
  EXPECT_EQ(emu_.Settings(unit_).dpi_levels, 0x23);

  // The factory reset restores every one of them.
  const Bytes reset = Exchange({0x00, 0x0F, 0x00, 0x01, 0x01, 0xFF});
  EXPECT_EQ(reset[1], 0x00);
  const MouseSettings s = emu_.Settings(unit_);
  const MouseSettings factory = FactorySettings();
  EXPECT_EQ(s.report_rate, factory.report_rate);
  EXPECT_EQ(s.dpi_codes, factory.dpi_codes);
  EXPECT_EQ(s.lighting, factory.lighting);
  EXPECT_EQ(s.power, factory.power);
  EXPECT_EQ(s.factory_resets, 1);
}

TEST_F(EmulatorTest, DeviceInformationAndChecksumCheck) {
  const Bytes info = Query(0x10);
  ASSERT_EQ(info.size(), 32u);
  // The information reply carries the device id 'V' '1' 0x35 0x40, then 0x00, 100 and 0x01 in
  // bytes 8–10.
  EXPECT_EQ(Bytes(info.begin() + 4, info.begin() + 11), (Bytes{'V', '1', 0x35, 0x40, 0x00, 100, 0x01}));
  // This is written directly rather than through Exchange, so the checksum is not filled in. The
  // correct value would be 0x08.
  uint8_t frame[33] = {0x00, 0x02, 0x00, 0x01, 0x01, 0x08};  // checksum left 0: wrong
  ASSERT_EQ(emu_.Write(handle_, frame, 33), 33);
  uint8_t reply[33];
  ASSERT_GT(emu_.Read(handle_, reply, 33, 30), 1);
  EXPECT_EQ(reply[1], kStatusBadChecksum);
  // The refused frame leaves the report rate at its factory value.
  EXPECT_EQ(emu_.Settings(unit_).report_rate, FactorySettings().report_rate);
}

TEST_F(EmulatorTest, MacroPartsAreReassembledPerSlot) {
  // 29 bytes: slot 3 and seven events, sent as parts 0x02 and 0x12.
  Bytes buffer = {0x03};
  // Slot byte 3 plus seven 4-byte events make a 29-byte buffer. Part 0x02 carries the first 27
  // bytes and part 0x12 the last 2.
  for (int e = 0; e < 7; ++e) buffer.insert(buffer.end(), {0x30, 0x01, 0x00, static_cast<uint8_t>(4 + e)});
  Bytes part0 = {0x00, 0x08, 0x00, 0x02, 27};
  part0.insert(part0.end(), buffer.begin(), buffer.begin() + 27);
  Bytes part1 = {0x00, 0x08, 0x00, 0x12, 2};
  part1.insert(part1.end(), buffer.begin() + 27, buffer.end());
  EXPECT_EQ(Exchange(part0)[1], 0);
  EXPECT_EQ(Exchange(part1)[1], 0);
  MouseSettings s = emu_.Settings(unit_);
  // The stored macro is the 28 event bytes, without the slot number.
  EXPECT_EQ(s.macros[3], Bytes(buffer.begin() + 1, buffer.end()));
  EXPECT_FALSE(s.macro_incomplete[3]);

  // A transfer that loses its middle part is flagged.
  Bytes a = {0x00, 0x08, 0x00, 0x03, 27, 0x05};
  // Slot 5 starts a transfer, with 0x11 padding to 32 bytes. The next part sent is 0x23, so a part
  // in between never arrives.
  a.resize(32, 0x11);
  Bytes c = {0x00, 0x08, 0x00, 0x23, 3, 0x22, 0x22, 0x22};
  Exchange(a);
  Exchange(c);
  s = emu_.Settings(unit_);
  EXPECT_TRUE(s.macro_incomplete[5]);
}

TEST_F(EmulatorTest, LightingControlAndButtons) {
  Exchange({0x00, 0x05, 0x00, 0x01, 0x02, 0x01, 0x11});
  Exchange({0x00, 0x0E, 0x00, 0x01, 0x04, 0x42});
  // Mode 1 is set first, then lighting control 0x0E with 0x42 changes the mode that query 0x15
  // reports.
  EXPECT_EQ(Query(0x15)[4], 4) << "the lighting control restores mode 4";
  Bytes buttons = {0x00, 0x09, 0x00, 0x01, 0x0F};
  // 27 button bytes, 0x60 to 0x7A, are stored exactly as sent.
  for (int i = 0; i < 27; ++i) buttons.push_back(static_cast<uint8_t>(0x60 + i));
  Exchange(buttons);
  const auto stored = emu_.Settings(unit_).buttons;
  EXPECT_EQ(Bytes(stored.begin(), stored.end()), Bytes(buttons.begin() + 5, buttons.end()));
}

TEST(EmulatorReceiver, MouseOffIgnoresTheMouseCommandsAndReportsTheLink) {
  Emulator emu;
  emu.UseVirtualClock();
  const int unit = emu.Plug(VelaReceiver());
  const int h = emu.Open(emu.SettingsPath(unit));
  // Switching the mouse off queues a C0 00 00 00 notification on the receiver's settings
  // interface.
  emu.SetMouseOn(unit, false);
  uint8_t r[33];
  ASSERT_GT(emu.Read(h, r, 33, 10), 0);
  EXPECT_EQ(Bytes(r, r + 4), (Bytes{0xC0, 0x00, 0x00, 0x00}));
  uint8_t query[33] = {0x00, 0x10};
  emu.Write(h, query, 33);
  // While the mouse is off, query 0x10 gets no reply at all: the read times out with 0.
  EXPECT_EQ(emu.Read(h, r, 33, 30), 0);
  uint8_t version[33] = {0x00, 0x20};
  emu.Write(h, version, 33);
  ASSERT_GT(emu.Read(h, r, 33, 30), 0);
  // Query 0x20 is answered by the receiver itself, even with the mouse off, and gives version 01
  // 05 in bytes 4–5.
  EXPECT_EQ(Bytes(r, r + 6), (Bytes{0x20, 0x00, 0x00, 0x00, 0x01, 0x05}));
  emu.SetMouseOn(unit, true);
  ASSERT_GT(emu.Read(h, r, 33, 10), 0);
  // Switching the mouse back on queues C0 01 with 80 at byte 2.
  EXPECT_EQ(Bytes(r, r + 4), (Bytes{0xC0, 0x01, 80, 0x00}));
}

TEST(EmulatorClock, RealTimeOutsAreHonoured) {
  Emulator emu;
  const int unit = emu.Plug(VelaWired());
  const int h = emu.Open(emu.SettingsPath(unit));
  uint8_t r[33];
  const auto start = std::chrono::steady_clock::now();
  // No virtual clock here: an empty read really waits its 10 ms before returning 0.
  EXPECT_EQ(emu.Read(h, r, 33, 10), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
  emu.InjectInput(unit, {0xC2, 0x13}, 5);
  // Input injected with a 5 ms delay arrives within the 100 ms time-out. The read returns the 2
  // injected bytes.
  EXPECT_EQ(emu.Read(h, r, 33, 100), 2) << "a report due within the time-out is delivered";
  emu.Unplug(unit);
  // After an unplug, reads on the old handle return a negative value.
  EXPECT_LT(emu.Read(h, r, 33, 100), 0);
}

// Builds a bootloader data report by hand (independently of the program's flasher).
Bytes DataReport(uint32_t first_block, const Bytes& image, size_t offset, int blocks) {
  // A 64-byte report, filled with 0xFF, with 05 02 in bytes 0–1 and 20 × blocks payload bytes in
  // byte 2. Three blocks fill bytes 4–63 exactly.
  Bytes r(64, 0xFF);
  r[0] = 0x05;
  r[1] = 0x02;
  r[2] = static_cast<uint8_t>(20 * blocks);
  r[3] = 0x00;
  for (int b = 0; b < blocks; ++b) {
    uint8_t* block = &r[4 + 20 * b];
    const uint32_t n = first_block + b;
    block[0] = static_cast<uint8_t>(n);
    // The block number is stored as two little-endian bytes, so only its low 16 bits survive.
    block[1] = static_cast<uint8_t>(n >> 8);
    for (int i = 0; i < 16; ++i) {
      const size_t at = offset + 16 * b + i;
      // Image bytes past the end are sent as 0xFF. For example, block 6 at offset 96 of a 100-byte
      // image carries 4 image bytes and 12 bytes of 0xFF.
      block[2 + i] = at < image.size() ? image[at] : 0xFF;
    }
    // The CRC covers the number and the 16 data bytes, and is stored little-endian in bytes 18–19.
    const uint16_t crc = Crc16Modbus(block, 18);
    block[18] = static_cast<uint8_t>(crc);
    block[19] = static_cast<uint8_t>(crc >> 8);
  }
  return r;
}

Bytes Control(uint8_t kind, uint8_t value) {
  // The same header as a data report, with the control kind in byte 2 and its value in byte 4.
  // Below, 0x02/0x01 is the enter report and 0x06/0x02 the leave report.
  Bytes r(64, 0xFF);
  r[0] = 0x05;
  r[1] = 0x02;
  r[2] = kind;
  r[3] = 0x00;
  r[4] = value;
  return r;
}

TEST(EmulatorBootloader, CrcVectors) {
  const char* text = "123456789";
  // 0x4B37 is the standard Modbus CRC check value for "123456789".
  EXPECT_EQ(Crc16Modbus(reinterpret_cast<const uint8_t*>(text), 9), 0x4B37);
  uint8_t block[18];
  std::fill(block, block + 18, 0xFF);
  block[0] = block[1] = 0;
  // Block number 0 with 16 bytes of 0xFF.
  EXPECT_EQ(Crc16Modbus(block, 18), 0x9431);
}

TEST(EmulatorBootloader, TakesAnImageAndRestartsWithANewRelease) {
  Emulator emu;
  emu.UseVirtualClock();
  const int unit = emu.Plug(KestrelWired());
  std::vector<bool> arrivals;
  // The handler is set after the plug, so only the nodes leaving and returning on restart are
  // counted.
  emu.SetPlugHandler([&](const PlugEvent& e) { arrivals.push_back(e.arrival); });
  const int h = emu.Open(emu.BootloaderPath(unit));
  ASSERT_GT(h, 0) << "the bootloader is there before the enter report";
  Bytes image(100);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 3 + 1);
  // Blocks 0–2 from offset 0, 3–5 from offset 48, and block 6 from offset 96. That is seven blocks
  // of 16 bytes, or 112 bytes in all.
  std::vector<Bytes> reports = {Control(0x02, 0x01), DataReport(0, image, 0, 3), DataReport(3, image, 48, 3),
                                DataReport(6, image, 96, 1), Control(0x06, 0x02)};
  for (const auto& r : reports) ASSERT_EQ(emu.Write(h, r.data(), r.size()), 64);
  const BootloaderState b = emu.Bootloader(unit);
  EXPECT_TRUE(b.errors.empty()) << b.errors.front();
  Bytes expected = image;
  // The last 12 bytes were sent as 0xFF padding, so the stored image is 112 bytes.
  expected.resize(112, 0xFF);
  EXPECT_EQ(b.image, expected);
  EXPECT_TRUE(b.left);
  EXPECT_EQ(std::count(arrivals.begin(), arrivals.end(), false), 4) << "every node went away";
  EXPECT_EQ(std::count(arrivals.begin(), arrivals.end(), true), 4) << "and came back";
  const auto entries = emu.Enumerate();
  ASSERT_FALSE(entries.empty());
  // After leaving, the unit reappears with a new release number.
  EXPECT_EQ(entries[0].release_number, 0x0101);
}

// A receiver's flash sets the version its query 0x20 reports, and the unit remembers it
// across runs like its release number.
TEST(EmulatorBootloader, AFlashedReceiverReportsItsNewVersionFromThenOn) {
  const std::string state = ::testing::TempDir() + "receiver-flash-state.txt";
  // Deletes any file left by an earlier run, so the first emulator starts from its preset.
  std::remove(state.c_str());
  auto version = [](Emulator& emu, int unit) {
    const int h = emu.Open(emu.SettingsPath(unit));
    uint8_t query[33] = {0x00, 0x20};
    emu.Write(h, query, 33);
    uint8_t r[33] = {};
    const int n = emu.Read(h, r, 33, 30);
    emu.Close(h);
    // Bytes 4–5 of the reply to 0x20 form a big-endian version. A reply shorter than 6 bytes gives
    // -1.
    return n >= 6 ? r[4] << 8 | r[5] : -1;
  };
  {
    Emulator emu;
    emu.UseVirtualClock();
    const int unit = emu.Plug(VelaReceiver());
    emu.KeepStateIn(unit, state);  // no file yet: it starts at the preset
    EXPECT_EQ(version(emu, unit), 0x0105);
    const int h = emu.Open(emu.BootloaderPath(unit));
    ASSERT_GT(h, 0);
    Bytes image(40, 0x5A);
    // A 40-byte image in three blocks, between the enter and leave reports.
    for (const auto& r : {Control(0x02, 0x01), DataReport(0, image, 0, 3), Control(0x06, 0x02)})
      ASSERT_EQ(emu.Write(h, r.data(), r.size()), 64);
    EXPECT_TRUE(emu.Bootloader(unit).left);
    EXPECT_EQ(version(emu, unit), 0x0106);
  }
  // The first emulator ended with the braces above, so this one only has the state file to go by.
  Emulator again;
  again.UseVirtualClock();
  const int unit = again.Plug(VelaReceiver());
  EXPECT_TRUE(again.KeepStateIn(unit, state));
  EXPECT_EQ(version(again, unit), 0x0106);
  std::remove(state.c_str());
}

TEST(EmulatorBootloader, BrokenRulesAreReported) {
  struct Case {
    const char* what;
    std::vector<Bytes> reports;
    const char* error;
  };
  const Bytes image(48, 0x5A);
  Bytes bad_crc = DataReport(0, image, 0, 3);
  // Byte 22 is block 0's CRC low byte (block bytes 4–23, CRC at 18–19), so flipping one bit breaks
  // its CRC.
  bad_crc[22] ^= 1;
  Bytes unfilled = DataReport(0, image, 0, 1);
  // A one-block report leaves bytes 24 onward as 0xFF. Byte 30 falls in the unused second block,
  // which must stay all 0xFF.
  unfilled[30] = 0x00;
  const Case cases[] = {
      {"data before enter", {DataReport(0, image, 0, 3)}, "data outside enter and leave"},
      {"bad crc", {Control(0x02, 0x01), bad_crc}, "block 0: CRC mismatch"},
      {"skipped number", {Control(0x02, 0x01), DataReport(1, image, 0, 3)}, "block 1 out of sequence, expected 0"},
      {"absent block not filled", {Control(0x02, 0x01), unfilled}, "absent block 1 not filled with 0xFF"},
      {"data after the last packet",
       {Control(0x02, 0x01), DataReport(0, image, 0, 1), DataReport(1, image, 16, 1)}, "data after the last packet"},
      {"leave without enter", {Control(0x06, 0x02)}, "leave without enter"},
  };
  // Each case gets a fresh emulator, and only the first error reported is checked.
  for (const auto& c : cases) {
    Emulator emu;
    emu.UseVirtualClock();
    const int unit = emu.Plug(VelaWired());
    const int h = emu.Open(emu.BootloaderPath(unit));
    for (const auto& r : c.reports) emu.Write(h, r.data(), r.size());
    const auto errors = emu.Bootloader(unit).errors;
    ASSERT_FALSE(errors.empty()) << c.what;
    EXPECT_EQ(errors.front(), c.error) << c.what;
  }
}

TEST(EmulatorBootloader, NumbersWrapAt65536) {
  Emulator emu;
  emu.UseVirtualClock();
  const int unit = emu.Plug(VelaWired());
  const int h = emu.Open(emu.BootloaderPath(unit));
  // 21846 packets of 3 blocks make 65538 blocks, numbered 0 to 65537. Their low 16 bits go back to
  // 0 and 1 for the last two blocks.
  const Bytes image(48 * 21846, 0x33);  // 65,538 blocks
  const Bytes enter = Control(0x02, 0x01);
  emu.Write(h, enter.data(), 64);
  for (size_t p = 0; p < image.size() / 48; ++p) {
    // The packet at index p starts at block 3p and image offset 48p.
    const Bytes r = DataReport(static_cast<uint32_t>(3 * p), image, 48 * p, 3);
    ASSERT_EQ(emu.Write(h, r.data(), 64), 64);
  }
  const auto b = emu.Bootloader(unit);
  EXPECT_TRUE(b.errors.empty()) << b.errors.front();
  EXPECT_EQ(b.image.size(), image.size());
}

TEST(EmulatorBootloader, FailedWriteAnsweredOrSilent) {
  for (bool answer : {true, false}) {
    Emulator emu;
    emu.UseVirtualClock();
    const int unit = emu.Plug(VelaWired());
    const int h = emu.Open(emu.BootloaderPath(unit));
    // The enter report's write is made to fail. The case decides whether the bootloader still puts
    // a reply on the read side.
    emu.SetBootloaderFaults(unit, 1, answer);
    const Bytes enter = Control(0x02, 0x01);
    // The failed write returns less than 1, and the bootloader does not count as entered.
    EXPECT_LT(emu.Write(h, enter.data(), 64), 1);
    uint8_t r[64];
    EXPECT_EQ(emu.Read(h, r, 64, 1000) > 0, answer);
    EXPECT_FALSE(emu.Bootloader(unit).entered);
  }
}

}  // namespace
}  // namespace tavrick::emu

namespace tavrick::emu {
namespace {

// The idle read on the real clock: it waits in poll() on the emulator and the caller's
// wake descriptor, so whichever comes first ends a wait of a minute.
TEST(EmulatorWakeableRead, EndsOnInputWakeOrUnplug) {
  // The four ways a wait can end. The last one has input already queued and the wake signalled
  // before the read starts.
  enum class Event { Wake, Input, Unplug, InputAlreadyQueuedAndWake };
  struct Case {
    const char* name;
    Event event;
    int result_sign;  // 1: a report, 0: nothing, -1: error
  } cases[] = {
      {"wake-up", Event::Wake, 0},
      {"a notification", Event::Input, 1},
      {"unplug", Event::Unplug, -1},
      {"input before the wake-up", Event::InputAlreadyQueuedAndWake, 1},
  };
  for (const auto& c : cases) {
    Emulator emu;
    const int unit = emu.Plug(VelaWired());
    const int handle = emu.Open(emu.SettingsPath(unit));
    ASSERT_GT(handle, 0);
    // A non-blocking eventfd serves as the caller's wake descriptor.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(wake, 0);
    const uint64_t one = 1;
    // Both the report and the wake are ready before the call, and the report must win.
    if (c.event == Event::InputAlreadyQueuedAndWake) {
      emu.SendDpiChange(unit, 0x21);
      ASSERT_EQ(::write(wake, &one, sizeof one), 8);
    }
    // Triggers the event 30 ms into the read, on another thread.
    std::thread trigger([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (c.event == Event::Wake) (void)!::write(wake, &one, sizeof one);
      if (c.event == Event::Input) emu.SendDpiChange(unit, 0x21);
      if (c.event == Event::Unplug) emu.Unplug(unit);
    });
    uint8_t buffer[65] = {};
    const auto start = std::chrono::steady_clock::now();
    // A 60 s time-out, so ending well inside 30 s proves the event ended the wait.
    const int n = emu.ReadUntilWoken(handle, buffer, sizeof buffer, 60000, wake);
    const auto took = std::chrono::steady_clock::now() - start;
    trigger.join();
    // Turns the count into its sign: 1 for a report, 0 for nothing, -1 for an error.
    EXPECT_EQ((n > 0) - (n < 0), c.result_sign) << c.name;
    if (c.result_sign > 0) {
      EXPECT_EQ(buffer[1], 0x21) << c.name;
    }
    EXPECT_LT(took, std::chrono::seconds(30)) << c.name;
    // The wake descriptor belongs to the caller: the read leaves it as it found it.
    pollfd p{wake, POLLIN, 0};
    // In the wake cases the counter was written and left unread, so it still polls readable. It
    // was never written for input or unplug.
    EXPECT_EQ(::poll(&p, 1, 0), c.event == Event::Input || c.event == Event::Unplug ? 0 : 1) << c.name;
    ::close(wake);
  }
}

}  // namespace
}  // namespace tavrick::emu
