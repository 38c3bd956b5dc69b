// Button map, macro download, lighting and the resets through the session, against the
// emulated mouse and a real database.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/MouseSession.h"
#include "store/Records.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/device/SessionRig.h"

namespace tavrick {
namespace {

using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;
using test::SessionRig;

// Keeps only byte 1 of each written report, the command code (0x09 map, 0x08 macro part, 0x05
// lighting). Tests can then check which commands went out, and in what order, without their
// payloads.
Bytes Codes(const std::vector<Bytes>& written) {
  Bytes codes;
  for (const auto& w : written) codes.push_back(w[1]);
  return codes;
}

class SessionButtons : public ::testing::Test {
 protected:
  // Plugs the emulated wired mouse and reads it in full, then Forget drops that read's reports and
  // hook calls. Each test therefore sees only its own traffic.
  void SetUp() override {
    unit_ = rig_.Plug(emu::VelaWired());
    ASSERT_TRUE(rig_.session->ReadMouseSettings(ReadMode::Full));
    Forget();
  }
  void Forget() {
    rig_.ForgetWritten(unit_);
    rig_.hooks.Clear();
  }
  int Profile() { return rig_.session->CurrentProfile(); }
  // The slot is stored as key_code in the current profile. An ASSERT failure here ends only this
  // helper, not the calling test.
  void Assign(int slot, int type, int v, int w = 0) {
    KeyAssignment row;
    row.profile = Profile();
    row.key_code = slot;
    row.macro_type = type;
    row.macro_value = v;
    row.macro_value2 = w;
    ASSERT_NE(rig_.db.SaveKeyAssignment(row), 0);
  }
  // A macro of the given records (type, value), played `times` times.
  int Macro(std::vector<std::pair<int, int>> records, int playType = 0, int times = 1) {
    // Creates the macro, replaces its records, then rewrites its play settings. EXPECT is used
    // instead of ASSERT because the helper must still return the id.
    const int id = rig_.db.CreateMacro("m");
    std::vector<MacroEventRow> rows;
    for (auto [type, value] : records) rows.push_back({"", type, value, 0});
    EXPECT_TRUE(rig_.db.ReplaceMacroRecords(id, rows));
    MacroInfo info;
    EXPECT_TRUE(rig_.db.GetMacro(id, info));
    info.play_type = playType;
    info.play_times = times;
    EXPECT_TRUE(rig_.db.UpdateMacro(info));
    return id;
  }
  emu::MouseSettings Mouse() { return rig_.emu->Settings(unit_); }
  Bytes Buttons() {
    const auto b = Mouse().buttons;
    return {b.begin(), b.end()};
  }

  SessionRig rig_;
  int unit_ = 0;
};

// Seven events: 29 bytes with the slot, two parts.
const std::vector<std::pair<int, int>> kSevenEvents = {
    {2, 65}, {1, 100}, {3, 65}, {2, 66}, {3, 66}, {4, 1}, {5, 1}, {2, 160}};
// The eight records hold one delay, which merges into the first press as 100. That leaves seven
// events of 4 bytes, and the slot byte brings it to 29 bytes, sent as parts of 27 and 2.
const Bytes kSevenEventBytes = {0x30, 100, 0, 4,  0xB0, 1, 0, 4,  0x30, 1, 0, 5,  0xB0, 1, 0, 5,
                                0x10, 1,   0, 1,  0x90, 1, 0, 1,  0x20, 1, 0, 0x02};

// The first send has no stored rows, so the map equals the type-100 defaults in the encoder tests.
TEST_F(SessionButtons, DefaultMapThenStoredRows) {
  ASSERT_TRUE(rig_.session->SendButtonAssignments());
  EXPECT_EQ(Buttons(), (Bytes{0x10, 1, 0, 0x10, 2, 0, 0x10, 4, 0, 0x10, 8, 0, 0x10, 0x10, 0,
                              0x40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const int macro = Macro({{2, 65}, {3, 65}}, 0, 3);
  Assign(0, 2, 4, 0x03);    // Ctrl + Shift + A
  Assign(1, 1, 2);          // middle
  Assign(5, 9, 1);          // disabled
  Assign(8, 4, macro);      // macro played 3 times
  Assign(9, 9, 1);          // beyond the frame: ignored
  Assign(7, 4, 9999);       // a macro that does not exist: default
  // Slot 1's middle binding becomes 0x10 4 0, slot 5 becomes 0x60 0 0 and slot 8 becomes 0x90 0x28
  // 3. Slot 7 keeps its zero default, and slot 9 is dropped. Forget was not called between the
  // sends, so both map writes appear.
  ASSERT_TRUE(rig_.session->SendButtonAssignments());
  EXPECT_EQ(Buttons(), (Bytes{0x70, 3, 4, 0x10, 4, 0, 0x10, 4, 0, 0x10, 8, 0, 0x10, 0x10, 0,
                              0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x28, 3}));
  // No macro was pending: only the map went out.
  EXPECT_EQ(Codes(rig_.Written(unit_)), (Bytes{0x09, 0x09}));
}

TEST_F(SessionButtons, TwoQuickMacroBindingsBothGoOut) {
  const int a = Macro(kSevenEvents);
  const int b = Macro({{4, 2}, {1, 5}, {5, 2}});
  Assign(2, 4, a);
  // Only slots marked pending have their macro downloaded on the next send; without the mark, only
  // the map goes out, as in the test above.
  rig_.session->MarkMacroPending(2);
  Assign(4, 4, b);
  rig_.session->MarkMacroPending(4);
  ASSERT_TRUE(rig_.session->SendButtonAssignments());
  const auto w = rig_.Written(unit_);
  // Slot 2's two parts go first, then slot 4's single part, and the map is written last.
  ASSERT_EQ(Codes(w), (Bytes{0x08, 0x08, 0x08, 0x09}));
  EXPECT_EQ(w[0][3], 0x02);
  EXPECT_EQ(w[0][4], 27);
  // Byte 5 is the first payload byte, so it is the slot number.
  EXPECT_EQ(w[0][5], 2);  // the slot byte leads the transfer
  EXPECT_EQ(w[1][3], 0x12);
  EXPECT_EQ(w[1][4], 2);
  EXPECT_EQ(w[2][3], 0x01);
  EXPECT_EQ(w[2][4], 9);
  const auto mouse = Mouse();
  EXPECT_EQ(mouse.macros.at(2), kSevenEventBytes);
  // Worked: mouse button 2 down, a delay of 5 and button 2 up give two events of 8 bytes, and the
  // slot byte brings it to the part length of 9.
  EXPECT_EQ(mouse.macros.at(4), (Bytes{0x10, 5, 0, 2, 0x90, 1, 0, 2}));
  EXPECT_FALSE(mouse.macro_incomplete.at(2));
  EXPECT_TRUE(rig_.session->PendingMacros().empty());
}

TEST_F(SessionButtons, FailedMacroPartIsSentAgainLater) {
  const int a = Macro(kSevenEvents);
  Assign(2, 4, a);
  rig_.session->MarkMacroPending(2);
  emu::Faults f;
  f.fail_writes = 1;  // the first part is lost
  rig_.emu->SetFaults(unit_, f);
  // The send still reports success although a part was lost. The loss shows only as the failure
  // hook and the slot staying pending.
  EXPECT_TRUE(rig_.session->SendButtonAssignments());
  EXPECT_EQ(rig_.hooks.Calls(), Calls{"failure 0"});
  EXPECT_EQ(rig_.session->PendingMacros(), std::set<int>{2});
  EXPECT_EQ(Mouse().macros.count(2), 0u);  // the second part alone is dropped by the mouse
  // The retry sends the whole macro again, not just the lost part.
  ASSERT_TRUE(rig_.session->SendButtonAssignments());
  EXPECT_EQ(Mouse().macros.at(2), kSevenEventBytes);
  EXPECT_TRUE(rig_.session->PendingMacros().empty());
}

// The oversized macro is refused before any part is written, so only the map goes out. One failure
// is reported, and the slot is dropped from pending, since the same bytes would be refused again.
TEST_F(SessionButtons, MacroTooLongIsRefusedNotCut) {
  std::vector<std::pair<int, int>> records;
  for (int n = 0; n < 51; ++n) {  // 102 events: 409 bytes, 16 parts
    records.push_back({2, 65});
    records.push_back({3, 65});
  }
  Assign(3, 4, Macro(records));
  rig_.session->MarkMacroPending(3);
  ASSERT_TRUE(rig_.session->SendButtonAssignments());
  EXPECT_EQ(Codes(rig_.Written(unit_)), Bytes{0x09});
  EXPECT_EQ(rig_.hooks.Calls(), Calls{"failure 0"});
  EXPECT_TRUE(rig_.session->PendingMacros().empty());  // retrying cannot help
  // 101 events still fit: fifteen parts.
  records.pop_back();
  Assign(3, 4, Macro(records));
  rig_.session->MarkMacroPending(3);
  // Clears the first attempt's writes, so the count covers only the second send.
  Forget();
  ASSERT_TRUE(rig_.session->SendButtonAssignments());
  EXPECT_EQ(Codes(rig_.Written(unit_)).size(), 16u);
  EXPECT_EQ(Mouse().macros.at(3).size(), 404u);
}

TEST_F(SessionButtons, ProfileSwitchSendsEverythingWithTheBoundMacros) {
  const int a = Macro({{2, 65}, {3, 65}});
  Assign(6, 4, a);
  rig_.session->RunProfileChanged();
  // A profile change downloads bound macros without MarkMacroPending, before the map; here slot
  // 6's single part goes first. The other commands follow in this order.
  EXPECT_EQ(Codes(rig_.Written(unit_)), (Bytes{0x08, 0x09, 0x05, 0x03, 0x04, 0x02, 0x06, 0x07}));
  EXPECT_EQ(Mouse().macros.at(6), (Bytes{0x30, 1, 0, 4, 0xB0, 1, 0, 4}));
  EXPECT_EQ(rig_.hooks.Calls(), (Calls{"page keys", "page dpi", "page light"}));
}

TEST_F(SessionButtons, ProfileSwitchStopsAtTheFirstFailure) {
  emu::Faults f;
  f.silent = true;
  rig_.emu->SetFaults(unit_, f);
  // With a silent mouse, the sequence stops after its first write, the map, and reports a single
  // failure.
  rig_.session->SendAllSettings();
  EXPECT_EQ(Codes(rig_.Written(unit_)), Bytes{0x09});
  EXPECT_EQ(rig_.hooks.Count("failure 0"), 1);
}

TEST_F(SessionButtons, LightingFrameAndReadBack) {
  LightModeRecord light;
  ASSERT_TRUE(rig_.db.GetLightMode(Profile(), 2, light));
  light.brightness = 3;
  light.speed = 1;
  for (int n = 0; n < 7; ++n) light.color_value[n] = 0x010203 * (n + 1);
  ASSERT_TRUE(rig_.db.UpdateLightMode(2, light));
  rig_.session->SetCurrentLightMode(2);
  ASSERT_TRUE(rig_.session->SendLighting());
  EXPECT_EQ(rig_.db.GetActiveLightMode(Profile()), 2);
  // Worked: brightness 3 and speed 1 give 0x31, and colour n contributes 3n, 2n, n, its low byte
  // first.
  Bytes expected = {2, 0x31, 7};
  for (int n = 1; n <= 7; ++n) expected.insert(expected.end(), {uint8_t(3 * n), uint8_t(2 * n), uint8_t(n)});
  EXPECT_EQ(Mouse().lighting, expected);

  auto s = Mouse();
  // The emulator now reports mode 3 with 0x42. The read-back stores brightness 4 and speed 2 from
  // the two nibbles.
  s.lighting = {3, 0x42};
  rig_.emu->SetSettings(unit_, s);
  ASSERT_TRUE(rig_.session->ReadLightState());
  EXPECT_EQ(rig_.session->CurrentLightMode(), 3);
  EXPECT_EQ(rig_.db.GetActiveLightMode(Profile()), 3);
  ASSERT_TRUE(rig_.db.GetLightMode(Profile(), 3, light));
  EXPECT_EQ(light.brightness, 4);
  EXPECT_EQ(light.speed, 2);
}

// A stored mode the mice do not know (another program's row) is not sent as a bare header:
// the send fails, the window hears of it, and the mouse keeps its lighting.
TEST_F(SessionButtons, UnknownLightModeIsNotSent) {
  LightModeRecord light;
  ASSERT_TRUE(rig_.db.GetLightMode(Profile(), 2, light));
  light.mode = 9;
  light.name = "nine";
  ASSERT_TRUE(rig_.db.InsertLightMode(light));
  const Bytes before = Mouse().lighting;
  rig_.session->SetCurrentLightMode(9);
  // The frame builder refuses mode 9, so nothing is written and the call returns false.
  EXPECT_FALSE(rig_.session->SendLighting());
  EXPECT_EQ(Codes(rig_.Written(unit_)), Bytes{});
  EXPECT_EQ(rig_.hooks.Calls(), Calls{"failure 0"});
  EXPECT_EQ(Mouse().lighting, before);
}

// Working on profile 2, with a button assigned in profiles 1 and 2 and a changed DPI value.
void Customise(SessionRig& rig) {
  rig.session->SetCurrentProfile(2);
  EXPECT_TRUE(rig.db.ActivateProfile(2));
  rig.Set("dpi_group0_value", "5000");
  // Rows in both profiles let the reset test check that assignments are cleared beyond the current
  // profile.
  for (int p = 1; p <= 2; ++p) {
    KeyAssignment row;
    row.profile = p;
    row.key_code = 1;
    row.macro_type = 9;
    row.macro_value = 1;
    EXPECT_GT(rig.db.SaveKeyAssignment(row), 0);
  }
}

TEST(SessionReset, ResetMouse) {
  struct Case { const char* name; bool lighting; bool mouseKeepsItsMode; Bytes codes; };
  // The reset, the light controls of models with lighting, then the full read-back.
  const Bytes readBack = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  auto then = [&](Bytes codes) {
    codes.insert(codes.end(), readBack.begin(), readBack.end());
    return codes;
  };
  const Case cases[] = {
      {"lighting, mouse goes to mode 4", true, false, then({0x0F, 0x0E, 0x15})},
      {"lighting, mouse stays in mode 2", true, true, then({0x0F, 0x0E, 0x15, 0x0E})},
      {"no lighting", false, false, then({0x0F})},
  };
  for (const auto& c : cases) {
    SessionRig rig;
    const int unit = rig.Plug(emu::VelaWired());
    // The lighting flag decides whether any light controls follow the reset command 0x0F.
    rig.session->SetModel(test::kVelaType, c.lighting, test::RigMouseInfo());
    // Read once already: the reset reads the mouse again all the same.
    ASSERT_TRUE(rig.session->ReadMouseSettings(ReadMode::Full)) << c.name;
    emu::Faults f;
    f.ignore_light_control = c.mouseKeepsItsMode;
    if (c.mouseKeepsItsMode) f.reset_light_mode = 2;
    rig.emu->SetFaults(unit, f);
    Customise(rig);
    rig.ForgetWritten(unit);
    rig.hooks.Clear();
    rig.session->ResetMouse();

    EXPECT_EQ(Codes(rig.Written(unit)), c.codes) << c.name;
    EXPECT_EQ(rig.emu->Settings(unit).factory_resets, 1) << c.name;
    EXPECT_EQ(rig.session->CurrentProfile(), 1) << c.name;
    EXPECT_EQ(rig.db.GetActiveProfile(), 1) << c.name;
    std::vector<KeyAssignment> rows;
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(rig.db.ListKeyAssignments(p, rows), 0) << c.name;
    std::string v;
    // Profile 2's DPI value returns to 400 even though the reset leaves profile 1 active.
    EXPECT_TRUE(rig.db.GetConfigValue(2, "dpi_group0_value", v));
    EXPECT_EQ(v, "400") << c.name;
    // The store holds the lighting mode the mouse reports after the reset.
    EXPECT_EQ(rig.db.GetActiveLightMode(1), c.mouseKeepsItsMode ? 2 : 4) << c.name;
    EXPECT_EQ(rig.hooks.Count("reset failed"), 0) << c.name;
    EXPECT_EQ(rig.hooks.Count("failure 0"), 0) << c.name;
    const Calls calls = rig.hooks.Calls();
    ASSERT_GE(calls.size(), 5u) << c.name;
    Calls expected = {"profile 1", "page keys", "page macros", "page dpi"};
    if (c.lighting) expected.push_back("page light");
    // Only the leading hook calls and the last one are pinned down; calls between them may vary.
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected) << c.name;
    // The pages show what the read-back stored.
    EXPECT_EQ(calls.back(), "page firmware") << c.name;
  }
}

// A reset the mouse did not acknowledge leaves the store as it was, byte for byte, and
// says so; a later read-back still reads the mouse in full.
TEST(SessionReset, UnacknowledgedResetChangesNothingStored) {
  struct Case { const char* name; std::function<void(SessionRig&, int)> fault; bool stillThere; };
  // Four ways the reset can fail to be acknowledged: no answer, 60 busy replies, an unplug, or one
  // failed write. stillThere marks the cases where the mouse can be read again.
  const Case cases[] = {
      {"no answer", [](SessionRig& rig, int unit) { emu::Faults f; f.silent = true; rig.emu->SetFaults(unit, f); }, true},
      {"refused (status 1)", [](SessionRig& rig, int unit) { emu::Faults f; f.busy_replies = 60; rig.emu->SetFaults(unit, f); }, true},
      {"unplugged after queuing", [](SessionRig& rig, int unit) { rig.emu->Unplug(unit); }, false},
      {"write fails", [](SessionRig& rig, int unit) { emu::Faults f; f.fail_writes = 1; rig.emu->SetFaults(unit, f); }, true},
  };
  for (const auto& c : cases) {
    SessionRig rig;
    const int unit = rig.Plug(emu::VelaWired());
    ASSERT_TRUE(rig.session->ReadMouseSettings(ReadMode::Full)) << c.name;
    Customise(rig);
    // A whole-database dump taken before the fault, compared row for row after the reset.
    const test::Rows before = test::DumpDatabase(rig.db.Path());
    // Confirms Customise's 5000 reached profile 2. An unchanged dump then shows the reset did not
    // restore the default 400.
    ASSERT_EQ(test::One(rig.db.Path(), "SELECT value FROM t_configdata WHERE key = 'dpi_group0_value' AND profile = 2"),
              "5000")
        << c.name;
    c.fault(rig, unit);
    rig.hooks.Clear();
    rig.ForgetWritten(unit);
    rig.session->ResetMouse();

    EXPECT_EQ(test::DumpDatabase(rig.db.Path()), before) << c.name;
    EXPECT_EQ(rig.session->CurrentProfile(), 2) << c.name;
    EXPECT_EQ(rig.hooks.Calls(), (Calls{"failure 0", "reset failed"})) << c.name;
    // At most the reset frame itself is written. After an unplug or a failed write, none may be
    // recorded.
    EXPECT_LE(rig.Written(unit).size(), 1u) << c.name;  // the reset frame, nothing after it

    // The mouse answers again: the next read-back reads its settings, not only its state.
    if (c.stillThere) {
      rig.emu->SetFaults(unit, emu::Faults{});
      rig.ForgetWritten(unit);
      ASSERT_TRUE(rig.session->ReadMouseSettings(ReadMode::Full)) << c.name;
      // Eight writes, the same full read-back seen after a successful reset.
      EXPECT_EQ(Codes(rig.Written(unit)).size(), 8u) << c.name;
    }
  }
}

TEST_F(SessionButtons, ResetDpi) {
  rig_.Set("dpi_group0_value", "5000");
  rig_.Set("dpi_count", "2");
  rig_.session->ResetDpi();
  EXPECT_EQ(rig_.Get("dpi_group0_value"), "400");
  EXPECT_EQ(rig_.Get("dpi_count"), "6");
  // Resetting DPI stores 400 and a count of 6, then writes commands 0x03 and 0x04 in that order.
  EXPECT_EQ(Codes(rig_.Written(unit_)), (Bytes{0x03, 0x04}));
  EXPECT_EQ(Mouse().dpi_codes[0], 4);
  EXPECT_EQ(rig_.hooks.Calls(), Calls{"page dpi"});
}

TEST_F(SessionButtons, DpiChangedOnTheMouse) {
  rig_.Set("dpi_count", "6");
  rig_.Set("dpi_index", "1");
  rig_.Set("dpi_group2_value", "2400");
  const uint8_t first[4] = {0xC2, 0x24, 0, 0};
  // Worked: 0x24 gives a count of 4 from the low nibble and level 2 from the high nibble. The
  // level's stored value, 2400, is reported and becomes the tip.
  rig_.session->HandleNotification(first, 4);
  EXPECT_EQ(rig_.hooks.Calls(), (Calls{"count 4", "level 2 2400", "tip 2400"}));
  EXPECT_EQ(rig_.Get("dpi_count"), "4");
  EXPECT_EQ(rig_.Get("dpi_index"), "2");
  // None of these change anything: a repeat of the current 0x24, a count of 7 or 0, or a level not
  // below the count (0x44, 0xF6).
  for (uint8_t levels : {uint8_t(0x24), uint8_t(0x07), uint8_t(0x44), uint8_t(0x00), uint8_t(0xF6)}) {
    rig_.hooks.Clear();
    const uint8_t report[4] = {0xC2, levels, 0, 0};
    rig_.session->HandleNotification(report, 4);
    EXPECT_TRUE(rig_.hooks.Calls().empty()) << int(levels);
    EXPECT_EQ(rig_.Get("dpi_count"), "4") << int(levels);
    EXPECT_EQ(rig_.Get("dpi_index"), "2") << int(levels);
  }
}

}  // namespace
}  // namespace tavrick
