/*
 * Publishes a tray icon and its menu on the D-Bus session bus through sd-bus, using the
 * StatusNotifierItem and dbusmenu interfaces. Start opens the user bus, exports the item at
 * kItemPath and the menu at kMenuPath with this object as userdata, watches the watcher's name and
 * host signals, claims a per-process bus name, asks the watcher to register the item, and starts
 * Run on a thread. The bus callbacks in StatusNotifierAccess are dispatched by sd_bus_process on
 * that thread. Other threads change the menu only through SetMenuLabels, which edits the labels
 * under mu_ and wakes Run through an eventfd so that Run emits LayoutUpdated. Host availability
 * lives in host_available_ and reaches callbacks_.on_host on each change.
 */
#include "platform/system/StatusNotifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/Text.h"
#include "base/Trace.h"

namespace tavrick {

// kMenuPath is also the value of the item's Menu property, which tells hosts where to fetch the
// menu.
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

// The bus callbacks are plain functions; they reach the object through this friend.
struct StatusNotifierAccess {
  // userdata is the `this` that Start hands to the vtables, matches and async calls, so the object
  // must outlive those slots, which Stop releases.
  static StatusNotifier& Of(void* userdata) { return *static_cast<StatusNotifier*>(userdata); }

  // ---- the item ----

  static int GetText(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                     void* userdata, sd_bus_error*) {
    StatusNotifier& n = Of(userdata);
    std::string value;
    // Only Category, Id, Title and Status are matched here; IconName, which shares this getter in
    // kItemVtable, is answered with an empty string.
    if (!std::strcmp(property, "Category")) value = "ApplicationStatus";
    else if (!std::strcmp(property, "Id")) value = n.options_.id;
    else if (!std::strcmp(property, "Title")) value = n.options_.title;
    else if (!std::strcmp(property, "Status")) value = "Active";
    return sd_bus_message_append(reply, "s", value.c_str());
  }

  static int AppendPixmaps(sd_bus_message* m, const std::vector<TrayPixmap>& icons) {
    // r carries the first failure: each later step runs only while r >= 0, and the negative value
    // is returned to sd-bus. Each entry is width, height and the ARGB bytes.
    int r = sd_bus_message_open_container(m, 'a', "(iiay)");
    for (const auto& icon : icons) {
      if (r >= 0) r = sd_bus_message_open_container(m, 'r', "iiay");
      if (r >= 0) r = sd_bus_message_append(m, "ii", icon.width, icon.height);
      if (r >= 0) r = sd_bus_message_append_array(m, 'y', icon.argb.data(), icon.argb.size());
      if (r >= 0) r = sd_bus_message_close_container(m);
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
  }

  static int GetPixmap(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                       void* userdata, sd_bus_error*) {
    // AttentionIconPixmap gets this empty array; only IconPixmap carries the icons.
    static const std::vector<TrayPixmap> none;
    return AppendPixmaps(reply, !std::strcmp(property, "IconPixmap") ? Of(userdata).options_.icons : none);
  }

  static int GetToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                        void* userdata, sd_bus_error*) {
    StatusNotifier& n = Of(userdata);
    // The struct holds an icon name (empty), the pixmaps, the title cut by TooltipText, and an
    // empty body.
    int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r >= 0) r = sd_bus_message_append(reply, "s", "");
    if (r >= 0) r = AppendPixmaps(reply, n.options_.icons);
    if (r >= 0) r = sd_bus_message_append(reply, "ss", StatusNotifier::TooltipText(n.options_.title).c_str(), "");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
  }

  static int GetFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                      sd_bus_error*) {
    // Answers ItemIsMenu with false, so hosts send primary clicks to Activate and do not treat the
    // item as only a menu.
    return sd_bus_message_append(reply, "b", 0);
  }

  static int GetMenuPath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                         sd_bus_error*) {
    return sd_bus_message_append(reply, "o", kMenuPath);
  }

  static int Activate(sd_bus_message* m, void* userdata, sd_bus_error*) {
    // The x and y arguments are not read. on_activate runs on the bus thread before the reply is
    // sent.
    StatusNotifier& n = Of(userdata);
    if (n.callbacks_.on_activate) n.callbacks_.on_activate();
    return sd_bus_reply_method_return(m, "");
  }

  // SecondaryActivate, ContextMenu and Scroll get an empty reply and do nothing.
  static int Ignore(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

  // ---- the menu ----

  static int AppendProperty(sd_bus_message* m, const char* name, char type, const void* value) {
    // Builds one {sv} entry whose variant holds one basic value of `type`. For 's', value is the
    // char pointer itself; for 'b', it points to an int.
    const char signature[2] = {type, 0};
    int r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(m, "s", name);
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', signature);
    if (r >= 0) r = sd_bus_message_append_basic(m, type, value);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
  }

  // The properties of one item (id 0: the root).
  static int AppendItemProperties(sd_bus_message* m, const TrayMenuItem* item) {
    // Every item is reported enabled and visible; the root says only that its children show as a
    // submenu.
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (item) {
      const int yes = 1;
      if (r >= 0) r = AppendProperty(m, "label", 's', item->label.c_str());
      if (r >= 0) r = AppendProperty(m, "enabled", 'b', &yes);
      if (r >= 0) r = AppendProperty(m, "visible", 'b', &yes);
    } else if (r >= 0) {
      r = AppendProperty(m, "children-display", 's', "submenu");
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
  }

  static int AppendLayout(sd_bus_message* m, const std::vector<TrayMenuItem>& menu, const TrayMenuItem* item,
                          int depth) {
    // The menu is flat: children are listed only under the root (item null) and only when depth !=
    // 0, and -1 means no limit. Example: GetLayout(0, -1) with two items gives root 0 holding two
    // variants, each with an empty child array, while depth 0 gives the root alone.
    int r = sd_bus_message_open_container(m, 'r', "ia{sv}av");
    if (r >= 0) r = sd_bus_message_append(m, "i", item ? item->id : 0);
    if (r >= 0) r = AppendItemProperties(m, item);
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "v");
    if (!item && depth != 0) {
      for (const auto& child : menu) {
        if (r >= 0) r = sd_bus_message_open_container(m, 'v', "(ia{sv}av)");
        if (r >= 0) r = AppendLayout(m, menu, &child, depth - 1);
        if (r >= 0) r = sd_bus_message_close_container(m);
      }
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
  }

  static const TrayMenuItem* FindItem(const std::vector<TrayMenuItem>& menu, int id) {
    // A linear search that returns the first item with the id, or null.
    for (const auto& item : menu)
      if (item.id == id) return &item;
    return nullptr;
  }

  static int GetLayout(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    StatusNotifier& n = Of(userdata);
    int32_t parent = 0, depth = -1;
    // The requested property names (the "as" argument) are not read; every property is sent.
    int r = sd_bus_message_read(m, "ii", &parent, &depth);
    if (r < 0) return r;
    // The lock is held while the reply is built, so the revision and the labels come from the same
    // moment.
    std::lock_guard lock(n.mu_);
    const TrayMenuItem* item = parent == 0 ? nullptr : FindItem(n.options_.menu, parent);
    // A parent id of 0 means the root; any id not in the menu gets an InvalidArgs error.
    if (parent != 0 && !item) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "no such menu item");
    sd_bus_message* reply = nullptr;
    // The reply is built by hand because it carries the revision before the layout. sd_bus_send
    // with a null bus sends it on the message's own bus.
    r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_append(reply, "u", n.revision_);
    if (r >= 0) r = AppendLayout(reply, n.options_.menu, item, depth);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  static int GetGroupProperties(sd_bus_message* m, void* userdata, sd_bus_error*) {
    StatusNotifier& n = Of(userdata);
    const int32_t* ids = nullptr;
    size_t size = 0;
    int r = sd_bus_message_read_array(m, 'i', reinterpret_cast<const void**>(&ids), &size);
    if (r < 0) return r;
    // read_array reports its size in bytes, so it is divided by 4 to count the ids.
    std::vector<int32_t> wanted(ids, ids + size / sizeof(int32_t));
    std::lock_guard lock(n.mu_);
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
    for (const auto& item : n.options_.menu) {
      // An empty id list means every item. Ids that are not in the menu are left out of the reply.
      bool asked = wanted.empty();
      for (int32_t id : wanted) asked = asked || id == item.id;
      if (!asked) continue;
      if (r >= 0) r = sd_bus_message_open_container(reply, 'r', "ia{sv}");
      if (r >= 0) r = sd_bus_message_append(reply, "i", item.id);
      if (r >= 0) r = AppendItemProperties(reply, &item);
      if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  static void Clicked(StatusNotifier& n, int id) {
    int command = 0;
    {
      std::lock_guard lock(n.mu_);
      // The command is copied under the lock, and on_command is called after the lock is released,
      // so the callback may call SetMenuLabels, which takes mu_, without deadlock. A command of 0
      // triggers nothing.
      if (const TrayMenuItem* item = FindItem(n.options_.menu, id)) command = item->command;
    }
    if (command != 0 && n.callbacks_.on_command) n.callbacks_.on_command(command);
  }

  static int Event(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int32_t id = 0;
    const char* kind = nullptr;
    // The data variant and timestamp are not read; only "clicked" events matter.
    int r = sd_bus_message_read(m, "is", &id, &kind);
    if (r < 0) return r;
    if (kind && !std::strcmp(kind, "clicked")) Clicked(Of(userdata), id);
    return sd_bus_reply_method_return(m, "");
  }

  static int EventGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
    if (r < 0) return r;
    // enter_container returns 0 once no entry is left, which ends the loop. Each entry's variant
    // and timestamp are skipped.
    while ((r = sd_bus_message_enter_container(m, 'r', "isvu")) > 0) {
      int32_t id = 0;
      const char* kind = nullptr;
      if ((r = sd_bus_message_read(m, "is", &id, &kind)) < 0) return r;
      if ((r = sd_bus_message_skip(m, "vu")) < 0) return r;
      if ((r = sd_bus_message_exit_container(m)) < 0) return r;
      if (kind && !std::strcmp(kind, "clicked")) Clicked(Of(userdata), id);
    }
    if (r < 0) return r;
    sd_bus_message_exit_container(m);
    // Replies with an empty list of ids it could not find.
    return sd_bus_reply_method_return(m, "ai", 0);
  }

  static int AboutToShow(sd_bus_message* m, void*, sd_bus_error*) {
    // Replies false: no layout refresh is needed here, because layout changes are announced
    // through LayoutUpdated.
    return sd_bus_reply_method_return(m, "b", 0);
  }

  static int AboutToShowGroup(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "aiai", 0, 0);
  }

  static int GetMenuVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                            sd_bus_error*) {
    // Reports dbusmenu version 3.
    return sd_bus_message_append(reply, "u", 3u);
  }

  static int GetMenuText(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                         void*, sd_bus_error*) {
    // TextDirection is "ltr"; the menu's Status is "normal".
    return sd_bus_message_append(reply, "s", !std::strcmp(property, "TextDirection") ? "ltr" : "normal");
  }

  static int GetThemePath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                          sd_bus_error*) {
    // An empty icon theme path list.
    return sd_bus_message_append(reply, "as", 0);
  }

  // ---- the watcher ----

  static int OnHostProperty(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int value = 0;
    // The reply to Properties.Get is a variant holding a bool. An error reply, or one that cannot
    // be read, counts as no host.
    if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "v", "b", &value) < 0) value = 0;
    Of(userdata).SetHost(value != 0);
    return 0;
  }

  static void AskForHost(StatusNotifier& n) {
    // The call has no slot of its own; its reply reaches OnHostProperty on the bus thread.
    sd_bus_call_method_async(n.bus_, nullptr, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties",
                             "Get", &OnHostProperty, &n, "ss", kWatcherName,
                             "IsStatusNotifierHostRegistered");
  }

  static int OnRegistered(sd_bus_message* m, void* userdata, sd_bus_error*) {
    StatusNotifier& n = Of(userdata);
    // A failed registration (for example, no watcher) means no host. Success alone does not tell
    // whether a host exists, so the property is asked.
    if (sd_bus_message_is_method_error(m, nullptr)) {
      n.SetHost(false);
      return 0;
    }
    AskForHost(n);
    return 0;
  }

  static int OnNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    // The arguments are name, old owner and new owner; an empty new owner means the watcher left
    // the bus.
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0 || !name) return 0;
    if (std::strcmp(name, kWatcherName) != 0) return 0;
    StatusNotifier& n = Of(userdata);
    if (new_owner && new_owner[0]) {
      n.RegisterWithWatcher();  // a watcher (re)started: it knows nothing of us
    } else {
      n.SetHost(false);
    }
    return 0;
  }

  static int OnHostSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    StatusNotifier& n = Of(userdata);
    // host_slot_ matches every signal on the watcher's path and interface. Only
    // StatusNotifierHostRegistered sets the host directly; any other signal makes the code ask the
    // property again instead of guessing.
    if (!std::strcmp(sd_bus_message_get_member(m), "StatusNotifierHostRegistered"))
      n.SetHost(true);
    else
      AskForHost(n);
    return 0;
  }
};

namespace {

using A = StatusNotifierAccess;

// The item's getters are flagged CONST and have no setters. The methods are UNPRIVILEGED, so any
// bus client may call them.
const sd_bus_vtable kItemVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", &A::GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", &A::GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", &A::GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", &A::GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", &A::GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", &A::GetPixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", &A::GetPixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", &A::GetToolTip, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ItemIsMenu", "b", &A::GetFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", &A::GetMenuPath, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", &A::Activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", &A::Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", &A::Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", &A::Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

// LayoutUpdated is the signal Run emits when SetMenuLabels has marked the layout pending.
const sd_bus_vtable kMenuVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", &A::GetMenuVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", &A::GetMenuText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", &A::GetMenuText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", &A::GetThemePath, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", &A::GetLayout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", &A::GetGroupProperties, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", &A::Event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", &A::EventGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", &A::AboutToShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", &A::AboutToShowGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Input pixels are 32-bit premultiplied values with alpha in the top byte, and rows are
// stride_bytes apart to allow padding. Output is straight alpha in A, R, G, B byte order. The
// rounded division recovers each channel: for a=128 and c=64, (16320+64)/128 = 128. When alpha is
// 0, every colour byte is 0.
TrayPixmap PixmapFromPremultiplied(const uint32_t* pixels, int width, int height, int stride_bytes) {
  TrayPixmap out;
  out.width = width;
  out.height = height;
  out.argb.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * stride_bytes);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const unsigned a = p >> 24;
      auto un = [a](unsigned c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      out.argb.push_back(static_cast<uint8_t>(a));
      out.argb.push_back(static_cast<uint8_t>(un((p >> 16) & 0xFF)));
      out.argb.push_back(static_cast<uint8_t>(un((p >> 8) & 0xFF)));
      out.argb.push_back(static_cast<uint8_t>(un(p & 0xFF)));
    }
  }
  return out;
}

// The tooltip shows the title shortened by base::CutUtf16 with a limit of 127.
std::string StatusNotifier::TooltipText(const std::string& title) { return base::CutUtf16(title, 127); }

// Stop joins the bus thread before any member it uses is destroyed.
StatusNotifier::~StatusNotifier() { Stop(); }

bool StatusNotifier::Start(TrayOptions options, TrayCallbacks callbacks) {
  // A second Start is refused while the bus is open.
  if (bus_) return false;
  options_ = std::move(options);
  callbacks_ = std::move(callbacks);
  if (sd_bus_open_user(&bus_) < 0) {
    bus_ = nullptr;
    base::Trace(base::TraceLevel::Info, "tray: no session bus");
    return false;
  }
  // The name is made unique per process by the pid; a failure before the thread starts is undone
  // by Stop, which releases whatever slots exist.
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
  int r = sd_bus_add_object_vtable(bus_, &item_slot_, kItemPath, kItemInterface, kItemVtable, this);
  if (r >= 0) r = sd_bus_add_object_vtable(bus_, &menu_slot_, kMenuPath, kMenuInterface, kMenuVtable, this);
  if (r >= 0)
    r = sd_bus_match_signal(bus_, &watch_slot_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", &A::OnNameOwnerChanged, this);
  if (r >= 0)
    r = sd_bus_match_signal(bus_, &host_slot_, nullptr, kWatcherPath, kWatcherName, nullptr, &A::OnHostSignal,
                            this);
  if (r >= 0) r = sd_bus_request_name(bus_, bus_name_.c_str(), 0);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (r < 0 || wake_fd_ < 0) {
    // sd-bus calls return a negative errno in r; an eventfd failure leaves its code in errno.
    base::Trace(base::TraceLevel::Error, "tray: cannot export the item: %s", std::strerror(r < 0 ? -r : errno));
    Stop();
    return false;
  }
  // The async registration is only queued here; its reply is handled once Run starts processing
  // the bus.
  RegisterWithWatcher();
  // Stop sets stop_ to true, so it must be cleared before the thread starts or Run would end at
  // once.
  stop_ = false;
  thread_ = std::thread(&StatusNotifier::Run, this);
  return true;
}

void StatusNotifier::Stop() {
  // Wake makes Run's poll return so the loop sees stop_. The join finishes before the slots and
  // bus it uses are freed, and each resource is checked, so a partial Start is undone too.
  // host_available_ is cleared without calling on_host.
  stop_ = true;
  if (thread_.joinable()) {
    Wake();
    thread_.join();
  }
  for (sd_bus_slot** slot : {&item_slot_, &menu_slot_, &watch_slot_, &host_slot_}) {
    sd_bus_slot_unref(*slot);
    *slot = nullptr;
  }
  if (bus_) {
    if (!bus_name_.empty()) sd_bus_release_name(bus_, bus_name_.c_str());
    sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
  }
  if (wake_fd_ >= 0) ::close(wake_fd_);
  wake_fd_ = -1;
  host_available_ = false;
}

void StatusNotifier::SetMenuLabels(const std::vector<std::string>& labels) {
  {
    std::lock_guard lock(mu_);
    // Labels are applied by position; extra labels or extra items are left alone. The revision
    // rises on every call, even when nothing changed, and any thread may call this.
    for (size_t i = 0; i < labels.size() && i < options_.menu.size(); ++i) options_.menu[i].label = labels[i];
    ++revision_;
    pending_layout_ = true;
  }
  Wake();
}

void StatusNotifier::Wake() {
  const uint64_t one = 1;
  // Does nothing before Start or after Stop, when wake_fd_ is -1.
  if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
}

void StatusNotifier::RegisterWithWatcher() {
  // The reply arrives in OnRegistered on the bus thread.
  sd_bus_call_method_async(bus_, nullptr, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           &A::OnRegistered, this, "s", bus_name_.c_str());
}

void StatusNotifier::SetHost(bool available) {
  // exchange returns the old value, so on_host runs only on a real change, even when several paths
  // report false. on_host runs on the thread that called SetHost.
  if (host_available_.exchange(available) == available) return;
  base::Trace(base::TraceLevel::Info, "tray: host %s", available ? "available" : "gone");
  if (callbacks_.on_host) callbacks_.on_host(available);
}

void StatusNotifier::Run() {
  while (!stop_) {
    uint32_t revision = 0;
    bool layout = false;
    {
      std::lock_guard lock(mu_);
      // The pending flag is taken and cleared under the lock, and the signal is sent outside it,
      // so SetMenuLabels never waits on bus I/O.
      layout = pending_layout_;
      pending_layout_ = false;
      revision = revision_;
    }
    if (layout) sd_bus_emit_signal(bus_, kMenuPath, kMenuInterface, "LayoutUpdated", "ui", revision, 0);
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) {
      base::Trace(base::TraceLevel::Error, "tray: bus lost: %s", std::strerror(-r));
      SetHost(false);
      return;
    }
    // A positive result means a message was handled and more may be waiting, so the loop goes
    // round without polling.
    if (r > 0) continue;
    uint64_t until = 0;
    int timeout_ms = -1;
    // sd_bus_get_timeout gives an absolute CLOCK_MONOTONIC time in microseconds, with UINT64_MAX
    // meaning none. It is turned into milliseconds left, rounded up and capped at 60 s: 2,500 µs
    // left gives (2500+999)/1000 = 3 ms.
    if (sd_bus_get_timeout(bus_, &until) > 0 && until != UINT64_MAX) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
      timeout_ms = until <= now_us ? 0 : static_cast<int>(std::min<uint64_t>((until - now_us + 999) / 1000, 60000));
    }
    pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0}, {wake_fd_, POLLIN, 0}};
    ::poll(fds, 2, timeout_ms);
    // Reading resets the eventfd counter so the next poll can block again. The descriptor is
    // non-blocking, so when nothing was written this read returns at once.
    uint64_t count = 0;
    (void)!::read(wake_fd_, &count, sizeof count);
  }
}

}  // namespace tavrick
