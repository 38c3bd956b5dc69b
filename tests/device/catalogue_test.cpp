// The device catalogue: description files as the main window reads them, leader lines, the
// description path and the remembered model.
#include <gtest/gtest.h>

#include "device/DeviceCatalogue.h"
#include "device/DeviceDescription.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace tavrick {
namespace {

// Rect text is x1#x2#y: a missing field is 0, a field that is not a number is 0 ("a#5#x" gives 0,
// 5, 0), and fields past the third are ignored.
TEST(LeaderLine, RectText) {
  struct Case {
    const char* text;
    int x1, x2, y;
  };
  const Case cases[] = {{"120#300#85", 120, 300, 85}, {"120", 120, 0, 0}, {"", 0, 0, 0},
                        {"1#2", 1, 2, 0},           {"a#5#x", 0, 5, 0}, {"7#8#9#10", 7, 8, 9}};
  for (const auto& c : cases) {
    const LeaderLine l = ParseRectText(c.text);
    EXPECT_EQ(l.x1, c.x1) << c.text;
    EXPECT_EQ(l.x2, c.x2) << c.text;
    EXPECT_EQ(l.y, c.y) << c.text;
  }
}

TEST(Description, ShippedVelaFile) {
  test::ScopedEnv env;
  env.Unset("TAVRICK_PROGRAM_FOLDER");  // the test binary lives in the program folder
  const std::string path = DescriptionPath("vela");
  // 15 is the length of "device/vela.xml", so the path must end in the device folder with the
  // model name plus .xml.
  ASSERT_EQ(path.substr(path.size() - 15), "device/vela.xml");
  MainWindowDescription d;
  ASSERT_TRUE(ReadMainWindowDescription(path, &d));
  EXPECT_EQ(d.mouse_image, "vela.png");
  EXPECT_EQ(d.has_lighting, true);
  ASSERT_TRUE(d.custom);
  EXPECT_TRUE(d.custom->show_respondtime);
  EXPECT_EQ(d.firmware_url, "http://127.0.0.1:8731/firmware/vela");
  ASSERT_TRUE(d.buttons);
  ASSERT_EQ(d.buttons->size(), 6u);
  // Index 2 is the third of the six buttons in the shipped file; its values, and those of index 3,
  // come from that file.
  const ButtonEntry& middle = (*d.buttons)[2];
  EXPECT_EQ(middle.name_text, 192);
  EXPECT_EQ(middle.key_value, 2);
  EXPECT_EQ(middle.direction, 2);
  EXPECT_EQ(middle.line.x1, 70);
  EXPECT_EQ(middle.line.x2, 112);
  EXPECT_EQ(middle.line.y, 150);
  EXPECT_FALSE(middle.dashed);
  const ButtonEntry& back = (*d.buttons)[3];
  EXPECT_EQ(back.name_text, 194);
  EXPECT_EQ(back.direction, 1);
  EXPECT_EQ(back.line.x1, 222);
  EXPECT_EQ(back.line.x2, 420);
  EXPECT_EQ(back.line.y, 240);
  EXPECT_TRUE(back.dashed);
  EXPECT_EQ((*d.buttons)[5].func_type, 5);
  EXPECT_EQ((*d.buttons)[5].func_value, 3);
  ASSERT_TRUE(d.light_info);
  EXPECT_EQ(d.light_info->default_light, 4);
  EXPECT_EQ(d.light_info->enabled[5], true);
}

TEST(Description, WholeFileReadsEveryBranch) {
  test::ScopedEnv env;
  env.Unset("TAVRICK_PROGRAM_FOLDER");
  DeviceDescription d;
  // LoadDeviceDescription reads the whole file, main window and mouse info together, from the
  // kestrel path.
  ASSERT_TRUE(LoadDeviceDescription(DescriptionPath("kestrel"), d));
  EXPECT_EQ(d.main_window.has_lighting, false);
  ASSERT_TRUE(d.main_window.buttons);
  EXPECT_EQ(d.main_window.buttons->size(), 5u);
  EXPECT_EQ(d.main_window.firmware_url, "http://127.0.0.1:8731/firmware/kestrel");
  ASSERT_TRUE(d.mouse_info.found) << "mouse_info still found after the branches before it";
  EXPECT_EQ(d.mouse_info.dpi_value[5], "10000");
  EXPECT_EQ(ParseColorText(d.mouse_info.dpi_color[1].value_or("")), 65280u);
  EXPECT_EQ(d.mouse_info.lod_extra, 2);
}

TEST(Description, MissingAndMisplacedElements) {
  test::TempFolder dir;
  // custom stands before menu: once menu is read, custom lies behind the reader.
  dir.Write("a.xml", R"(<mouse><image_file mouse_img="m.png"/><custom show_lod="1"/><menu light="0"/>
    <firmware url="u"/><mouse_key/><mouse_info><light_info><light_2 enable="1"/></light_info></mouse_info></mouse>)");
  MainWindowDescription d;
  ASSERT_TRUE(ReadMainWindowDescription(dir.File("a.xml"), &d));
  EXPECT_EQ(d.mouse_image, "m.png");
  EXPECT_EQ(d.has_lighting, false) << "menu light=0 hides the lighting page";
  EXPECT_FALSE(d.custom) << "custom out of order is not found";
  EXPECT_EQ(d.firmware_url, "u");
  ASSERT_TRUE(d.buttons) << "an empty mouse_key still empties the lists";
  EXPECT_TRUE(d.buttons->empty());
  ASSERT_TRUE(d.light_info);
  // light_2 sets enabled[1], one below the element's number, and enabled[0] stays off.
  EXPECT_FALSE(d.light_info->enabled[0]);
  EXPECT_EQ(d.light_info->enabled[1], true);

  // This file has only custom; show_sensor="2" checks that a flag is set only by the value 1.
  dir.Write("b.xml", R"(<mouse><custom show_sensor="2" show_lod="1"/></mouse>)");
  MainWindowDescription flags;
  ASSERT_TRUE(ReadMainWindowDescription(dir.File("b.xml"), &flags));
  EXPECT_FALSE(flags.has_lighting) << "no menu: the page stays as it was";
  ASSERT_TRUE(flags.custom);
  EXPECT_TRUE(flags.custom->show_lod);
  EXPECT_FALSE(flags.custom->show_sensor) << "a flag is exactly 1";

  // Broken, rootless and missing files change nothing.
  dir.Write("broken.xml", "<mouse><menu light=\"1\"></mouse");
  dir.Write("other.xml", "<device><menu light=\"1\"/></device>");
  // A malformed file, a file whose root is not mouse and a file that does not exist all return
  // false and leave the output as it was, here an earlier image name.
  for (const char* name : {"broken.xml", "other.xml", "missing.xml"}) {
    MainWindowDescription kept;
    kept.mouse_image = "old.png";
    EXPECT_FALSE(ReadMainWindowDescription(dir.File(name), &kept)) << name;
    EXPECT_EQ(kept.mouse_image, "old.png") << name;
  }
}

TEST(Description, PathRefusesNamesOutsideTheFolder) {
  // A name with a parent step, or an empty name, gives an empty path, so no file outside the
  // device folder is read.
  EXPECT_EQ(DescriptionPath("../etc/passwd"), "");
  EXPECT_EQ(DescriptionPath(""), "");
  EXPECT_NE(DescriptionPath("kestrel"), "");
}

TEST(RememberedModel, DeviceTypeInTheSettingsFile) {
  test::TempFolder dir;
  test::ScopedEnv env;
  // Pointing XDG_CONFIG_HOME at a fresh temporary folder makes the settings file start absent.
  env.Set("XDG_CONFIG_HOME", dir.Path());
  EXPECT_EQ(LoadDeviceType(), 0) << "no settings file yet";
  ASSERT_TRUE(SaveDeviceType(101));
  EXPECT_EQ(LoadDeviceType(), 101);
  // A second save replaces the first: saving 101 and then 2 reads back 2.
  ASSERT_TRUE(SaveDeviceType(2));
  EXPECT_EQ(LoadDeviceType(), 2);
}

}  // namespace
}  // namespace tavrick
