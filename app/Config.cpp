/*
 * Reads config.xml in two passes with a forward-moving XmlDocument cursor. ReadStartupConfig fills
 * the language list, the provisional language and the device name. ReadDeviceConfig hands each
 * mouse, then its modes, then the software details to a receiver. Each pass reloads the file from
 * ConfigFilePath, whose override is shared under a mutex so UseConfigFile can redirect later
 * reads. FindElement searches siblings forward, so the elements must appear in the order they are
 * searched; values that later name files go through IsSafeFileName first.
 */
#include "app/Config.h"

#include <mutex>

#include <atomic>

#include "platform/system/Language.h"
#include "base/Number.h"
#include "base/Trace.h"
#include "platform/system/Folders.h"
#include "store/XmlDocument.h"
#include "widgets/core/Manager.h"

namespace tavrick {
namespace {

// Holds language.info@default_lan from the latest start-up pass; it stays 0 until a pass finds
// that element.
std::atomic<int> g_provisional_language{0};

// A value that will name a file or folder; an unsafe one counts as absent.
std::string SafeName(const XmlDocument& xml, const char* attribute, const char* what) {
  std::string value = xml.GetAttribute(attribute);
  // An empty value passes without a trace. An unsafe one is traced and returned empty, so callers
  // cannot tell it from an absent attribute.
  if (!value.empty() && !IsSafeFileName(value)) {
    base::Trace(base::TraceLevel::Warning, "config.xml: %s \"%s\" is not a plain file name; ignored", what,
                value.c_str());
    value.clear();
  }
  return value;
}

bool LoadConfig(XmlDocument& xml) {
  const std::string path = ConfigFilePath();
  if (!xml.LoadFile(path)) {
    base::Trace(base::TraceLevel::Warning, "config.xml: cannot read %s", path.c_str());
    return false;
  }
  return true;
}

std::string ChildUrl(XmlDocument& xml, const char* element, const char* attribute) {
  // FindElement moves the cursor forward, so a missing child yields an empty string, and the next
  // lookup starts after wherever this one stopped.
  return xml.FindElement(element) ? xml.GetAttribute(attribute) : std::string();
}

}  // namespace

namespace {
std::mutex g_config_file_mutex;
std::string g_config_file;  // set by UseConfigFile
}  // namespace

void UseConfigFile(const std::string& path) {
  std::lock_guard lock(g_config_file_mutex);
  g_config_file = path;
}

std::string ConfigFilePath() {
  {
    std::lock_guard lock(g_config_file_mutex);
    // The lock covers only the copy; an empty override means the default path in the program
    // folder.
    if (!g_config_file.empty()) return g_config_file;
  }
  return GetProgramFolder() + "config.xml";
}

int GetProvisionalLanguageId() { return g_provisional_language.load(); }

bool ReadStartupConfig() {
  // Cleared before loading, so a failed read leaves the list empty rather than stale.
  ClearLanguageList();
  XmlDocument xml;
  if (!LoadConfig(xml)) return false;
  // A file without a config root still counts as read, with nothing taken from it.
  if (!xml.FindElement("config")) return true;
  xml.EnterElement();
  if (xml.FindElement("language.info")) {
    // ParseDecimal gives 0 for a missing or non-numeric value, the same as absent.
    g_provisional_language = base::ParseDecimal(xml.GetAttribute("default_lan"));
    xml.EnterElement();
    while (xml.FindElement("lan")) AddLanguage(base::ParseDecimal(xml.GetAttribute("value")));
    xml.LeaveElement();
  }
  // Found only after language.info: siblings are searched forward from the cursor.
  if (xml.FindElement("software")) {
    const std::string caption = xml.GetAttribute("caption");
    // The device name names the settings and data folders, so it must be one plain name.
    if (caption.empty() || IsSafeFileName(caption)) {
      DUI::Manager::SetDeviceName(caption);
    } else {
      base::Trace(base::TraceLevel::Warning, "config.xml: caption \"%s\" is not a plain name; the device name stays \"%s\"",
                  caption.c_str(), DUI::Manager::GetDeviceName().c_str());
    }
  }
  return true;
}

bool ReadDeviceConfig(DeviceConfigReceiver& receiver) {
  XmlDocument xml;
  if (!LoadConfig(xml)) return false;
  if (!xml.FindElement("config")) return true;
  xml.EnterElement();
  if (xml.FindElement("device")) {
    xml.EnterElement();
    while (xml.FindElement("mouse")) {
      MouseRecord mouse;
      mouse.name = xml.GetAttribute("name");
      mouse.device_type = base::ParseDecimal(xml.GetAttribute("device_type"));
      mouse.device_attr = SafeName(xml, "device_attr", "device_attr");
      mouse.image = SafeName(xml, "image", "image");
      if (!mouse.image.empty()) mouse.image_path = GetSkinFolder() + "device/" + mouse.image;
      // The mouse goes to the receiver before its modes, so a receiver can treat each following
      // OnMode as belonging to it.
      receiver.OnMouse(mouse);
      xml.EnterElement();
      while (xml.FindElement("mode")) {
        ModeRecord mode;
        mode.value = base::ParseDecimal(xml.GetAttribute("value"));
        mode.desc = xml.GetAttribute("desc");
        // ParseHex saturates at FFFFFFFF, so both "1FFFF" (0x1FFFF) and an overlong string end up
        // above FFFF and are refused below.
        mode.vid = base::ParseHex(xml.GetAttribute("vid"));
        mode.pid = base::ParseHex(xml.GetAttribute("pid"));
        mode.dev_id = xml.GetAttribute("dev_id");
        mode.hid_interface = xml.GetAttribute("hid_interface");
        if (mode.vid > 0xFFFF || mode.pid > 0xFFFF) {
          // USB ids are 16 bits: a longer one would be cut to some other device's id.
          base::Trace(base::TraceLevel::Warning, "config.xml: mode of \"%s\" refused: vid \"%s\" pid \"%s\" above FFFF",
                      mouse.name.c_str(), xml.GetAttribute("vid").c_str(), xml.GetAttribute("pid").c_str());
          // Only this mode is skipped. The loop goes on with the next mode sibling inside the same
          // mouse.
          continue;
        }
        receiver.OnMode(mouse, mode);
        // The variant copies the mode's ids, the mouse's device type, the mode value and dev_id.
        receiver.OnSupportedDevice({mode.vid, mode.pid, mouse.device_type, mode.value, mode.dev_id});
      }
      // Back at the device level, so the outer loop finds the next mouse.
      xml.LeaveElement();
    }
    xml.LeaveElement();
  }
  // Searched after device, so a software element placed before device is not found in this pass.
  if (xml.FindElement("software")) {
    SoftwareInfo software;
    software.caption = SafeName(xml, "caption", "caption");
    software.version = xml.GetAttribute("version");
    xml.EnterElement();
    // In this order, each optional: a child placed before an earlier one is not found.
    software.website = ChildUrl(xml, "website", "url");
    software.feedback = ChildUrl(xml, "feedback", "url");
    software.qa = ChildUrl(xml, "qa", "url");
    software.store = ChildUrl(xml, "store", "url");
    software.upgrade = ChildUrl(xml, "upgrade", "url");
    software.copyright = ChildUrl(xml, "copyright", "info");
    xml.LeaveElement();
    receiver.OnSoftware(software);
  }
  return true;
}

}  // namespace tavrick
