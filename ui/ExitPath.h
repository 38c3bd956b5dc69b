#pragma once
// The program's one way out. Every exit path (the close button with exit mode 0, a close
// from the window manager, the tray's Exit, message 1691, SIGTERM/SIGINT/SIGHUP and the
// window system's quit through the platform's quit requests, the installer's EndProgram)
// calls RequestExit on the UI thread. The loop then ends with that code and the orderly
// shutdown runs; while the firmware flash (command 27) is running the exit waits for it, so
// a mouse is never left with half an image.
#include <atomic>
#include <optional>

#include "device/DeviceWorker.h"

namespace tavrick::ui {

class ExitPath {
 public:
  explicit ExitPath(DeviceWorker& worker) : worker_(worker) {}
  ~ExitPath();  // gives the platform's quit requests back to the default
  ExitPath(const ExitPath&) = delete;
  ExitPath& operator=(const ExitPath&) = delete;

  // Routes the platform's quit requests to RequestExit(0) and wraps the flash command
  // registered with the worker (register the update commands first). UI thread.
  void Install();

  // UI thread. Ends the message loop with code now, or as soon as the flash in progress
  // has finished. A later request while one waits changes nothing.
  void RequestExit(int code);
  bool ExitPending() const { return pending_.has_value(); }
  bool Flashing() const { return flashing_.load(); }
  // The code the loop ends (or ended) with; 0 before any request.
  int ExitCode() const { return pending_.value_or(0); }

 private:
  void FlashFinished();  // UI thread

  DeviceWorker& worker_;
  std::atomic<bool> flashing_{false};
  std::optional<int> pending_;
  bool installed_ = false;
};

}  // namespace tavrick::ui
