#pragma once
// The program's start and end: the order in which the process makes itself ready, the main
// window's modal run, and the orderly shutdown after it.
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "device/EmulatorControl.h"
#include "update/HttpTransfer.h"

namespace tavrick {

// The device layer as the command line asks for it: hidapi, and with --emulate the named
// emulated units beside it, the control FIFO and the report log.
struct DeviceSetup {
  EmulationLog log;
  std::unique_ptr<EmulatorControl> control;
};
// 0 when ready, else the exit code (2) after a message on stderr. Call once, before the
// device manager is first used.
int SetUpDevices(const CommandLine& cl, DeviceSetup& setup);

// The update server's transfer options: TAVRICK_UPDATE_CA's value (null or empty: none)
// names a PEM file of certificate authorities trusted besides the system's, for a private
// or test server. A file that cannot be read is traced; the transfers then fail to verify.
HttpOptions UpdateHttpOptions(const char* ca_file);

// Everything after the command line was read and --help/--version answered: configuration,
// single instance, display, scale, language, folders, devices, the main window until the
// loop ends, then the shutdown. Returns the exit code.
int RunProgram(const CommandLine& cl);

}  // namespace tavrick
