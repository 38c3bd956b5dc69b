#include "ui/ExitPath.h"

#include "base/Trace.h"
#include "platform/gui/Native.h"

namespace tavrick::ui {

ExitPath::~ExitPath() {
  if (installed_) DUI::Native::SetQuitHandler({});
}

void ExitPath::Install() {
  installed_ = true;
  DUI::Native::SetQuitHandler([this](const DUI::Native::QuitRequest& request) {
    base::Trace(base::TraceLevel::Info, "quit request %d (signal %d)", request.count, request.signal);
    RequestExit(0);
  });
  DeviceWorker::Handler flash = worker_.GetHandler(command::kFlashFirmware);
  if (!flash) return;
  worker_.SetHandler(command::kFlashFirmware, [this, flash] {
    flashing_ = true;
    flash();
    flashing_ = false;
    // The flag is cleared before the task is posted, so a request the UI thread handles
    // after this task sees it cleared and ends the loop itself.
    DUI::Native::PostTask([this] { FlashFinished(); });
  });
}

void ExitPath::RequestExit(int code) {
  if (pending_) return;
  if (flashing_) {
    base::Trace(base::TraceLevel::Info, "exit %d waits for the firmware flash", code);
    pending_ = code;
    return;
  }
  pending_ = code;
  DUI::Native::PostQuitMessage(code);
}

void ExitPath::FlashFinished() {
  if (pending_ && !flashing_) DUI::Native::PostQuitMessage(*pending_);
}

}  // namespace tavrick::ui
