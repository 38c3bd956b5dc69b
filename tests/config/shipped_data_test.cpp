// The data files that come with the program, as copied next to the built test programs.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Config.h"
#include "platform/system/Language.h"
#include "base/Text.h"
#include "platform/gui/Canvas.h"
#include "platform/system/Folders.h"
#include "platform/system/IniFile.h"
#include "store/StoreTexts.h"
#include "tests/support/ScopedEnv.h"
#include "widgets/core/Manager.h"

namespace {

using tavrick::test::ScopedEnv;

// Every text number the program shows, as the pages, dialogs and update steps name them.
const int kUsedTexts[] = {
    1, 2, 3, 5, 6, 7, 11, 12, 15, 16, 17, 20, 22, 23, 25, 26, 27, 30, 31, 32, 36, 38, 39, 50, 51, 52,
    56, 57, 61, 71, 72, 73, 74, 75, 76, 85, 86, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
    132, 133, 134, 139, 140, 142, 150, 151, 152, 153, 154, 155, 160, 161, 162, 170, 171, 175, 177, 180,
    181, 182, 183, 185, 186, 187, 250, 251, 252, 253, 254, 255, 256, 257, 258, 260, 265, 266, 267, 268,
    269, 270, 271, 272, 275, 276, 278, 279, 280, 281, 282, 283, 284, 285, 350, 351, 352, 353, 355, 357,
    358, 359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 385, 386, 387, 388, 389, 390, 391, 392, 393,
    394, 395, 397, 398, 404, 410, 411, 415, 416, 417, 501, 502, 503, 505, 506, 507, 508, 509, 511, 512,
    515, 516, 517, 525, 531, 532, 533, 534, 535, 536, 537, 551, 552, 558, 570, 571, 576, 578, 580, 581,
    582, 583, 590, 591, 592, 593, 596, 600, 603, 604, 605, 607, 608, 609, 611, 612, 615, 616, 630,
    13, 708, 710, 711, 712,  // the tray menu, a mouse without access, the udev rule, battery low
};

// The languages the installation offers, in the order of the settings page's list.
const std::vector<int> kShipped = {
    2052, 1028, 1025, 1031, 1033, 1034, 1036, 1038, 1040, 1041,
    1042, 1045, 1049, 1054, 1055, 1057, 1058, 1066, 1086, 2070,
};

// The printf conversions of a text in order, "%%" left out.
std::string Conversions(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' that is the last character has nothing after it and is skipped; any other '%' takes
    // the character after it as its conversion.
    if (text[i] != '%' || i + 1 == text.size()) continue;
    if (text[i + 1] != '%') out += text.substr(i, 2);
    // The index also steps over the character after '%', so "%%" is used up as a pair and never
    // starts a second conversion: "(%d%%)" yields only "%d".
    ++i;
  }
  return out;
}

// Every "number=text" line of a language file's section.
std::map<int, std::string> Texts(const std::string& bytes) {
  std::map<int, std::string> texts;
  size_t at = 0;
  // Splits the bytes into lines at '\n'; a last line without a newline ends at the end of the
  // bytes, and at then passes the size, which ends the loop.
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    // Only lines whose key is all digits followed directly by '=' count: "12=x" is taken, while
    // "=x", "12a=x" and a line with no '=' are skipped.
    if (eq == std::string::npos || eq == 0 || line.find_first_not_of("0123456789") != eq) continue;
    // The value is looked up by key in the "LAN" section through FindIniValue rather than cut from
    // the line, so the map holds what the program's own reader returns; a number seen twice keeps
    // one entry.
    texts[std::stoi(line.substr(0, eq))] = tavrick::FindIniValue(bytes, "LAN", line.substr(0, eq));
  }
  return texts;
}

// Each test reads the data files found next to the test binary and leaves the language settings as
// it found them.
class ShippedData : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the variable unset, the program folder is the one the test binary lives in, where the
    // data files are copied.
    env_.Unset("TAVRICK_PROGRAM_FOLDER");
    // Gives the device name a known value before each test, since
    // ConfigOffersTheLanguagesAndTheEmulatedModels checks what ReadStartupConfig leaves it as.
    DUI::Manager::SetDeviceName("Orvell Tavrick");
  }
  void TearDown() override {
    // The language list and the current language are shared state; restoring 2052 keeps one test's
    // SetCurrentLanguageId from reaching the next test.
    tavrick::ClearLanguageList();
    tavrick::SetCurrentLanguageId(2052);
  }
  static std::map<int, std::string> Load(int id) {
    std::string bytes;
    // EXPECT rather than ASSERT: a file that fails to read or is not UTF-8 is reported, and the
    // test goes on with whatever texts parse, which is an empty map when nothing was read.
    EXPECT_TRUE(tavrick::ReadWholeFile(tavrick::LanguageFilePath(id), bytes, tavrick::kMaxIniFileBytes)) << id;
    EXPECT_TRUE(base::IsValidUtf8(bytes)) << id;
    return Texts(bytes);
  }
  ScopedEnv env_;
};

TEST_F(ShippedData, LanguageFilesHoldEveryTextInEveryLanguage) {
  const std::map<int, std::string> english = Load(1033);
  // The English file must first hold every number the program uses; it then serves as the
  // reference that every other language is compared with.
  for (int number : kUsedTexts) EXPECT_EQ(english.count(number), 1u) << "1033 lacks text " << number;
  // Without this guard, an unreadable English file would let every per-language loop below pass
  // with nothing checked.
  ASSERT_FALSE(english.empty());
  for (int id : kShipped) {
    const std::map<int, std::string> texts = Load(id);
    for (const auto& [number, source] : english) {
      const auto it = texts.find(number);
      if (it == texts.end()) {
        ADD_FAILURE() << id << " lacks text " << number;
        continue;
      }
      const std::string& text = it->second;
      // find_first_not_of(' ') returns npos both for an empty text and for one made only of
      // spaces, so both count as empty.
      EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << id << " text " << number << " is empty";
      // Length is counted in UTF-16 units, so a character outside the basic plane counts as two
      // against kMaxLanguageTextUnits.
      EXPECT_LE(base::Utf16Length(text), tavrick::kMaxLanguageTextUnits) << id << " text " << number;
      // A translation must keep the conversions of the English text in the same order, so that the
      // same printf arguments fit it.
      EXPECT_EQ(Conversions(text), Conversions(source)) << id << " text " << number << ": " << text;
    }
    // The reverse check reports a number that only the translation has, so the two sets of numbers
    // must match exactly.
    for (const auto& [number, text] : texts)
      EXPECT_EQ(english.count(number), 1u) << id << " has text " << number << " that English lacks";
  }
}

TEST_F(ShippedData, ConversionsAreComparedInOrder) {
  EXPECT_EQ(Conversions("%s: battery low (%d%%)"), "%s%d");
  // These have the same conversions in a different order, "%d%s" against "%s%d", so a reordered
  // translation fails.
  EXPECT_NE(Conversions("%d%% (%s)"), Conversions("%s (%d%%)"));
  // A text with only "%%" has no conversions and gives the empty string.
  EXPECT_EQ(Conversions("100%% done"), "");
}

TEST_F(ShippedData, NamingRulesFindTheirWords) {
  // Numbers 61, 351 and 31 are the words that profile, macro list and copy names are built from;
  // GeneratedNamesFollowEverySwitch relies on the same three.
  struct Case { int language; int number; const char* text; };
  const Case cases[] = {
      {1033, 61, "Profile"}, {1033, 351, "Custom"}, {1033, 31, "Copy"},
      {2052, 61, "配置"}, {2052, 351, "自定义"}, {2052, 31, "复制"},
      {1049, 61, "Конфигурация"}, {1049, 351, "Пользовательский"}, {1049, 31, "Копировать"},
      {1028, 61, "設定"}, {1028, 351, "自定義"}, {1028, 31, "複製"},
      {1041, 61, "構成"}, {1041, 351, "カスタム"}, {1041, 31, "複製"},
  };
  for (const auto& c : cases) {
    // Texts are read through the program's lookup for the current language, not through Load.
    tavrick::SetCurrentLanguageId(c.language);
    EXPECT_EQ(tavrick::GetLanguageText(c.number), c.text) << c.language << "/" << c.number;
  }
}

// Every text of every language finds a font for each character: Open Sans for Latin, Greek
// and Cyrillic, the system's fonts for the other scripts.
TEST_F(ShippedData, EveryTextHasAGlyphForEachCharacter) {
  const DUI::Font font;
  // First checks that UnknownGlyphs can report a miss at all, so the zeros expected below show
  // that every character was found.
  ASSERT_GT(DUI::Text::UnknownGlyphs("a\xF4\x8F\xBF\xBD", font), 0);  // a private-use character: no font
  const std::map<int, std::string> english = Load(1033);
  for (int id : kShipped) {
    tavrick::SetCurrentLanguageId(id);
    // Every English number is checked in each of the 20 shipped languages.
    for (const auto& [number, source] : english) {
      const std::string text = tavrick::GetLanguageText(number);
      EXPECT_EQ(DUI::Text::UnknownGlyphs(text, font), 0) << id << " text " << number << ": " << text;
    }
  }
}

// The interface language picks among fonts that cover a character: a Han character takes
// a Japanese font in Japanese and a Chinese one in Chinese.
TEST_F(ShippedData, HanCharactersTakeTheFormsOfTheLanguage) {
  const DUI::Font font;
  const std::string han = "\xE7\x9B\xB4";  // 直, drawn differently in Japan and China
  tavrick::SetCurrentLanguageId(1041);
  // Position 0 is the first character of han; the family is asked once for each interface
  // language.
  const std::string japanese = DUI::Text::FamilyAt(han, font, 0);
  tavrick::SetCurrentLanguageId(2052);
  const std::string chinese = DUI::Text::FamilyAt(han, font, 0);
  EXPECT_FALSE(japanese.empty());
  EXPECT_FALSE(chinese.empty());
  // Both languages must find some font and the two must differ, or the Han form would not follow
  // the language.
  EXPECT_NE(japanese, chinese);
  tavrick::SetCurrentLanguageId(1041);
  // Position 1 is han behind the one-byte "x"; this checks the choice again after switching back
  // from Chinese to Japanese.
  EXPECT_EQ(DUI::Text::FamilyAt("x" + han, font, 1), japanese);  // and back again
}

// A profile, macro or copy name made in one language is shown in every other one with
// that language's words.
TEST_F(ShippedData, GeneratedNamesFollowEverySwitch) {
  struct Words { std::string profile, custom, copy; };
  std::map<int, Words> words;
  for (int id : kShipped) {
    tavrick::SetCurrentLanguageId(id);
    // Collects each language's words for numbers 61, 351 and 31 first, so the loop below can
    // switch languages freely.
    words[id] = {tavrick::GetLanguageText(61), tavrick::GetLanguageText(351), tavrick::GetLanguageText(31)};
  }
  for (int made : kShipped) {
    const Words& m = words[made];
    // 20 made languages times 20 shown ones gives 400 pairs, including each language shown in
    // itself.
    for (int shown : kShipped) {
      const Words& s = words[shown];
      tavrick::SetCurrentLanguageId(shown);
      // The number after the word survives the switch: "<word> 2" made in one language shows as
      // the shown language's word followed by " 2".
      EXPECT_EQ(tavrick::ShownProfileName(m.profile + " 2"), s.profile + " 2") << made << " -> " << shown;
      EXPECT_EQ(tavrick::ShownMacroListName(m.custom + " 3"), s.custom + " 3") << made << " -> " << shown;
      // The shown copy name has two spaces between the number and the copy word, where the made
      // name has one.
      EXPECT_EQ(tavrick::ShownMacroListName(m.custom + " 1 " + m.copy), s.custom + " 1  " + s.copy)
          << made << " -> " << shown;
    }
  }
}

// Writes each record the config reader delivers as one text line, so a whole file can be compared
// with a single vector.
class Models : public tavrick::DeviceConfigReceiver {
 public:
  std::vector<std::string> lines;
  std::vector<std::string> images;
  void OnMouse(const tavrick::MouseRecord& m) override {
    // Mouse lines hold name, type, attribute and image; image paths go to a separate list that is
    // not compared here.
    lines.push_back(m.name + " " + std::to_string(m.device_type) + " " + m.device_attr + " " + m.image);
    images.push_back(m.image_path);
  }
  void OnMode(const tavrick::MouseRecord&, const tavrick::ModeRecord& d) override {
    // Mode lines are indented by two spaces and print vid and pid in decimal, so 0x1209 shows as
    // 4617.
    lines.push_back("  " + std::to_string(d.value) + " " + d.desc + " " + std::to_string(d.vid) + ":" +
                    std::to_string(d.pid) + " " + d.dev_id + " " + d.hid_interface);
  }
  // Supported variants leave no line, so they are not part of the expected list.
  void OnSupportedDevice(const tavrick::SupportedVariant&) override {}
  void OnSoftware(const tavrick::SoftwareInfo& s) override {
    lines.push_back("software " + s.caption + " " + s.version + " " + s.upgrade);
  }
};

TEST_F(ShippedData, ConfigOffersTheLanguagesAndTheEmulatedModels) {
  ASSERT_TRUE(tavrick::ReadStartupConfig());
  // The language list from the startup config must match kShipped in content and in order.
  EXPECT_EQ(tavrick::GetLanguageList(), kShipped);
  EXPECT_EQ(DUI::Manager::GetDeviceName(), DUI::Manager::kDefaultDeviceName);

  Models models;
  ASSERT_TRUE(tavrick::ReadDeviceConfig(models));
  // Two mice, Vela with a wired and a 2.4G mode and Kestrel with one wired mode, then the software
  // line, in the order the callbacks arrive.
  const std::vector<std::string> expected = {
      "Tavrick Vela 1 vela vela.png",
      "  0 USB 4617:1 V15@ 0",
      "  1 2.4G 4617:2 V15@ 2",
      "Tavrick Kestrel 2 kestrel kestrel.png",
      "  0 USB 4617:3 K2%@ 0",
      "software Orvell Tavrick 0.1.0 http://127.0.0.1:8731/software/",
  };
  EXPECT_EQ(models.lines, expected);
}

}  // namespace
