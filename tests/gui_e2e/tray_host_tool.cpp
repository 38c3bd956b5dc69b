// A tray host for the end-to-end scripts, on the session bus of DBUS_SESSION_BUS_ADDRESS:
//   tray_host_tool serve          owns org.kde.StatusNotifierWatcher (a host is registered)
//                                 until it is ended by a signal; prints each item that
//                                 registers on a line of its own
//   tray_host_tool click LABEL    as a tray shows an item's menu and a user clicks in it: reads
//                                 the first registered item's Menu path, its dbusmenu layout,
//                                 and sends "clicked" to the entry labelled LABEL (mnemonic
//                                 underscores ignored); exit 0 once sent, 1 when there is no
//                                 item or no such entry
#include <signal.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bus/TrayHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

int Serve() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  tavrick::test::TrayHost host;
  if (!host.Ok()) {
    std::fprintf(stderr, "tray_host_tool: the watcher name could not be taken\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  size_t printed = 0;
  while (!g_stop) {
    const std::vector<std::string> items = host.Registered();
    for (; printed < items.size(); ++printed) std::printf("registered %s\n", items[printed].c_str());
    std::fflush(stdout);
    ::usleep(20000);
  }
  return 0;
}

std::string WithoutMnemonics(const std::string& label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '_' && i + 1 < label.size() && label[i + 1] == '_') {
      out += '_';
      ++i;
    } else if (label[i] != '_') {
      out += label[i];
    }
  }
  return out;
}

// Reads one "(ia{sv}av)" layout node at the message's position; the id of the first node in
// it (itself or below) whose label is `label`.
std::optional<int> FindInNode(sd_bus_message* m, const std::string& label) {
  std::optional<int> found;
  if (sd_bus_message_enter_container(m, 'r', "ia{sv}av") <= 0) return std::nullopt;
  int id = 0;
  if (sd_bus_message_read(m, "i", &id) < 0) return std::nullopt;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return std::nullopt;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read(m, "s", &key) < 0) return std::nullopt;
    if (std::strcmp(key, "label") == 0 && sd_bus_message_enter_container(m, 'v', "s") > 0) {
      const char* text = nullptr;
      if (sd_bus_message_read(m, "s", &text) < 0) return std::nullopt;
      if (WithoutMnemonics(text) == label) found = id;
      sd_bus_message_exit_container(m);
    } else if (sd_bus_message_skip(m, "v") < 0) {
      return std::nullopt;
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  if (sd_bus_message_enter_container(m, 'a', "v") <= 0) return std::nullopt;
  while (sd_bus_message_enter_container(m, 'v', "(ia{sv}av)") > 0) {
    const std::optional<int> below = FindInNode(m, label);
    if (!found && below) found = below;
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  sd_bus_message_exit_container(m);
  return found;
}

int Click(const std::string& label) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "tray_host_tool: no session bus\n");
    return 1;
  }
  int status = 1;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  char** items = nullptr;
  std::string menu;
  const char* path = nullptr;
  std::string service;
  do {
    if (sd_bus_get_property_strv(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                 "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems", &error,
                                 &items) < 0 ||
        !items || !items[0]) {
      std::fprintf(stderr, "tray_host_tool: no registered item\n");
      break;
    }
    service = items[0];
    // Menu is an object path, which sd_bus_get_property_string does not read.
    if (sd_bus_get_property(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu", &error,
                            &reply, "o") < 0 ||
        sd_bus_message_read(reply, "o", &path) < 0) {
      std::fprintf(stderr, "tray_host_tool: the item has no menu: %s\n", error.message ? error.message : "");
      break;
    }
    menu = path;
    reply = sd_bus_message_unref(reply);
    // A tray asks for the whole tree before it shows the menu.
    if (sd_bus_call_method(bus, service.c_str(), menu.c_str(), "com.canonical.dbusmenu", "GetLayout", &error, &reply, "iias",
                           0, -1, 0) < 0) {
      std::fprintf(stderr, "tray_host_tool: GetLayout failed: %s\n", error.message ? error.message : "");
      break;
    }
    uint32_t revision = 0;
    if (sd_bus_message_read(reply, "u", &revision) < 0) break;
    const std::optional<int> id = FindInNode(reply, label);
    if (!id) {
      std::fprintf(stderr, "tray_host_tool: no menu entry \"%s\"\n", label.c_str());
      break;
    }
    if (sd_bus_call_method(bus, service.c_str(), menu.c_str(), "com.canonical.dbusmenu", "Event", &error, nullptr, "isvu", *id,
                           "clicked", "s", "", 0u) < 0) {
      std::fprintf(stderr, "tray_host_tool: Event failed: %s\n", error.message ? error.message : "");
      break;
    }
    std::printf("clicked %d\n", *id);
    status = 0;
  } while (false);
  if (items)
    for (char** p = items; *p; ++p) std::free(*p);
  std::free(items);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "serve") == 0) return Serve();
  if (argc == 3 && std::strcmp(argv[1], "click") == 0) return Click(argv[2]);
  std::fprintf(stderr, "usage: tray_host_tool serve | click LABEL\n");
  return 2;
}
