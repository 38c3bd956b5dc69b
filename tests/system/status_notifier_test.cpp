// The tray item on a private session bus, seen from a test tray host and a client
// connection of its own, as a desktop's tray sees it.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Language.h"
#include "platform/system/StatusNotifier.h"
#include "tests/support/bus/PrivateBus.h"
#include "tests/support/bus/TrayHost.h"

namespace {

using namespace std::chrono_literals;
using tavrick::StatusNotifier;

// Polls every 10 ms, up to 500 times (about five seconds), then checks once more, so a condition
// that turns true during the last sleep still counts.
template <typename F>
bool WaitFor(F done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

// Flushes queued messages before closing and dropping the connection, so a unique_ptr can own a
// client bus.
struct BusDeleter {
  void operator()(sd_bus* b) const { sd_bus_flush_close_unref(b); }
};

struct MenuEntry {
  int id;
  std::string label;
};

// A second user-bus connection that looks up the item by its bus name and reads its properties or
// calls its methods the way a tray would; if opening the bus fails, bus_ stays null, which the
// test checks through Bus() before any call.
class Client {
 public:
  explicit Client(std::string service) : service_(std::move(service)) {
    sd_bus* b = nullptr;
    if (sd_bus_open_user(&b) >= 0) bus_.reset(b);
  }
  sd_bus* Bus() { return bus_.get(); }

  std::string Text(const char* property) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    char* value = nullptr;
    // "(error)" rather than an empty string, so a failed read shows up in the assertion message
    // and can never match an expected empty value.
    std::string out = "(error)";
    if (sd_bus_get_property_string(Bus(), service_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                   property, &error, &value) >= 0) {
      out = value;
      // The library hands over a newly allocated string; it is copied into out first, then freed.
      free(value);
    }
    sd_bus_error_free(&error);
    return out;
  }

  // Reads "a(iiay)" at the cursor.
  static std::vector<tavrick::TrayPixmap> ReadPixmaps(sd_bus_message* m) {
    std::vector<tavrick::TrayPixmap> out;
    if (sd_bus_message_enter_container(m, 'a', "(iiay)") < 0) return out;
    // Enter returns a positive value while another element remains and 0 at the end of the array;
    // leaving each record at the end of the loop puts the cursor on the next one.
    while (sd_bus_message_enter_container(m, 'r', "iiay") > 0) {
      tavrick::TrayPixmap p;
      const void* bytes = nullptr;
      size_t size = 0;
      sd_bus_message_read(m, "ii", &p.width, &p.height);
      sd_bus_message_read_array(m, 'y', &bytes, &size);
      p.argb.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
      sd_bus_message_exit_container(m);
      out.push_back(std::move(p));
    }
    // Leaves the array so the caller can go on reading what follows it, as TooltipTitle does.
    sd_bus_message_exit_container(m);
    return out;
  }

  std::vector<tavrick::TrayPixmap> Icons() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::vector<tavrick::TrayPixmap> out;
    if (sd_bus_get_property(Bus(), service_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                            "IconPixmap", &error, &reply, "a(iiay)") >= 0)
      out = ReadPixmaps(reply);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return out;
  }

  std::string TooltipTitle() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::string out = "(error)";
    if (sd_bus_get_property(Bus(), service_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                            "ToolTip", &error, &reply, "(sa(iiay)ss)") >= 0 &&
        sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss") >= 0) {
      // ToolTip is (icon name, pixmaps, title, text); the icon name is read only to move past it.
      const char *icon = nullptr, *title = nullptr, *text = nullptr;
      sd_bus_message_read(reply, "s", &icon);
      // The pixmaps are read only to move the cursor past them to the title.
      ReadPixmaps(reply);
      if (sd_bus_message_read(reply, "ss", &title, &text) >= 0) out = title;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return out;
  }

  // GetLayout from parent 0 with depth -1 and no property filter; the reply is the revision, then
  // the root as (id, properties, children), and only the root's direct children become entries.
  std::vector<MenuEntry> Menu(uint32_t* revision) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::vector<MenuEntry> out;
    if (sd_bus_call_method(Bus(), service_.c_str(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout", &error,
                           &reply, "iias", 0, -1, 0) >= 0) {
      sd_bus_message_read(reply, "u", revision);
      sd_bus_message_enter_container(reply, 'r', "ia{sv}av");
      int32_t root = -1;
      sd_bus_message_read(reply, "i", &root);
      sd_bus_message_skip(reply, "a{sv}");
      sd_bus_message_enter_container(reply, 'a', "v");
      // Each child arrives as a variant holding the same (id, properties, children) record.
      while (sd_bus_message_enter_container(reply, 'v', "(ia{sv}av)") > 0) {
        sd_bus_message_enter_container(reply, 'r', "ia{sv}av");
        MenuEntry e{0, ""};
        sd_bus_message_read(reply, "i", &e.id);
        sd_bus_message_enter_container(reply, 'a', "{sv}");
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
          const char* name = nullptr;
          sd_bus_message_read(reply, "s", &name);
          // Only "label" is kept; every other property value is skipped, so an item without a
          // label keeps "".
          if (!std::strcmp(name, "label")) {
            const char* label = nullptr;
            sd_bus_message_read(reply, "v", "s", &label);
            e.label = label;
          } else {
            sd_bus_message_skip(reply, "v");
          }
          sd_bus_message_exit_container(reply);
        }
        // The exits unwind in order: properties array, then past the grandchildren, then the
        // record, then the variant.
        sd_bus_message_exit_container(reply);
        sd_bus_message_skip(reply, "av");
        sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
        out.push_back(e);
      }
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return out;
  }

  // With "ii" it sends a and 0; any other types string sends Event's arguments: the item id a, the
  // event name b, an empty string in a variant and timestamp 0. True means the method returned
  // without error.
  bool Call(const char* path, const char* interface, const char* method, const char* types, int a, const char* b) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = -1;
    if (!std::strcmp(types, "ii"))
      r = sd_bus_call_method(Bus(), service_.c_str(), path, interface, method, &error, nullptr, "ii", a, 0);
    else
      r = sd_bus_call_method(Bus(), service_.c_str(), path, interface, method, &error, nullptr, "isvu", a, b, "s",
                             "", 0u);
    sd_bus_error_free(&error);
    return r >= 0;
  }

 private:
  std::string service_;
  std::unique_ptr<sd_bus, BusDeleter> bus_;
};

tavrick::TrayPixmap SolidIcon(int size, uint32_t premultiplied) {
  // size × size copies of one premultiplied pixel; the row stride passed on is size * 4 bytes.
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, premultiplied);
  return tavrick::PixmapFromPremultiplied(pixels.data(), size, size, size * 4);
}

TEST(StatusNotifierTray, RegistersShowsIconsAndMenuAndAnswersActivateAndExit) {
  tavrick::test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  auto host = std::make_unique<tavrick::test::TrayHost>();
  ASSERT_TRUE(host->Ok());

  std::vector<std::string> english, chinese;
  // Fills both label lists for the same three text ids under each language, so the menu can be
  // compared before and after the language change later on.
  for (int language : {1033, 2052}) {
    tavrick::SetCurrentLanguageId(language);
    auto& labels = language == 1033 ? english : chinese;
    for (int text : {13, 708, 12}) labels.push_back(tavrick::GetLanguageText(text));
  }
  ASSERT_EQ(english, (std::vector<std::string>{"Show Tavrick", "About", "Exit"}));
  ASSERT_EQ(chinese[2], "退出");

  tavrick::TrayOptions options;
  options.id = "tavrick";
  options.title = "Orvell Tavrick";
  // The accent colour at alpha 0x80, premultiplied (0x24, 0x80, 0x73), and opaque white.
  options.icons = {SolidIcon(16, 0x80248073u), SolidIcon(32, 0xFFFFFFFFu)};
  // Entries are {id, label, command}; ids 2 and 3 carry commands 102 and 100, which the Event
  // clicks below expect back.
  options.menu = {{1, english[0], 0}, {2, english[1], 102}, {3, english[2], 100}};
  std::atomic<int> activated{0}, last_command{0}, hosts_up{0}, hosts_down{0};
  tavrick::TrayCallbacks callbacks;
  callbacks.on_activate = [&] { ++activated; };
  callbacks.on_command = [&](int command) { last_command = command; };
  callbacks.on_host = [&](bool up) { ++(up ? hosts_up : hosts_down); };
  // The show item has no command of its own in this menu: it is wired like Activate.
  options.menu[0].command = 13;

  StatusNotifier tray;
  ASSERT_TRUE(tray.Start(options, callbacks));
  ASSERT_TRUE(WaitFor([&] { return host->Registered().size() == 1; }));
  EXPECT_EQ(host->Registered()[0], tray.BusName());
  ASSERT_TRUE(WaitFor([&] { return tray.HostAvailable(); }));
  EXPECT_EQ(hosts_up.load(), 1);

  Client client(tray.BusName());
  ASSERT_NE(client.Bus(), nullptr);
  EXPECT_EQ(client.Text("Id"), "tavrick");
  EXPECT_EQ(client.Text("Title"), "Orvell Tavrick");
  EXPECT_EQ(client.TooltipTitle(), "Orvell Tavrick");
  const auto icons = client.Icons();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].width, 16);
  EXPECT_EQ(icons[1].height, 32);
  // 16 × 16 pixels at four bytes each makes 1024; in the first pixel, red is 0x24 · 255 / 128 =
  // 71.7, which gives 0x48, and green is 0x80 · 255 / 128 = 255, which gives 0xFF.
  ASSERT_EQ(icons[0].argb.size(), 16u * 16 * 4);
  // A, R, G, B in network order, colour no longer premultiplied: 0x73 · 255 / 128 = 229.1.
  EXPECT_EQ(std::vector<uint8_t>(icons[0].argb.begin(), icons[0].argb.begin() + 4),
            (std::vector<uint8_t>{0x80, 0x48, 0xFF, 0xE5}));
  EXPECT_EQ(std::vector<uint8_t>(icons[1].argb.begin(), icons[1].argb.begin() + 4),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

  uint32_t revision = 0;
  auto menu = client.Menu(&revision);
  ASSERT_EQ(menu.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(menu[i].label, english[i]) << i;

  // A language change: new labels, a new revision, and LayoutUpdated for the host.
  std::atomic<int> layout_signals{0};
  sd_bus_slot* match = nullptr;
  // The handler gets the counter through the user-data pointer and counts each LayoutUpdated the
  // item sends on /MenuBar.
  ASSERT_GE(sd_bus_match_signal(
                client.Bus(), &match, tray.BusName().c_str(), "/MenuBar", "com.canonical.dbusmenu", "LayoutUpdated",
                [](sd_bus_message*, void* count, sd_bus_error*) {
                  ++*static_cast<std::atomic<int>*>(count);
                  return 0;
                },
                &layout_signals),
            0);
  tray.SetMenuLabels(chinese);
  // The signal is handled only while the client processes its own connection: each round drains
  // what is pending, then waits up to 10000 µs, for about two seconds at most.
  for (int i = 0; i < 200 && layout_signals.load() == 0; ++i) {
    while (sd_bus_process(client.Bus(), nullptr) > 0) {
    }
    sd_bus_wait(client.Bus(), 10000);
  }
  EXPECT_EQ(layout_signals.load(), 1);
  uint32_t new_revision = 0;
  menu = client.Menu(&new_revision);
  // The revision must strictly grow so the host knows to fetch the layout again.
  EXPECT_GT(new_revision, revision);
  ASSERT_EQ(menu.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(menu[i].label, chinese[i]) << i;
  sd_bus_slot_unref(match);

  EXPECT_TRUE(client.Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", "ii", 0, nullptr));
  // Checked right after the call, so on_activate must have run before the method reply arrived.
  EXPECT_EQ(activated.load(), 1);
  EXPECT_TRUE(client.Call("/MenuBar", "com.canonical.dbusmenu", "Event", "isvu", 3, "clicked"));
  EXPECT_EQ(last_command.load(), 100);
  EXPECT_TRUE(client.Call("/MenuBar", "com.canonical.dbusmenu", "Event", "isvu", 2, "hovered"));
  EXPECT_EQ(last_command.load(), 100);  // only clicks count
  EXPECT_TRUE(client.Call("/MenuBar", "com.canonical.dbusmenu", "Event", "isvu", 2, "clicked"));
  EXPECT_EQ(last_command.load(), 102);

  // The tray quits: the item learns the host is gone; a new one gets the item again.
  host.reset();
  // Destroying the host removes the watcher from the bus; the item must notice and report down
  // once.
  ASSERT_TRUE(WaitFor([&] { return !tray.HostAvailable(); }));
  EXPECT_EQ(hosts_down.load(), 1);
  host = std::make_unique<tavrick::test::TrayHost>();
  ASSERT_TRUE(host->Ok());
  // A fresh watcher gets the same bus name registered again without restarting the item.
  ASSERT_TRUE(WaitFor([&] { return host->Registered().size() == 1; }));
  EXPECT_EQ(host->Registered()[0], tray.BusName());
  ASSERT_TRUE(WaitFor([&] { return tray.HostAvailable(); }));
  EXPECT_EQ(hosts_up.load(), 2);

  tray.Stop();
  // A second Stop must be harmless.
  tray.Stop();
}

TEST(StatusNotifierTray, NoWatcherMeansNoHostAndTooltipsAreCut) {
  tavrick::test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  StatusNotifier tray;
  std::atomic<int> host_changes{0};
  tavrick::TrayCallbacks callbacks;
  callbacks.on_host = [&](bool) { ++host_changes; };
  // No TrayHost exists on this bus, so nothing watches for items; the options are id and title,
  // with no icons and no menu.
  ASSERT_TRUE(tray.Start({"tavrick", "Orvell Tavrick", {}, {}}, callbacks));
  // Gives the item time to look for a host; on_host must not fire at all.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(tray.HostAvailable());
  EXPECT_EQ(host_changes.load(), 0);
  tray.Stop();

  // 130 characters, the last three outside the tooltip's 127 UTF-16 units; a character
  // beyond the basic plane takes two units and is never split.
  const std::string long_title = std::string(125, 'a') + "\xF0\x9F\x96\xB1" + "bcd";
  // 125 units of 'a' plus the pair for the four-byte character make exactly 127, so only "bcd" is
  // cut.
  EXPECT_EQ(StatusNotifier::TooltipText(long_title), std::string(125, 'a') + "\xF0\x9F\x96\xB1");
  const std::string split = std::string(126, 'a') + "\xF0\x9F\x96\xB1";
  // 126 units plus a two-unit pair would be 128, so the whole character goes rather than half of
  // it.
  EXPECT_EQ(StatusNotifier::TooltipText(split), std::string(126, 'a'));
  // A title within the limit comes back unchanged.
  EXPECT_EQ(StatusNotifier::TooltipText("Orvell Tavrick"), "Orvell Tavrick");
}

}  // namespace
