// The window and tray icon file of the skin, as the build makes it from the desktop icon's
// SVG, read back through the platform's icon reader.
#include <gtest/gtest.h>

#include "platform/gui/Canvas.h"
#include "platform/system/Folders.h"

namespace {

TEST(WindowIcon, HoldsEveryTraySizeDrawnFromTheDesktopIcon) {
  const std::string path = tavrick::GetSkinFolder() + "DeviceDriver.ico";
  for (int size : {16, 32, 48}) {
    const DUI::Image icon = DUI::Image::FromIconFile(path, size);
    ASSERT_TRUE(icon.IsValid()) << path << " " << size;
    EXPECT_EQ(icon.Width(), size);
    EXPECT_EQ(icon.Height(), size);
    // The rounded tile leaves the corner clear and fills the middle.
    EXPECT_EQ(icon.Pixels().GetPixel(0, 0) >> 24, 0u) << size;
    EXPECT_EQ(icon.Pixels().GetPixel(size / 2, size / 2) >> 24, 0xFFu) << size;
  }
}

}  // namespace
