/*
 * Reads a model's description XML by moving an XmlDocument cursor. EnterRoot loads the file and
 * steps inside the root "mouse" element. The readers then locate branches with FindElement and
 * move in and out with EnterElement and LeaveElement. Both loaders fill a fresh object and move it
 * into `out` only after the root has been entered, so a file that fails leaves `out` untouched.
 */
#include "device/DeviceDescription.h"

#include "base/Number.h"
#include "store/XmlDocument.h"

namespace tavrick {

std::string DescriptionPath(const std::string& program_folder, const std::string& name) {
  std::string path = program_folder;
  // An empty folder gives the relative "device/<name>.xml", and "app" and "app/" both give
  // "app/device/<name>.xml".
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "device/" + name + ".xml";
}

namespace {

// A text attribute: empty or missing reads as "not given", so the setting it feeds stays.
std::optional<std::string> TextAttribute(const XmlDocument& doc, std::string_view name) {
  std::string value = doc.GetAttribute(name);
  if (value.empty()) return std::nullopt;
  return value;
}

// A missing or empty attribute gives nothing; any other text is stored as base::ParseDecimal
// returns it.
std::optional<int32_t> DecimalAttribute(const XmlDocument& doc, std::string_view name) {
  const std::string value = doc.GetAttribute(name);
  if (value.empty()) return std::nullopt;
  return base::ParseDecimal(value);
}

// Enabled only when the attribute parses to exactly 1.
bool FlagAttribute(const XmlDocument& doc, std::string_view name) {
  return base::ParseDecimal(doc.GetAttribute(name)) == 1;
}

// Opens the file and enters its root "mouse".
bool EnterRoot(XmlDocument& doc, const std::string& path) {
  if (!doc.LoadFile(path)) return false;
  if (!doc.FindElement("mouse")) return false;
  return doc.EnterElement();
}

}  // namespace

void ReadMouseInfo(XmlDocument& doc, MouseInfo& out) {
  // found is set once the element exists, even when it has no children to enter.
  out.found = true;
  if (!doc.EnterElement()) return;
  // Siblings are searched forward from the last one found, so the order of these lookups
  // is the order the file must have.
  if (doc.FindElement("light_info")) {
    out.has_light_info = true;
    out.default_light = base::ParseDecimal(doc.GetAttribute("default_light"));
    if (doc.EnterElement()) {
      // A light_N that is absent leaves its enable flag as it was.
      for (int i = 0; i < 6; ++i) {
        if (doc.FindElement("light_" + std::to_string(i + 1))) out.light_enable[i] = FlagAttribute(doc, "enable");
      }
      doc.LeaveElement();
    }
  }
  if (doc.FindElement("dpi_info")) {
    out.has_dpi_info = true;
    out.default_dpi = TextAttribute(doc, "default_dpi");
    out.dpi_count = TextAttribute(doc, "dpi_count");
    if (doc.EnterElement()) {
      for (int i = 0; i < 6; ++i) {
        // A missing dpi_N skips only that index, so its value and colour stay as they were.
        if (!doc.FindElement("dpi_" + std::to_string(i + 1))) continue;
        out.dpi_value[i] = TextAttribute(doc, "value");
        out.dpi_color[i] = TextAttribute(doc, "color");
      }
      doc.LeaveElement();
    }
  }
  if (doc.FindElement("report_rate")) out.report_rate = DecimalAttribute(doc, "default_value");
  if (doc.FindElement("sleep_light")) out.sleep_light = TextAttribute(doc, "value");
  if (doc.FindElement("move_wakeup")) out.move_wakeup = TextAttribute(doc, "value");
  if (doc.FindElement("move_closelight")) out.move_closelight = TextAttribute(doc, "value");
  // lod holds two settings on one element: the text "value" and a decimal "lod" attribute.
  if (doc.FindElement("lod")) {
    out.lod = TextAttribute(doc, "value");
    out.lod_extra = DecimalAttribute(doc, "lod");
  }
  if (doc.FindElement("button_respondtime")) out.button_respondtime = TextAttribute(doc, "value");
  doc.LeaveElement();
}

bool ReadMouseInfo(const std::string& path, MouseInfo& out) {
  XmlDocument doc;
  if (!EnterRoot(doc, path)) return false;
  MouseInfo info;
  // A root without "mouse_info" still returns true, and `out` is replaced by an info that was
  // never marked found here.
  if (doc.FindElement("mouse_info")) ReadMouseInfo(doc, info);
  out = std::move(info);
  return true;
}

bool LoadDeviceDescription(const std::string& path, DeviceDescription& out) {
  XmlDocument doc;
  if (!EnterRoot(doc, path)) return false;
  DeviceDescription description;
  description.loaded = true;
  // mouse_info is searched from wherever ReadMainWindowBranches leaves the cursor.
  ReadMainWindowBranches(doc, &description.main_window);
  if (doc.FindElement("mouse_info")) ReadMouseInfo(doc, description.mouse_info);
  // The window's share of light_info (the lighting page seeds its modes from it).
  if (description.mouse_info.has_light_info) {
    LightInfo light;
    light.default_light = description.mouse_info.default_light;
    for (int i = 0; i < 6; ++i) light.enabled[i] = description.mouse_info.light_enable[i];
    description.main_window.light_info = light;
  }
  out = std::move(description);
  return true;
}

}  // namespace tavrick
