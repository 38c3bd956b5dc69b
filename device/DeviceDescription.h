#pragma once
// The device description file of a mouse model: "device/<name>.xml" in the program folder.
// It is read-only input written by whoever packages a model; every element is optional and
// a missing one leaves the corresponding setting alone. Elements are looked up in document
// order among their siblings, so a reader that has passed an element's place does not find
// it later.
//
// The reader is split by branch of the file's tree: ReadMouseInfo handles "mouse_info".
// The other branches (image_file, menu, custom, firmware, mouse_key) are read into further
// members of DeviceDescription by LoadDeviceDescription.
#include <cstdint>
#include <optional>
#include <string>

#include "device/DeviceCatalogue.h"
#include "store/MouseDefaults.h"

namespace tavrick {

class XmlDocument;

struct DeviceDescription {
  bool loaded = false;  // the file was read and had the root "mouse"
  MainWindowDescription main_window;  // image_file, menu, custom, firmware, mouse_key
  MouseInfo mouse_info;
};

// "<program folder>/device/<name>.xml"; the folder may or may not end with "/".
std::string DescriptionPath(const std::string& program_folder, const std::string& name);

// Reads the whole description file. False (and out unchanged) when the file is missing,
// not well formed, or has no root "mouse".
bool LoadDeviceDescription(const std::string& path, DeviceDescription& out);

// Reads only "mouse/mouse_info" of the file. False when the file cannot be read or has no
// "mouse" root; out.found tells whether "mouse_info" was there.
bool ReadMouseInfo(const std::string& path, MouseInfo& out);

// Reads the "mouse_info" element that is the document's current element (the caller found
// it with FindElement). The cursor is back on that element afterwards.
void ReadMouseInfo(XmlDocument& doc, MouseInfo& out);


}  // namespace tavrick
