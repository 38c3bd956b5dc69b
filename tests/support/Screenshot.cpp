// The headless windows' screenshots for the tests.
#include "tests/support/Screenshot.h"

#include <filesystem>
#include <system_error>

#include "base/ProgramFolder.h"
#include "platform/gui/Headless.h"

namespace tavrick::test {

void WriteScreenshot(DUI::HWND window, const std::string& name) {
  // Two levels above the program folder, then "screenshots".
  const std::filesystem::path dir = std::filesystem::path(base::ProgramFolder()).parent_path().parent_path() / "screenshots";
  std::error_code ec;
  // Errors are swallowed through ec, and the frame is written whether or not the folder could be
  // made.
  std::filesystem::create_directories(dir, ec);
  DUI::Headless::WriteFramePng(window, (dir / name).string());
}

}  // namespace tavrick::test
