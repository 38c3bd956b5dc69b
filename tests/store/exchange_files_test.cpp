// Macro and profile exchange files over real database files: exact bytes written, what is
// read back, and files that must be refused without touching any table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>

#include "device/DeviceDescription.h"
#include "store/ExchangeFiles.h"
#include "store/MacroEvents.h"
#include "store/Profiles.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/device/SessionRig.h"

namespace tavrick {
namespace {

using test::ModelDb;
using test::Query;
using test::Rows;
using test::RunSql;

// Drives the macro and profile exchange-file functions against real database files opened through
// ModelDb. The export tests compare each written file byte for byte with text assembled from
// kDecl, CRLF line ends and the expected-text constants below, then import the file again and
// compare the stored rows or events. The ExchangeFiles fixture seeds profiles and light rows in
// SetUp. Its helpers AddFire, SetKey and Target supply the shared macro, key rows and import
// targets. Refusal tests snapshot the whole database with DumpDatabase before and after each
// failed import, and write-failure tests run exports in forked children with a file size limit.
// Free-standing tests cover setting checks, rebuilt event texts and profile names taken from
// paths.
constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// kDown and kUp are the prefixes put before a key or button name in event texts: types 2 and 4
// take kDown and types 3 and 5 take kUp, so type 2 value 65 is expected as kDown + "A".
constexpr char kDown[] = "\xE2\x86\x93  ";
constexpr char kUp[] = "\xE2\x86\x91  ";

// One profile's rows, without the row identities, so that two stores can be compared.
Rows ProfileRows(const std::string& path, int profile) {
  // The profile number is spliced into every query as text, so rows of other profiles never mix
  // into the result.
  const std::string p = std::to_string(profile);
  // The name and status row comes first, which is why the round-trip test can overwrite
  // read_back[0][0] and read_back[0][1] to adjust the name and current flag.
  Rows all = Query(path, "SELECT name, status FROM t_profile_data WHERE profile = " + p);
  // Rows are ordered by their identity columns without selecting them, so two stores compare equal
  // when they inserted the rows in the same order, even if the id values differ.
  for (auto& r : Query(path, "SELECT key, value FROM t_configdata WHERE profile = " + p + " ORDER BY config_id"))
    all.push_back(r);
  for (auto& r : Query(path,
                       "SELECT fn_layer, key_code, layout_value, layout_desc, macro_type, macro_value, macro_value2, "
                       "macro_value3, macro_desc FROM t_key_macro_data WHERE profile = " + p + " ORDER BY key_code"))
    all.push_back(r);
  // Every stored light column except light_id and profile is compared, including status, which
  // marks the active mode.
  for (auto& r : Query(path,
                       "SELECT name, mode, brightness, speed, direction, colorful, colorindex, color_value1, "
                       "color_value2, color_value3, color_value4, color_value5, color_value6, color_value7, "
                       "config_func, reserved, status FROM t_light_data WHERE profile = " + p + " ORDER BY light_id"))
    all.push_back(r);
  // The four result sets are appended in a fixed order, so equal results mean equal rows in every
  // table for that profile.
  return all;
}

// The stamp is stored in delay_time, which the exporter writes as the timestamp attribute; for
// example, stamp 1000 becomes timestamp="1000". macro_id is left unset, and AddFire fills it in.
MacroRecord Event(int type, int index, int value, int stamp, std::string desc) {
  MacroRecord r;
  r.type = type;
  r.record_index = index;
  r.value = value;
  r.delay_time = stamp;
  r.desc = std::move(desc);
  return r;
}

// In MacroEdgeCases the records come back ordered by record_index (file indexes 9, 2, 2, 40 are
// expected as 2, 2, 9, 40), not in file order.
std::vector<MacroRecord> Events(SettingsDatabase& db, int macro_id) {
  std::vector<MacroRecord> out;
  db.ListMacroRecords(macro_id, out);
  return out;
}

void ExpectSameEvents(const std::vector<MacroRecord>& got, const std::vector<MacroRecord>& want) {
  // Asserting on the size first keeps the loop below from indexing past the shorter vector.
  ASSERT_EQ(got.size(), want.size());
  // macro_id is not compared, so events of a newly imported macro can be checked against
  // FireEvents, whose records carry no id.
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].record_index, want[i].record_index) << i;
    EXPECT_EQ(got[i].value, want[i].value) << i;
    EXPECT_EQ(got[i].delay_time, want[i].delay_time) << i;
    EXPECT_EQ(got[i].desc, want[i].desc) << i;
  }
}

// The events of the "Fire" macro of the fixture, with the texts the store gives them.
std::vector<MacroRecord> FireEvents() {
  // Covers a key press, a type 1 pause written as "20 ms", a key release and a button press and
  // release with value 16 named "Forward". The stamps, including -7 and 1001, must pass through
  // export and import unchanged.
  return {Event(2, 0, 65, 1000, std::string(kDown) + "A"), Event(1, 1, 20, 1001, "20 ms"),
          Event(3, 2, 65, 1000, std::string(kUp) + "A"), Event(4, 3, 16, -7, std::string(kDown) + "Forward"),
          Event(5, 4, 16, -7, std::string(kUp) + "Forward")};
}

// The exact item lines both exporters write for FireEvents, in record order. Attributes come as
// desc, index, type, value, timestamp, and each line ends in CRLF.
const char kFireItems[] =
    "<item desc=\"\xE2\x86\x93  A\" index=\"0\" type=\"2\" value=\"65\" timestamp=\"1000\"/>\r\n"
    "<item desc=\"20 ms\" index=\"1\" type=\"1\" value=\"20\" timestamp=\"1001\"/>\r\n"
    "<item desc=\"\xE2\x86\x91  A\" index=\"2\" type=\"3\" value=\"65\" timestamp=\"1000\"/>\r\n"
    "<item desc=\"\xE2\x86\x93  Forward\" index=\"3\" type=\"4\" value=\"16\" timestamp=\"-7\"/>\r\n"
    "<item desc=\"\xE2\x86\x91  Forward\" index=\"4\" type=\"5\" value=\"16\" timestamp=\"-7\"/>\r\n";

// Holds each of the five characters that XML escapes in attributes; kFireNameEscaped is the exact
// attribute text expected in the file, and an import must yield kFireName again.
const char kFireName[] = "Fire <&>\"'";
const char kFireNameEscaped[] = "Fire &lt;&amp;&gt;&quot;&apos;";

// Fixture owning one model database and folder; each test starts from profiles seeded with light
// rows and builds the rest through the helpers.
class ExchangeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every later step uses the store, so nothing runs if the model database did not open.
    ASSERT_TRUE(m_.opened);
    // No device description is passed here, unlike the round-trip test, which passes &info to
    // InitProfiles.
    ASSERT_EQ(InitProfiles(db(), "Profile", nullptr), 1);
    // Profiles 1 to 4 get light rows from the rig description, so imports into profiles 3 and 4
    // find rows for every mode. Each profile gets six rows, as the six Lightitems entries of the
    // profile export show.
    for (int p = 1; p <= 4; ++p) ASSERT_TRUE(db().SeedLightModes(p, info_));
  }
  SettingsDatabase& db() { return m_.db; }
  std::string File(const std::string& name) { return m_.folder.File(name); }
  // Returns whether the write succeeded, and tests assert on it before importing the file.
  bool Write(const std::string& name, const std::string& text) { return m_.folder.Write(name, text); }

  // Play settings 2, 3, 2 and 15 appear in the export as macro_type, play_times, delay_type and
  // delay_time; play_type is written under the macro_type attribute.
  int AddFire() {
    MacroInfo m;
    m.name = kFireName;
    m.play_type = 2;
    m.play_times = 3;
    m.delay_type = 2;
    m.delay_time = 15;
    const int id = db().InsertMacro(m);
    std::vector<MacroRecord> events = FireEvents();
    // Each record needs the new macro's id before insertion, because Event leaves macro_id unset.
    for (auto& e : events) e.macro_id = id;
    // EXPECT rather than ASSERT, because gtest's fatal assertions may only be used in functions
    // returning void, and this one returns the id.
    EXPECT_TRUE(db().InsertMacroRecords(events));
    return id;
  }

  void SetKey(int profile, int code, int type, int v, int w, const std::string& desc) {
    KeyAssignment k;
    k.profile = profile;
    k.key_code = code;
    k.macro_type = type;
    k.macro_value = v;
    k.macro_value2 = w;
    k.macro_desc = desc;
    // A zero result from SaveKeyAssignment is treated as failure and stops the test.
    ASSERT_NE(db().SaveKeyAssignment(k), 0);
  }

  ProfileImportTarget Target(int profile) {
    ProfileImportTarget t;
    t.profile = profile;
    // Buttons 0 to 5 are the codes an import may write; a key item with code 6 is refused as a
    // button the model lacks. The other target fields keep their defaults: lighting is read and no
    // seed description is given.
    t.key_codes = {0, 1, 2, 3, 4, 5};
    return t;
  }

  // Supplies db, folder, path and the opened flag; path lets tests query the file directly, apart
  // from the store's connection.
  ModelDb m_;
  // The rig's device description, used both to seed light rows and as the optional lighting_seed
  // of an import target.
  MouseInfo info_ = test::RigMouseInfo();
};

TEST_F(ExchangeFiles, MacroFilesByteForByteAndBack) {
  // A macro created by name alone takes the play settings shown in empty.xml: macro_type 0,
  // play_times 1, delay_type 1, delay_time 0. It is created before Fire, and the list file writes
  // Empty first.
  const int empty = db().CreateMacro("Empty");
  const int fire = AddFire();
  // The name argument is what goes into macro_name, escaped as kFireNameEscaped.
  ASSERT_TRUE(ExportMacroFile(db(), fire, kFireName, File("fire.xml")));
  ASSERT_TRUE(ExportMacroFile(db(), empty, "Empty", File("empty.xml")));
  ASSERT_TRUE(ExportMacroListFile(db(), File("list.xml")));
  const std::string fire_info = std::string("macro_name=\"") + kFireNameEscaped +
                                "\" macro_type=\"2\" play_times=\"3\" delay_type=\"2\" delay_time=\"15\"";
  // Single-macro layout: declaration, macro root, self-closing macroinfo, then macroitems wrapping
  // the item lines, every line ending in CRLF.
  EXPECT_EQ(m_.folder.Read("fire.xml"), std::string(kDecl) + "<macro>\r\n<macroinfo " + fire_info +
                                            "/>\r\n<macroitems>\r\n" + kFireItems + "</macroitems>\r\n</macro>\r\n");
  // With no events the macroitems element closes on itself.
  EXPECT_EQ(m_.folder.Read("empty.xml"),
            std::string(kDecl) +
                "<macro>\r\n<macroinfo macro_name=\"Empty\" macro_type=\"0\" play_times=\"1\" delay_type=\"1\" "
                "delay_time=\"0\"/>\r\n<macroitems/>\r\n</macro>\r\n");
  // List layout: a macro with no events is a self-closing macro_item with no record_item, while
  // one with events is opened and wraps record_item.
  EXPECT_EQ(m_.folder.Read("list.xml"),
            std::string(kDecl) +
                "<macro>\r\n<macro_item macro_name=\"Empty\" macro_type=\"0\" play_times=\"1\" delay_type=\"1\" "
                "delay_time=\"0\"/>\r\n<macro_item " + fire_info + ">\r\n<record_item>\r\n" + kFireItems +
                "</record_item>\r\n</macro_item>\r\n</macro>\r\n");

  // Read back: new macros with the same play settings and events.
  struct Case { const char* file; bool list; std::vector<std::string> names; };
  // A list import returns its macros in file order, so the expected names follow list.xml: Empty,
  // then Fire.
  const Case cases[] = {{"fire.xml", false, {kFireName}},
                        {"empty.xml", false, {"Empty"}},
                        {"list.xml", true, {"Empty", kFireName}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each import creates new macros, so got.id is compared only through the rows it points to,
    // never with the original ids.
    const ImportResult r = c.list ? ImportMacroListFile(db(), File(c.file)) : ImportMacroFile(db(), File(c.file));
    ASSERT_TRUE(r.ok) << r.Describe();
    ASSERT_EQ(r.macros.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) {
      const ImportedMacro& got = r.macros[i];
      EXPECT_EQ(got.name, c.names[i]);
      MacroInfo stored, source;
      ASSERT_TRUE(db().GetMacro(got.id, stored));
      // The source macro is picked by name, so the imported copy's play settings are checked
      // against the macro it was exported from.
      ASSERT_TRUE(db().GetMacro(c.names[i] == "Empty" ? empty : fire, source));
      EXPECT_EQ(stored.name, c.names[i]);
      EXPECT_EQ(std::make_tuple(stored.play_type, stored.play_times, stored.delay_type, stored.delay_time),
                std::make_tuple(source.play_type, source.play_times, source.delay_type, source.delay_time));
      // Event texts must match the store's texts, not just types and values.
      ExpectSameEvents(Events(db(), got.id), c.names[i] == "Empty" ? std::vector<MacroRecord>{} : FireEvents());
    }
  }
}

// Profile 2 is exported while profile 1 is current and differs from it everywhere.
TEST_F(ExchangeFiles, ProfileFileCarriesOnlyTheExportedProfile) {
  // Profile 1 is made current, so the export of profile 2 shows that the exporter reads the given
  // profile and not the current one.
  ASSERT_TRUE(db().ActivateProfile(1));
  // The quotes in this name are written as &quot; in the profileinfo name attribute.
  ASSERT_TRUE(db().RenameProfile(2, "Profile \"Two\""));
  // Key code 1 of profile 1 must not appear in keyitems; only profile 2's codes 2 and 3 do, in
  // key_code order, with macro_value3 written as 0.
  SetKey(1, 1, 3, 2, 0, "one");
  SetKey(2, 2, 2, 4, 3, "Shift + Ctrl + A");
  SetKey(2, 3, 4, 9, 0, "Custom 1");
  // Profile 1's active mode is 2 and profile 2's is 3, and the file must carry lightmode="3".
  ASSERT_TRUE(db().ActivateLightMode(1, 2));
  ASSERT_TRUE(db().ActivateLightMode(2, 3));
  LightModeRecord light;
  ASSERT_TRUE(db().GetLightMode(2, 3, light));
  // Only mode 3 of profile 2 is changed, so its item reads brightness 2, speed 1 and color_value1
  // 33023, while the others keep 4, 2 and 255.
  light.brightness = 2;
  light.speed = 1;
  light.color_value[0] = 33023;
  ASSERT_TRUE(db().UpdateLightMode(3, light));
  // Profile 2's dpi_index 3, dpi_group0_value 400 and sleep_light 10 appear in the file as
  // dpi_index="3", DPI1 value="400" and sleep_light value="10". Profile 1's values, such as
  // report_rate 8 and dpi_group0_rgb 7, do not; report_rate stays 2 and DPI1's colour stays 255.
  for (auto [p, key, value] : {std::tuple{2, "dpi_index", "3"}, {2, "dpi_group0_value", "400"},
                               {2, "sleep_light", "10"}, {1, "dpi_index", "0"}, {1, "sleep_light", "60"},
                               {1, "report_rate", "8"}, {1, "dpi_group0_rgb", "7"}})
    ASSERT_TRUE(db().SetConfigValue(p, key, value));

  // The true argument asks for the Lightitems section; the dark.xml export below passes false.
  ASSERT_TRUE(ExportProfileFile(db(), 2, "Profil", true, File("Profile \"Two\".xml")));
  // Builds one light item line; direction, colorful, colorindex and color_value2 to color_value7
  // keep the seeded values in every mode.
  auto light_item = [](int mode, int brightness, int speed, int colour1) {
    return "<item light_mode=\"" + std::to_string(mode) + "\" brightness=\"" + std::to_string(brightness) +
           "\" speed=\"" + std::to_string(speed) + "\" direction=\"0\" colorful=\"1\" colorindex=\"0\" color_value1=\"" +
           std::to_string(colour1) +
           "\" color_value2=\"65280\" color_value3=\"16711680\" color_value4=\"16776960\" color_value5=\"65535\" "
           "color_value6=\"16711935\" color_value7=\"16777215\"/>\r\n";
  };
  // Light items come in mode order 1 to 5 and then 0. DPI group N is written as element DPI(N+1),
  // and the Mouse section lists nine settings in a fixed order.
  const std::string expected =
      std::string(kDecl) + "<profile>\r\n<profileinfo name=\"Profil &quot;Two&quot;\">\r\n<keyitems>\r\n" +
      "<item key_code=\"2\" macro_type=\"2\" macro_value=\"4\" macro_value2=\"3\" macro_value3=\"0\" "
      "macro_desc=\"Shift + Ctrl + A\"/>\r\n"
      "<item key_code=\"3\" macro_type=\"4\" macro_value=\"9\" macro_value2=\"0\" macro_value3=\"0\" "
      "macro_desc=\"Custom 1\"/>\r\n"
      "</keyitems>\r\n<Lightitems lightmode=\"3\">\r\n" +
      light_item(1, 4, 2, 255) + light_item(2, 4, 2, 255) + light_item(3, 2, 1, 33023) + light_item(4, 4, 2, 255) +
      light_item(5, 4, 2, 255) + light_item(0, 4, 2, 255) +
      "</Lightitems>\r\n<Mouse_DPI dpi_flag=\"6\" dpi_index=\"3\" dpi_count=\"6\">\r\n"
      "<DPI1 value=\"400\" color=\"255\"/>\r\n<DPI2 value=\"1600\" color=\"16711680\"/>\r\n"
      "<DPI3 value=\"2400\" color=\"65280\"/>\r\n<DPI4 value=\"3200\" color=\"65535\"/>\r\n"
      "<DPI5 value=\"6400\" color=\"16711935\"/>\r\n<DPI6 value=\"26000\" color=\"16776960\"/>\r\n"
      "</Mouse_DPI>\r\n<Mouse>\r\n<button_respondtime value=\"8\"/>\r\n<report_rate value=\"2\"/>\r\n"
      "<sensor_flag value=\"53\"/>\r\n<liftoff_height value=\"1\"/>\r\n<scroll_flag value=\"1\"/>\r\n"
      "<e-sports_flag value=\"0\"/>\r\n<sleep_light value=\"10\"/>\r\n<move_wakeup value=\"1\"/>\r\n"
      "<move_closelight value=\"1\"/>\r\n</Mouse>\r\n</profileinfo>\r\n</profile>\r\n";
  EXPECT_EQ(m_.folder.Read("Profile \"Two\".xml"), expected);

  // Read back into profile 4: the same rows as profile 2, the name from the file's name.
  const ImportResult r = ImportProfileFile(db(), File("Profile \"Two\".xml"), Target(4));
  // Describe is streamed so that a failure shows which element refused.
  ASSERT_TRUE(r.ok) << r.Describe();
  // The imported name comes from the file's name, not from the profileinfo name attribute, which
  // here reads Profil "Two".
  EXPECT_EQ(r.profile_name, "Profile \"Two\"");
  Rows two = ProfileRows(m_.path, 2), four = ProfileRows(m_.path, 4);
  // Profile 4 now matches profile 2 row for row, the name included, because the file is named
  // after profile 2. Neither profile is current, so their status values agree too.
  EXPECT_EQ(four, two);

  // Without lighting the section is not written.
  ASSERT_TRUE(ExportProfileFile(db(), 2, "Profil", false, File("dark.xml")));
  // Checking for the text anywhere also rules out an empty Lightitems element.
  EXPECT_EQ(m_.folder.Read("dark.xml").find("Lightitems"), std::string::npos);
}

TEST_F(ExchangeFiles, MacroEdgeCases) {
  // The desc attribute is ignored on import; texts are rebuilt from type and value, so any text
  // will do here.
  auto item = [](int index, int type, int value, int stamp, const char* desc = "whatever the file says") {
    return "<item desc=\"" + std::string(desc) + "\" index=\"" + std::to_string(index) + "\" type=\"" +
           std::to_string(type) + "\" value=\"" + std::to_string(value) + "\" timestamp=\"" + std::to_string(stamp) +
           "\"/>";
  };
  // Valid play settings shared by every macro_item in these files.
  const std::string play = "macro_type=\"0\" play_times=\"1\" delay_type=\"1\" delay_time=\"0\"";
  // Three macros: new ids in file order. Index gaps and repeats stay; texts are rebuilt.
  ASSERT_TRUE(Write("three.xml", "<macro><macro_item macro_name=\"a\" " + play + "/>" + "<macro_item macro_name=\"b\" " +
                                     play + "><record_item>" + item(9, 3, 66, 5) + item(2, 2, 66, 5) +
                                     item(2, 1, 70000 - 4465, 6) + item(40, 4, 2, 7) + "</record_item></macro_item>" +
                                     "<macro_item macro_name=\"c\" " + play + "/></macro>"));
  // An existing macro shows that the imported ids follow on from it in file order: before + 1, + 2
  // and + 3.
  const int before = db().CreateMacro("existing");
  // Macro b's events have indexes 9, 2, 2, 40; 70000 - 4465 = 65535 is the largest pause accepted,
  // since 65536 is refused.
  const ImportResult r = ImportMacroListFile(db(), File("three.xml"));
  ASSERT_TRUE(r.ok) << r.Describe();
  ASSERT_EQ(r.macros.size(), 3u);
  EXPECT_EQ(r.macros[0].name, "a");
  EXPECT_EQ(r.macros[1].name, "b");
  EXPECT_EQ(r.macros[2].name, "c");
  EXPECT_EQ(r.macros[0].id, before + 1);
  EXPECT_EQ(r.macros[1].id, before + 2);
  EXPECT_EQ(r.macros[2].id, before + 3);
  // The events come back ordered by index: 2, 2, 9, 40. The duplicate 2 and the gaps are kept, not
  // renumbered.
  const std::vector<MacroRecord> events = Events(db(), r.macros[1].id);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].record_index, 2);
  EXPECT_EQ(events[1].record_index, 2);
  EXPECT_EQ(events[2].record_index, 9);
  EXPECT_EQ(events[3].record_index, 40);
  std::vector<std::string> texts;
  for (const auto& e : events) texts.push_back(e.desc);
  // The two events with index 2 (the pause and the key press) may come in either order, so sorting
  // just that pair makes the check independent of it.
  std::sort(texts.begin(), texts.begin() + 2);  // equal indexes come in either order
  // Rebuilt texts: pause 65535 gives "65535 ms", type 2 and type 3 with code 66 give kDown + "B"
  // and kUp + "B", and button 2 as type 4 gives kDown + "RB".
  EXPECT_EQ(texts, (std::vector<std::string>{"65535 ms", std::string(kDown) + "B", std::string(kUp) + "B",
                                             std::string(kDown) + "RB"}));
  // A macro_item that closes on itself imports as a macro with no events.
  EXPECT_TRUE(Events(db(), r.macros[0].id).empty());

  // A single-macro file without "macroitems" is a macro without events; a list file
  // without macros adds nothing.
  ASSERT_TRUE(Write("bare.xml", "<macro><macroinfo macro_name=\"bare\" " + play + "/></macro>"));
  // With macroinfo present, a missing macroitems is accepted. Without macroinfo a single-macro
  // file is refused, as the refusal cases show.
  const ImportResult bare = ImportMacroFile(db(), File("bare.xml"));
  ASSERT_TRUE(bare.ok) << bare.Describe();
  ASSERT_EQ(bare.macros.size(), 1u);
  EXPECT_TRUE(Events(db(), bare.macros[0].id).empty());
  // An empty list root is a successful import of zero macros, not a refusal.
  ASSERT_TRUE(Write("none.xml", "<macro/>"));
  const ImportResult none = ImportMacroListFile(db(), File("none.xml"));
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.macros.empty());
}

// Settings from files are judged by what the store and the report bytes hold, so that
// description defaults and read-backs (outside the page's lists) come back unchanged, and
// nothing is ever adjusted.
TEST(ExchangeSettings, AcceptedAsStoredNeverAdjusted) {
  SettingContext context;
  // dpiCount 4 allows dpi_index 0 to 3, so "3" is accepted and "4" refused. DPI 49, below the
  // range, is refused, while 26000, the default the export writes for DPI6, is accepted.
  context.sensorCode = 0x11;  // 50-24000 DPI
  context.dpiCount = 4;
  struct Case { const char* key; const char* value; bool ok; };
  // The refused forms show that a value must be plain decimal digits: a leading zero, a plus sign,
  // a space, "-0" and the empty string are all refused. The refused keys show that only dpi_group0
  // to dpi_group5 exist and that mouse_speed is not an exchange key.
  const Case cases[] = {
      {"sleep_light", "1", true},          {"sleep_light", "10", true},         {"sleep_light", "5", true},
      {"button_respondtime", "2", true},   {"button_respondtime", "8", true},   {"sensor_flag", "53", true},
      {"report_rate", "1", true},          {"report_rate", "64", true},         {"liftoff_height", "2", true},
      {"dpi_group5_value", "26000", true}, {"dpi_group0_value", "12375", true}, {"dpi_count", "4", true},
      {"dpi_flag", "6", true},             {"dpi_index", "3", true},            {"dpi_group2_rgb", "16777215", true},
      {"scroll_flag", "1", true},          {"e-sports_flag", "0", true},        {"move_closelight", "0", true},
      {"sleep_light", "08", false},        {"sleep_light", "+8", false},        {"sleep_light", " 8", false},
      {"sleep_light", "-0", false},        {"sleep_light", "256", false},       {"button_respondtime", "-1", false},
      {"dpi_group5_value", "49", false},   {"report_rate", "3", false},         {"dpi_index", "4", false},
      {"dpi_flag", "0", false},            {"dpi_count", "7", false},           {"scroll_flag", "2", false},
      {"dpi_group0_rgb", "16777216", false}, {"dpi_group6_value", "800", false}, {"mouse_speed", "10", false},
      {"report_rate", "", false},
  };
  for (const Case& c : cases) {
    const CheckedSetting r = CheckExchangeSetting(c.key, c.value, context);
    EXPECT_EQ(r.ok, c.ok) << c.key << "=\"" << c.value << "\"";
    // An accepted value must come back character for character, so the check never rewrites or
    // clamps what the file holds.
    if (r.ok) {
      EXPECT_EQ(r.value, c.value) << c.key;
    }
  }
}

// Event texts come from type and value alone, as the recorder names the keys.
TEST(MacroEventTexts, RebuiltFromTypeAndValue) {
  struct Case { int type; int value; std::string text; };
  // Type 1 is a pause written as "<value> ms". Types 2 and 3 name a key code, and a code with no
  // name, such as 7, is written as its number. Types 4 and 5 map button values 1, 2, 4, 8 and 16
  // to LB, RB, MB, Backward and Forward. An unknown type such as 9 gives an empty text.
  const Case cases[] = {
      {1, 0, "0 ms"},
      {1, 31000, "31000 ms"},
      {2, 65, std::string(kDown) + "A"},
      {3, 38, std::string(kUp) + "Up"},
      {2, 104, std::string(kDown) + "Num 8"},
      {2, 108, std::string(kDown) + "Num Enter"},
      {3, 137, std::string(kUp) + "\xEF\xBF\xA5"},
      {2, 161, std::string(kDown) + "RShift"},
      {2, 7, std::string(kDown) + "7"},  // a code no key has
      {4, 1, std::string(kDown) + "LB"},
      {5, 2, std::string(kUp) + "RB"},
      {4, 4, std::string(kDown) + "MB"},
      {5, 8, std::string(kUp) + "Backward"},
      {4, 16, std::string(kDown) + "Forward"},
      {9, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MacroEventText(c.type, c.value), c.text) << c.type << " " << c.value;
}

TEST(ProfileNames, FromTheFileName) {
  // 121 units exceed the 120-unit limit, and cutting at 120 would split the pair. The expected
  // result, 119 'x's, shows that the whole pair is dropped.
  const std::string long_name = std::string(119, 'x') + "\xF0\x9F\x98\x80";  // 119 units + a surrogate pair
  // Only the last path component is used, and only a final ".xml" suffix is removed, in any letter
  // case. A ".bak" after it keeps the name whole, a folder called d.xml is not touched, "/a/.xml"
  // leaves an empty name, and "xml" without a dot stays as it is.
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/Gaming.xml", "Gaming"}, {"Gaming", "Gaming"},      {"/a/.xml", ""},
      {"GAMING.XML", "GAMING"},      {"a.xml.bak", "a.xml.bak"}, {"/d.xml/Fps.Xml", "Fps"},
      {"xml", "xml"},                {long_name + ".xml", std::string(119, 'x')},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(ProfileNameFromFile(path), name) << path;
}

TEST_F(ExchangeFiles, ProfileEdgeCases) {
  // A type 4 key whose value 777 is stored as given, as the query in the loop below shows.
  const std::string keys =
      "<keyitems><item key_code=\"2\" macro_type=\"4\" macro_value=\"777\" macro_value2=\"0\" macro_value3=\"0\" "
      "macro_desc=\"From elsewhere\"/></keyitems>";
  const std::string dpi =
      "<Mouse_DPI dpi_flag=\"6\" dpi_index=\"2\" dpi_count=\"5\"><DPI1 value=\"450\" color=\"1\"/></Mouse_DPI>";
  const std::string mouse = "<Mouse><e-sports_flag value=\"1\"/><sleep_light value=\"30\"/></Mouse>";
  // Mode 9 has no light row, so this section is refused whenever lighting is read.
  const std::string bad_lights = "<Lightitems lightmode=\"9\"><item light_mode=\"3\" brightness=\"1\"/></Lightitems>";
  ASSERT_TRUE(db().RenameProfile(3, "Old"));
  // This row on code 1 shows that an import replaces all of profile 3's key rows, not just the
  // codes in the file.
  SetKey(3, 1, 3, 2, 0, "removed by the import");

  // Gaming.xml and Gaming give Gaming, .xml keeps the name; a type-4 row keeps its id.
  for (const char* file : {"Gaming.xml", "Gaming", ".xml"}) {
    // Each pass uses the same content, so only the file name changes between passes.
    ASSERT_TRUE(Write(file, "<profile><profileinfo>" + keys + "</profileinfo></profile>"));
    const ImportResult r = ImportProfileFile(db(), File(file), Target(3));
    ASSERT_TRUE(r.ok) << file << " " << r.Describe();
    // For ".xml" the name is empty and the profile keeps its name, which by then is Gaming from
    // the pass before.
    EXPECT_EQ(db().GetProfileName(3), "Gaming") << file;
    EXPECT_EQ(test::Query(m_.path, "SELECT key_code, macro_type, macro_value, macro_desc FROM t_key_macro_data "
                                   "WHERE profile = 3"),
              (Rows{{"2", "4", "777", "From elsewhere"}}));
  }
  ASSERT_TRUE(db().RenameProfile(3, "Old"));
  // After renaming back to Old, an empty name leaves "Old" in place.
  ASSERT_TRUE(Write(".xml", "<profile/>"));
  // A bare root is accepted and still clears the key rows, leaving the count of zero checked
  // below.
  ASSERT_TRUE(ImportProfileFile(db(), File(".xml"), Target(3)).ok);
  EXPECT_EQ(db().GetProfileName(3), "Old");
  // A file without "keyitems" leaves every button at its default.
  EXPECT_EQ(test::One(m_.path, "SELECT count(*) FROM t_key_macro_data WHERE profile = 3"), "0");

  // Sections are found forward only: "Mouse" before "Mouse_DPI" is passed over once
  // "Mouse_DPI" was found after it.
  ASSERT_TRUE(Write("order.xml", "<profile><profileinfo>" + mouse + dpi + "</profileinfo></profile>"));
  // The file lists Mouse before Mouse_DPI, so the DPI values 5 and 450 are stored while the Mouse
  // values 30 and 1 are not: sleep_light and e-sports_flag keep 1 and 0.
  ASSERT_TRUE(ImportProfileFile(db(), File("order.xml"), Target(3)).ok);
  EXPECT_EQ(test::One(m_.path, "SELECT value FROM t_configdata WHERE profile = 3 AND key = 'dpi_count'"), "5");
  EXPECT_EQ(test::One(m_.path, "SELECT value FROM t_configdata WHERE profile = 3 AND key = 'dpi_group0_value'"), "450");
  EXPECT_EQ(test::One(m_.path, "SELECT value FROM t_configdata WHERE profile = 3 AND key = 'sleep_light'"), "1");
  EXPECT_EQ(test::One(m_.path, "SELECT value FROM t_configdata WHERE profile = 3 AND key = 'e-sports_flag'"), "0");
  ASSERT_TRUE(Write("in order.xml", "<profile><profileinfo>" + dpi + mouse + "</profileinfo></profile>"));
  // With Mouse after Mouse_DPI, both sections are applied, and sleep_light becomes 30 and
  // e-sports_flag 1.
  ASSERT_TRUE(ImportProfileFile(db(), File("in order.xml"), Target(3)).ok);
  EXPECT_EQ(test::One(m_.path, "SELECT value FROM t_configdata WHERE profile = 3 AND key = 'sleep_light'"), "30");
  EXPECT_EQ(test::One(m_.path, "SELECT value FROM t_configdata WHERE profile = 3 AND key = 'e-sports_flag'"), "1");

  // No lighting page: the lighting section is not read, so a mode without a row is no
  // reason to refuse and no row changes.
  const Rows lights = Query(m_.path, "SELECT * FROM t_light_data ORDER BY light_id");
  // Mode 9 would be refused if lighting were read, as the lightmode 7 refusal shows.
  ASSERT_TRUE(Write("lit.xml", "<profile><profileinfo>" + bad_lights + "</profileinfo></profile>"));
  ProfileImportTarget dark = Target(3);
  // With lighting off, the whole Lightitems section is skipped, including its checks.
  dark.lighting = false;
  const ImportResult r = ImportProfileFile(db(), File("lit.xml"), dark);
  EXPECT_TRUE(r.ok) << r.Describe();
  // Comparing every column of every light row shows that no profile's lighting moved.
  EXPECT_EQ(Query(m_.path, "SELECT * FROM t_light_data ORDER BY light_id"), lights);
}

// A profile never shown on the lighting page has no rows; a seed description gives them.
TEST_F(ExchangeFiles, ProfileImportSeedsLightingWhenAsked) {
  // Profile 3 now has no light rows, so no lightmode can name an existing row.
  ASSERT_TRUE(db().DeleteProfileLights(3));
  // Lightitems sits directly under the root here, without profileinfo, and is still read.
  ASSERT_TRUE(Write("lit.xml",
                    "<profile><Lightitems lightmode=\"2\"><item light_mode=\"2\" brightness=\"1\" speed=\"3\" "
                    "direction=\"0\" colorful=\"1\" colorindex=\"0\" color_value1=\"5\" color_value2=\"6\" "
                    "color_value3=\"7\" color_value4=\"8\" color_value5=\"9\" color_value6=\"10\" "
                    "color_value7=\"11\"/></Lightitems></profile>"));
  const ImportResult refused = ImportProfileFile(db(), File("lit.xml"), Target(3));
  // Without a seed, mode 2 has no row to update and the file is refused. Describe gives the
  // element and attribute at fault.
  EXPECT_EQ(refused.reason, ImportFailure::kInvalid);
  EXPECT_EQ(refused.Describe(), "Lightitems lightmode=\"2\"");
  // The refusal left profile 3 without rows; none were created partway.
  EXPECT_EQ(db().CountLightModes(3), 0);
  ProfileImportTarget seeded = Target(3);
  // With a seed description, the import first creates profile 3's light rows and then applies the
  // file to them.
  seeded.lighting_seed = &info_;
  ASSERT_TRUE(ImportProfileFile(db(), File("lit.xml"), seeded).ok);
  // All six seeded modes exist, mode 2 is active, and its values come from the file: brightness 1,
  // speed 3, color_value1 5 and color_value7 11.
  EXPECT_EQ(db().CountLightModes(3), 6);
  EXPECT_EQ(db().GetActiveLightMode(3), 2);
  EXPECT_EQ(Query(m_.path, "SELECT brightness, speed, color_value1, color_value7 FROM t_light_data WHERE profile = 3 "
                           "AND mode = 2"),
            (Rows{{"1", "3", "5", "11"}}));
}

// One file that must be refused, the importer to run it through, the expected reason and Describe
// text. what labels the case in SCOPED_TRACE.
struct Refused {
  const char* what;
  enum Kind { kMacro, kList, kProfile } kind;
  std::string text;
  ImportFailure reason;
  std::string describe;  // the element that refused, as the message shows it
};

// Items alternate between types 2 and 3 with no pauses. With n = 102, the 102nd item is the first
// past the 101 non-pause events allowed.
std::string ManyEvents(int n) {
  std::string items;
  for (int i = 0; i < n; ++i)
    items += "<item index=\"" + std::to_string(i) + "\" type=\"" + std::to_string(2 + i % 2) + "\" value=\"65\"/>";
  // macroinfo is valid, so the only fault is the number of events.
  return "<macro><macroinfo macro_name=\"m\" macro_type=\"0\" play_times=\"1\" delay_type=\"0\" delay_time=\"0\"/>"
         "<macroitems>" + items + "</macroitems></macro>";
}

// With no items the macroitems element is empty but present.
std::string OneMacro(const std::string& info, const std::string& items = "") {
  return "<macro><macroinfo " + info + "/><macroitems>" + items + "</macroitems></macro>";
}

// Wraps a body in the root and profileinfo elements a profile import expects.
std::string Profile(const std::string& body) { return "<profile><profileinfo>" + body + "</profileinfo></profile>"; }

// Play settings that pass every check, so a refusal case fails only on the part it changes.
const char kPlay[] = "macro_type=\"0\" play_times=\"1\" delay_type=\"1\" delay_time=\"0\"";
// Valid values for the key attributes a case does not test.
const char kKeyAttrs[] = "macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"d\"";
// A valid Mouse_DPI with no DPI entries, accepted before the Mouse section in the trigger case.
const char kDpiGood[] = "<Mouse_DPI dpi_flag=\"6\" dpi_index=\"0\" dpi_count=\"6\"></Mouse_DPI>";

// Every refused file leaves every table (and the schema) exactly as it was.
TEST_F(ExchangeFiles, RefusalsChangeNothing) {
  // Adds a macro and a key row, so there are rows in the relevant tables for a partial import to
  // spoil.
  AddFire();
  // Puts a key row on profile 1, the profile every refused profile import targets.
  SetKey(1, 2, 3, 2, 0, "kept");
  // A trigger in the file that refuses one particular insert or update, the last one.
  ASSERT_TRUE(RunSql(m_.path,
                     "CREATE TRIGGER refuse_77 BEFORE INSERT ON t_macrorecord WHEN NEW.value = 77 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                     "CREATE TRIGGER refuse_esports BEFORE UPDATE ON t_configdata WHEN NEW.key = 'move_closelight' "
                     "AND NEW.value = '0' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  // One unit past the 120-unit limit, so names and descriptions with it are refused.
  const std::string name121 = std::string(120, 'n') + "\xC3\xA9";  // 121 units
  // Exactly at the limit; the last case uses it in a file that passes every check and fails only
  // in the database.
  const std::string name120 = std::string(119, 'n') + "\xC3\xA9";
  // macro_type 12 is refused whatever the value, so Describe names macro_type.
  const std::string key12 = "<keyitems><item key_code=\"2\" macro_type=\"12\" macro_value=\"1\" " +
                            std::string(kKeyAttrs) + "/></keyitems>";
  // Every check passes. The trigger aborts the final insert, c's event with value 77, after a, b
  // and c's first event would have gone in, so the whole import must roll back.
  const std::string three_macros =
      "<macro><macro_item macro_name=\"a\" " + std::string(kPlay) +
      "><record_item><item type=\"2\" value=\"65\"/></record_item></macro_item><macro_item macro_name=\"b\" " + kPlay +
      "/><macro_item macro_name=\"c\" " + kPlay +
      "><record_item><item type=\"2\" value=\"66\"/><item type=\"3\" value=\"77\"/></record_item></macro_item></macro>";
  // 16 MiB of spaces plus the two tags puts the file just past 16 MiB, and it is refused as
  // unreadable before parsing matters.
  const std::string big = "<macro>" + std::string(16 * 1024 * 1024, ' ') + "</macro>";
  // Every setting is valid, and move_closelight 0 comes last, so the trigger aborts the last
  // update after the keys, lights and DPI values were written.
  const std::string mouse_all =
      "<Mouse><button_respondtime value=\"2\"/><report_rate value=\"1\"/><sensor_flag value=\"0\"/>"
      "<liftoff_height value=\"2\"/><scroll_flag value=\"0\"/><e-sports_flag value=\"1\"/><sleep_light value=\"10\"/>"
      "<move_wakeup value=\"1\"/><move_closelight value=\"0\"/></Mouse>";
  const ImportFailure U = ImportFailure::kUnreadable, I = ImportFailure::kInvalid, D = ImportFailure::kDatabase;
  // Unreadable files have an empty Describe. Item positions in Describe count from 1, and a
  // missing macroinfo is reported as play_times 0. dpi_index must be below dpi_count (4 of 4 is
  // refused), and 1001 pauses trip only the 1000-row limit, since pauses do not count toward the
  // 101.
  const Refused cases[] = {
      {"not well formed", Refused::kMacro, "<macro><macroinfo></macro>", U, ""},
      {"another root", Refused::kMacro, "<profile/>", U, ""},
      {"another root, list", Refused::kList, "<macros><macro_item/></macros>", U, ""},
      {"another root, profile", Refused::kProfile, OneMacro(kPlay), U, ""},
      {"over 16 MiB", Refused::kList, big, U, ""},
      {"empty file", Refused::kMacro, "", U, ""},
      {"event type 9", Refused::kMacro, OneMacro(kPlay, "<item type=\"2\" value=\"65\"/><item type=\"9\" value=\"1\"/>"),
       I, "macroitems/item[2] type=\"9\""},
      {"negative pause", Refused::kMacro, OneMacro(kPlay, "<item type=\"1\" value=\"-5\"/>"), I,
       "macroitems/item[1] value=\"-5\""},
      {"pause beyond 16 bits", Refused::kMacro, OneMacro(kPlay, "<item type=\"1\" value=\"65536\"/>"), I,
       "macroitems/item[1] value=\"65536\""},
      {"key code 255", Refused::kMacro, OneMacro(kPlay, "<item type=\"3\" value=\"255\"/>"), I,
       "macroitems/item[1] value=\"255\""},
      {"button 3", Refused::kList,
       "<macro><macro_item macro_name=\"x\" " + std::string(kPlay) +
           "><record_item><item type=\"4\" value=\"3\"/></record_item></macro_item></macro>",
       I, "macro_item[1]/record_item/item[1] value=\"3\""},
      {"102 events", Refused::kMacro, ManyEvents(102), I, "macroitems/item[102]: more than 101 events that are not pauses"},
      {"1001 rows", Refused::kMacro, OneMacro(kPlay, [] {
         // The lambda runs right away to build the 1001 pause items in place in the initialiser.
         std::string s;
         for (int i = 0; i < 1001; ++i) s += "<item type=\"1\" value=\"1\"/>";
         return s;
       }()),
       I, "macroitems/item[1001]: more than 1000 rows"},
      {"no macroinfo", Refused::kMacro, "<macro><macroitems/></macro>", I, "macroinfo play_times=\"0\""},
      {"play type 3", Refused::kMacro, OneMacro("macro_type=\"3\" play_times=\"1\""), I, "macroinfo macro_type=\"3\""},
      {"play count 256", Refused::kList,
       "<macro><macro_item macro_name=\"a\" " + std::string(kPlay) + "/><macro_item macro_name=\"b\" play_times=\"256\"/></macro>",
       I, "macro_item[2] play_times=\"256\""},
      {"delay 10001", Refused::kMacro, OneMacro("play_times=\"1\" delay_type=\"2\" delay_time=\"10001\""), I,
       "macroinfo delay_time=\"10001\""},
      {"121-unit name", Refused::kMacro, OneMacro("macro_name=\"" + name121 + "\" " + kPlay), I,
       "macroinfo macro_name=\"" + name121 + "\""},
      {"control character in a name", Refused::kMacro, OneMacro("macro_name=\"a&#10;b\" " + std::string(kPlay)), I,
       "macroinfo macro_name=\"a\nb\""},
      {"a trigger fails the last insert", Refused::kList, three_macros, D, ""},
      {"dpi_count 0", Refused::kProfile,
       Profile("<Mouse_DPI dpi_flag=\"6\" dpi_index=\"0\" dpi_count=\"0\"></Mouse_DPI>"), I,
       "Mouse_DPI dpi_count=\"0\""},
      {"dpi_flag 7", Refused::kProfile, Profile("<Mouse_DPI dpi_flag=\"7\" dpi_index=\"0\" dpi_count=\"6\"/>"), I,
       "Mouse_DPI dpi_flag=\"7\""},
      {"dpi_index past the count", Refused::kProfile,
       Profile("<Mouse_DPI dpi_flag=\"6\" dpi_index=\"4\" dpi_count=\"4\"/>"), I, "Mouse_DPI dpi_index=\"4\""},
      {"dpi value with a tail", Refused::kProfile,
       Profile("<Mouse_DPI dpi_flag=\"6\" dpi_index=\"0\" dpi_count=\"6\"><DPI1 value=\"800x\" color=\"0\"/></Mouse_DPI>"),
       I, "Mouse_DPI/DPI1 value=\"800x\""},
      {"colour past 24 bits", Refused::kProfile,
       Profile("<Mouse_DPI dpi_flag=\"6\" dpi_index=\"0\" dpi_count=\"6\"><DPI2 value=\"800\" color=\"16777216\"/></Mouse_DPI>"),
       I, "Mouse_DPI/DPI2 color=\"16777216\""},
      {"missing setting", Refused::kProfile, Profile(std::string(kDpiGood) + "<Mouse><report_rate/></Mouse>"), I,
       "Mouse/report_rate value=\"\""},
      {"report rate 3", Refused::kProfile, Profile("<Mouse><report_rate value=\"3\"/></Mouse>"), I,
       "Mouse/report_rate value=\"3\""},
      {"sleep time past a byte", Refused::kProfile, Profile("<Mouse><sleep_light value=\"256\"/></Mouse>"), I,
       "Mouse/sleep_light value=\"256\""},
      {"e-sports 2", Refused::kProfile, Profile("<Mouse><e-sports_flag value=\"2\"/></Mouse>"), I,
       "Mouse/e-sports_flag value=\"2\""},
      {"lightmode without a row", Refused::kProfile, Profile("<Lightitems lightmode=\"7\"/>"), I,
       "Lightitems lightmode=\"7\""},
      {"brightness past a nibble", Refused::kProfile,
       Profile("<Lightitems lightmode=\"1\"><item light_mode=\"1\" brightness=\"16\"/></Lightitems>"), I,
       "Lightitems/item[1] brightness=\"16\""},
      {"light colour past 24 bits", Refused::kProfile,
       Profile("<Lightitems lightmode=\"1\"><item light_mode=\"1\" color_value4=\"-1\"/></Lightitems>"), I,
       "Lightitems/item[1] color_value4=\"-1\""},
      {"function (12, 1)", Refused::kProfile, Profile(key12), I, "keyitems/item[1] macro_type=\"12\""},
      {"function (1, 11)", Refused::kProfile,
       Profile("<keyitems><item key_code=\"3\" macro_type=\"1\" macro_value=\"11\" " + std::string(kKeyAttrs) +
               "/></keyitems>"),
       I, "keyitems/item[1] macro_value=\"11\""},
      {"the left button", Refused::kProfile,
       Profile("<keyitems><item key_code=\"0\" macro_type=\"1\" macro_value=\"3\" " + std::string(kKeyAttrs) +
               "/></keyitems>"),
       I, "keyitems/item[1] key_code=\"0\""},
      {"a button the model lacks", Refused::kProfile,
       Profile("<keyitems><item key_code=\"1\" macro_type=\"1\" macro_value=\"3\" " + std::string(kKeyAttrs) +
               "/><item key_code=\"6\" macro_type=\"1\" macro_value=\"3\" " + kKeyAttrs + "/></keyitems>"),
       I, "keyitems/item[2] key_code=\"6\""},
      {"keyboard usage past a byte", Refused::kProfile,
       Profile("<keyitems><item key_code=\"1\" macro_type=\"2\" macro_value=\"256\" " + std::string(kKeyAttrs) +
               "/></keyitems>"),
       I, "keyitems/item[1] macro_value=\"256\""},
      {"121-unit description", Refused::kProfile,
       Profile("<keyitems><item key_code=\"1\" macro_type=\"4\" macro_value=\"3\" macro_desc=\"" + name121 +
               "\"/></keyitems>"),
       I, "keyitems/item[1] macro_desc=\"" + name121 + "\""},
      {"a trigger fails the last update", Refused::kProfile,
       Profile("<keyitems><item key_code=\"1\" macro_type=\"4\" macro_value=\"3\" macro_desc=\"" + name120 +
               "\"/></keyitems><Lightitems lightmode=\"3\"><item light_mode=\"3\" brightness=\"1\"/></Lightitems>" +
               kDpiGood + mouse_all),
       D, ""},
  };
  // Dumps all tables and the schema, triggers included, once; every case and the missing-file
  // checks compare against it.
  const Rows before = test::DumpDatabase(m_.path);
  // Makes sure the dump really holds the seeded content, so an empty dump cannot make the
  // comparisons pass.
  ASSERT_GT(before.size(), 100u);
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same file before its import.
    ASSERT_TRUE(Write("refused.xml", c.text));
    ImportResult r;
    switch (c.kind) {
      case Refused::kMacro: r = ImportMacroFile(db(), File("refused.xml")); break;
      case Refused::kList: r = ImportMacroListFile(db(), File("refused.xml")); break;
      // Profile 1 is the target, holding the key row and light rows a partial import would change.
      case Refused::kProfile: r = ImportProfileFile(db(), File("refused.xml"), Target(1)); break;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(r.Describe(), c.describe);
    // A refused list import must report no macros, even ones it had read before the fault.
    EXPECT_TRUE(r.macros.empty());
    // Using == inside EXPECT_TRUE prints only the given message on failure, not both dumps.
    EXPECT_TRUE(test::DumpDatabase(m_.path) == before) << "a table or the schema changed";
  }
  // A file that does not exist.
  EXPECT_EQ(ImportMacroFile(db(), File("missing.xml")).reason, ImportFailure::kUnreadable);
  EXPECT_EQ(ImportProfileFile(db(), File("missing.xml"), Target(1)).reason, ImportFailure::kUnreadable);
  EXPECT_TRUE(test::DumpDatabase(m_.path) == before) << "a table or the schema changed";
}

// Runs fn in a child process whose files may not grow past `limit` bytes; its result.
bool InChildWithFileLimit(rlim_t limit, const std::function<bool()>& fn) {
  // Forking gives the limit to the child alone, so the test process keeps writing freely.
  const pid_t pid = fork();
  if (pid == 0) {
    // The limit is set as both soft and hard value, and the child's result becomes its exit code.
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    // _exit ends the child without running atexit handlers or flushing stdio buffers shared with
    // the parent.
    _exit(fn() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Only a normal exit with code 0 counts as written; a child killed by a signal counts as a
  // failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes that really fail report it and leave the old file as it was.
TEST_F(ExchangeFiles, FailedWritesKeepTheOldFile) {
  const int fire = AddFire();
  // "plain" is a regular file, so a path below it cannot be created and every export must fail.
  ASSERT_TRUE(Write("plain", "a plain file"));
  const std::string below_file = File("plain/out.xml");
  EXPECT_FALSE(ExportMacroFile(db(), fire, "Fire", below_file));
  EXPECT_FALSE(ExportMacroListFile(db(), below_file));
  EXPECT_FALSE(ExportProfileFile(db(), 1, "Profile", true, below_file));
  // The failed exports must not have touched the file standing where their folder should be.
  EXPECT_EQ(m_.folder.Read("plain"), "a plain file");

  // The disk refuses the bytes: the child process may not write more than 64 bytes.
  ASSERT_TRUE(Write("old.xml", "old contents"));
  // The child opens the database by folder and model name, so it reads the same data as the
  // fixture's store.
  const std::string target = File("old.xml"), folder = m_.folder.Path(), model = "m1";
  using Export = std::function<bool(SettingsDatabase&)>;
  const Export exports[] = {
      [&](SettingsDatabase& d) { return ExportMacroFile(d, fire, "Fire", target); },
      [&](SettingsDatabase& d) { return ExportMacroListFile(d, target); },
      [&](SettingsDatabase& d) { return ExportProfileFile(d, 1, "Profile", true, target); },
  };
  for (const Export& e : exports) {
    // The 64-byte limit is smaller than any export, so each write fails with EFBIG partway
    // through.
    const bool written = InChildWithFileLimit(64, [&] {
      SettingsDatabase child;  // its own connection: the parent's is not used across fork
      return child.OpenForDevice(folder, model) && e(child);
    });
    EXPECT_FALSE(written);
    // The failed export left old.xml untouched, so the partial bytes went somewhere else.
    EXPECT_EQ(m_.folder.Read("old.xml"), "old contents");
    // And the same export with room to write does replace it.
    EXPECT_TRUE(InChildWithFileLimit(RLIM_INFINITY, [&] {
      SettingsDatabase child;
      return child.OpenForDevice(folder, model) && e(child);
    }));
    // The same export succeeds without a limit, so the failure above came from the limit alone.
    EXPECT_NE(m_.folder.Read("old.xml"), "old contents");
    // Restores the old contents for the next export.
    ASSERT_TRUE(Write("old.xml", "old contents"));
  }
  // No temporary file is left beside the target: the folder holds the database folder and
  // the two files only.
  std::vector<std::string> names;
  // Leftover temporary files from the failed or successful exports would show up here beside db,
  // old.xml and plain.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"db", "old.xml", "plain"}));
}

// Reads that fail spoil no file and imports that cannot store say so.
TEST_F(ExchangeFiles, ClosedDatabaseWritesNoFileAndStoresNothing) {
  const int fire = AddFire();
  // Both files are valid, so the failures below come from the closed store, not from the files.
  ASSERT_TRUE(Write("fire.xml", OneMacro(kPlay, "<item type=\"2\" value=\"65\"/>")));
  ASSERT_TRUE(Write("Gaming.xml", "<profile/>"));
  // From here the fixture's connection is closed; test::One still reads the file directly through
  // path.
  ASSERT_TRUE(db().CloseDevice());
  EXPECT_FALSE(ExportMacroFile(db(), fire, "Fire", File("one.xml")));
  EXPECT_FALSE(ExportMacroListFile(db(), File("list.xml")));
  EXPECT_FALSE(ExportProfileFile(db(), 1, "Profile", true, File("profile.xml")));
  // A failed read of the store must not create even an empty output file.
  for (const char* name : {"one.xml", "list.xml", "profile.xml"}) EXPECT_FALSE(m_.folder.Exists(name)) << name;
  // A valid file that cannot be stored is reported as kDatabase.
  EXPECT_EQ(ImportMacroFile(db(), File("fire.xml")).reason, ImportFailure::kDatabase);
  EXPECT_EQ(ImportProfileFile(db(), File("Gaming.xml"), Target(1)).reason, ImportFailure::kDatabase);
  // Only the Fire macro exists, so the macro import added nothing.
  EXPECT_EQ(test::One(m_.path, "SELECT count(*) FROM t_macro_data"), "1");
  // Profile 1 keeps the "Profile 1" name it was given by InitProfiles, not one taken from
  // Gaming.xml.
  EXPECT_EQ(test::One(m_.path, "SELECT name FROM t_profile_data WHERE profile = 1"), "Profile 1");
}

// A default profile and a profile read back from the emulated mouse, exported and imported
// into a fresh store, give the same rows there.
TEST(ExchangeRoundTrip, DefaultAndReadBackProfilesIntoAFreshStore) {
  test::SessionRig rig;
  // Plug returns the unit the settings below are given to.
  const int unit = rig.Plug(emu::VelaWired());
  // A mouse whose values lie outside the page's lists: a sleep time of 10 and a response
  // time of 2 are stored as the mouse reports them.
  emu::MouseSettings mouse = emu::FactorySettings();
  // The round trip must keep the sleep time 10 and response time 2, which the checks below read
  // back as button_respondtime and sleep_light.
  mouse.power = {10, 1, 0, 2};
  // The checks at the end expect mode 4 and speed 15 for the fresh profile 2's active light row.
  mouse.lighting = {4, 0x3F};
  rig.emu->SetSettings(unit, mouse);
  // A full read stores the mouse's values in the rig's database under rig.profile.
  ASSERT_TRUE(rig.session->ReadMouseSettings(ReadMode::Full));
  const MouseInfo info = test::RigMouseInfo();
  KeyAssignment key;
  key.profile = rig.profile;
  key.key_code = 3;
  key.macro_type = 4;
  // A type 4 key pointing at a macro created for it, which the export writes as macro_value.
  key.macro_value = rig.db.CreateMacro("Custom 1");
  key.macro_desc = "Custom 1";
  ASSERT_NE(rig.db.SaveKeyAssignment(key), 0);
  // The same KeyAssignment is reused, and every field that differs for code 4 is set again.
  key.key_code = 4;
  key.macro_type = 7;
  key.macro_value = 200;
  key.macro_value2 = 9;
  key.macro_desc = "Fire";
  ASSERT_NE(rig.db.SaveKeyAssignment(key), 0);
  // Shows that the response time read from the mouse was stored as reported before the export.
  EXPECT_EQ(rig.Get("button_respondtime"), "2");

  ModelDb source;  // a default profile of the same model
  ASSERT_TRUE(source.opened);
  // The source gets the device description, like the fresh store, so the default rows match.
  const int default_profile = InitProfiles(source.db, "Profile", &info);
  ASSERT_TRUE(source.db.SeedLightModes(default_profile, info));
  ASSERT_TRUE(source.db.SeedLightModes(2, info));  // so that the second profile is 2 there too
  ASSERT_TRUE(source.db.RenameProfile(2, "Read back"));

  // A second store in its own folder, with profiles 1 and 2 seeded the same way as the source.
  ModelDb fresh;
  ASSERT_TRUE(fresh.opened);
  ASSERT_EQ(InitProfiles(fresh.db, "Profile", &info), 1);
  for (int p = 1; p <= 2; ++p) ASSERT_TRUE(fresh.db.SeedLightModes(p, info));

  ProfileImportTarget target;
  target.key_codes = {0, 1, 2, 3, 4, 5};
  // Settings are checked against this sensor code during both imports.
  target.settings.sensorCode = 0x35;
  // Profile 1 of the fresh store from the default profile, profile 2 from the read-back one.
  ASSERT_TRUE(ExportProfileFile(source.db, default_profile, "Profile", true, fresh.folder.File("Profile 1.xml")));
  ASSERT_TRUE(ExportProfileFile(rig.db, rig.profile, "Profile", true, fresh.folder.File("Read back.xml")));
  target.profile = 1;
  ImportResult r = ImportProfileFile(fresh.db, fresh.folder.File("Profile 1.xml"), target);
  ASSERT_TRUE(r.ok) << r.Describe();
  target.profile = 2;
  r = ImportProfileFile(fresh.db, fresh.folder.File("Read back.xml"), target);
  ASSERT_TRUE(r.ok) << r.Describe();

  // The default profile comes through unchanged, name and status included.
  EXPECT_EQ(ProfileRows(fresh.path, 1), ProfileRows(source.path, default_profile));
  Rows read_back = ProfileRows(rig.db.Path(), rig.profile);
  read_back[0][0] = "Read back";  // the name comes from the file's name
  read_back[0][1] = "0";          // and the fresh store's profile 2 is not the current one
  // Every other row of the read-back profile must be the same in the fresh store.
  EXPECT_EQ(ProfileRows(fresh.path, 2), read_back);
  // The read-back values themselves came through (not the defaults they replaced).
  EXPECT_EQ(test::One(fresh.path, "SELECT value FROM t_configdata WHERE profile = 2 AND key = 'button_respondtime'"), "2");
  EXPECT_EQ(test::One(fresh.path, "SELECT value FROM t_configdata WHERE profile = 2 AND key = 'sleep_light'"), "10");
  // Profile 2's active light row must hold the mode read from the mouse.
  EXPECT_EQ(test::One(fresh.path, "SELECT mode, speed FROM t_light_data WHERE profile = 2 AND status = 1"), "4");
  // The speed checked here is the one read from the mouse, not the seeded default.
  EXPECT_EQ(test::One(fresh.path, "SELECT speed FROM t_light_data WHERE profile = 2 AND status = 1"), "15");
}

}  // namespace
}  // namespace tavrick
