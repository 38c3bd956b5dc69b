#pragma once
// What the program reads from config.xml in its folder. Two passes, neither writes the file:
// start-up reads the language list and the device name; the main window reads the
// supported mice and the software details, handed to a receiver of its choice.
#include <cstdint>
#include <string>

#include "device/DeviceConfig.h"

namespace tavrick {

std::string ConfigFilePath();  // program folder + "config.xml", unless UseConfigFile named another
// Reads the configuration from this file from now on (tavrick-hid --config); "" restores
// the program folder's.
void UseConfigFile(const std::string& path);

// The start-up pass: clears the language list and refills it from
// config/language.info/lan@value; takes config/software@caption (when it comes after
// language.info) as the device name. False when config.xml could not be read, in which
// case the device name stays as it was and the list stays empty.
bool ReadStartupConfig();

// language.info@default_lan of the last start-up pass (0 when absent). It has no lasting
// effect: LoadLanguageId always chooses.
int GetProvisionalLanguageId();

// The main window's pass. False when config.xml could not be read (nothing is handed on).
bool ReadDeviceConfig(DeviceConfigReceiver& receiver);

}  // namespace tavrick
