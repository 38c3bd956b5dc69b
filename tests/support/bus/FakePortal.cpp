/*
 * Serves the FileChooser portal's OpenFile and SaveFile, plus Request.Close, on the user bus. The
 * constructor connects, registers both objects and takes the well-known name, and only then starts
 * Run on a thread of its own. OnChooser and OnClose run on that thread inside sd_bus_process and
 * record under mu_. OnChooser also queues a Due answer built from whatever Answer last set. Run
 * sends each queued Response signal once its time has come, then processes incoming messages. The
 * test thread reads copies through Calls and Closed, and the destructor stops and joins the thread
 * before releasing the slots and the bus.
 */
#include "tests/support/bus/FakePortal.h"

#include <cstring>

namespace tavrick::test {

FakePortal::FakePortal() {
  // Any failing step returns with ok_ still false and no thread started.
  if (sd_bus_open_user(&bus_) < 0) return;
  // The vtables are static and shared by every instance; each handler gets its instance through
  // the this pointer passed as userdata.
  static const sd_bus_vtable chooser[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", &FakePortal::OnChooser, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SaveFile", "ssa{sv}", "o", &FakePortal::OnChooser, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  static const sd_bus_vtable request[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Close", "", "", &FakePortal::OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  if (sd_bus_add_object_vtable(bus_, &slot_, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
                               chooser, this) < 0)
    return;
  // A fallback vtable answers for every object path below the prefix, so Close on any request
  // handle reaches OnClose.
  if (sd_bus_add_fallback_vtable(bus_, &requestSlot_, "/org/freedesktop/portal/desktop/request",
                                 "org.freedesktop.portal.Request", request, nullptr, this) < 0)
    return;
  if (sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0) < 0) return;
  ok_ = true;
  thread_ = std::thread(&FakePortal::Run, this);
}

FakePortal::~FakePortal() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  sd_bus_slot_unref(requestSlot_);
  sd_bus_slot_unref(slot_);
  sd_bus_flush_close_unref(bus_);
}

// Affects only calls made afterwards; answers already queued keep the values they were queued
// with.
void FakePortal::Answer(uint32_t response, std::string uri, std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  response_ = response;
  uri_ = std::move(uri);
  delay_ = delay;
}

std::vector<PortalCall> FakePortal::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::vector<std::string> FakePortal::Closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

int FakePortal::OnChooser(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* portal = static_cast<FakePortal*>(self);
  PortalCall call;
  call.method = sd_bus_message_get_member(m);
  const char *parent = nullptr, *title = nullptr;
  int r = sd_bus_message_read(m, "ss", &parent, &title);
  if (r < 0) return r;
  call.parent = parent;
  call.title = title;
  r = sd_bus_message_enter_container(m, 'a', "{sv}");
  if (r < 0) return r;
  // Walks each option entry in turn; read errors inside a value are not checked, and keys it does
  // not know are skipped.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(m, "s", &key);
    const std::string k = key ? key : "";
    if (k == "handle_token" || k == "current_name") {
      const char* v = nullptr;
      sd_bus_message_read(m, "v", "s", &v);
      (k == "handle_token" ? call.handleToken : call.currentName) = v ? v : "";
    } else if (k == "modal") {
      int b = 0;
      sd_bus_message_read(m, "v", "b", &b);
      call.modal = b != 0;
    } else if (k == "current_folder") {
      sd_bus_message_enter_container(m, 'v', "ay");
      const void* data = nullptr;
      size_t size = 0;
      sd_bus_message_read_array(m, 'y', &data, &size);
      // current_folder arrives as a NUL-terminated byte array, and size - 1 drops the NUL: "/tmp"
      // comes as 5 bytes and is stored as 4.
      if (data && size > 0) call.currentFolder.assign(static_cast<const char*>(data), size - 1);
      sd_bus_message_exit_container(m);
    } else if (k == "filters") {
      sd_bus_message_enter_container(m, 'v', "a(sa(us))");
      sd_bus_message_enter_container(m, 'a', "(sa(us))");
      // Each filter overwrites filterName and appends its patterns, so with two filters the name
      // is the second one's while the patterns of both are kept.
      while (sd_bus_message_enter_container(m, 'r', "sa(us)") > 0) {
        const char* name = nullptr;
        sd_bus_message_read(m, "s", &name);
        call.filterName = name ? name : "";
        sd_bus_message_enter_container(m, 'a', "(us)");
        uint32_t kind = 0;
        const char* pattern = nullptr;
        while (sd_bus_message_read(m, "(us)", &kind, &pattern) > 0) call.filterPatterns.emplace_back(kind, pattern);
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
      }
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);

  // Builds the request path from the sender: ":1.42" becomes "1_42", giving
  // .../request/1_42/<handle_token>.
  std::string sender = sd_bus_message_get_sender(m);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  call.requestPath = "/org/freedesktop/portal/desktop/request/" + sender + "/" + call.handleToken;
  {
    std::lock_guard lock(portal->mu_);
    portal->calls_.push_back(call);
    // While silent, the call is still recorded but nothing is queued, so no Response is ever sent.
    if (!portal->silent_)
      portal->due_.push_back({std::chrono::steady_clock::now() + portal->delay_, call.requestPath, portal->response_,
                              portal->uri_});
  }
  return sd_bus_reply_method_return(m, "o", call.requestPath.c_str());
}

int FakePortal::OnClose(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* portal = static_cast<FakePortal*>(self);
  {
    std::lock_guard lock(portal->mu_);
    portal->closed_.push_back(sd_bus_message_get_path(m));
  }
  return sd_bus_reply_method_return(m, "");
}

void FakePortal::Run() {
  while (!stop_) {
    std::vector<Due> ready;
    {
      std::lock_guard lock(mu_);
      const auto now = std::chrono::steady_clock::now();
      // Due entries are taken out under the lock and sent after it is released, so a handler can
      // take mu_ while signals go out.
      for (auto it = due_.begin(); it != due_.end();) {
        if (it->at <= now) {
          ready.push_back(*it);
          it = due_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (const Due& d : ready) {
      sd_bus_message* signal = nullptr;
      if (sd_bus_message_new_signal(bus_, &signal, d.path.c_str(), "org.freedesktop.portal.Request", "Response") < 0)
        continue;
      sd_bus_message_append(signal, "u", d.response);
      sd_bus_message_open_container(signal, 'a', "{sv}");
      // An empty URI leaves the results empty; otherwise the results hold one "uris" entry with a
      // one-element array.
      if (!d.uri.empty()) {
        sd_bus_message_open_container(signal, 'e', "sv");
        sd_bus_message_append(signal, "s", "uris");
        sd_bus_message_open_container(signal, 'v', "as");
        sd_bus_message_append(signal, "as", 1, d.uri.c_str());
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
      }
      sd_bus_message_close_container(signal);
      sd_bus_send(bus_, signal, nullptr);
      sd_bus_message_unref(signal);
    }
    // A positive result means a message was handled, so the loop runs again at once. 0 leads to a
    // wait, and a negative result ends the thread, so later answers are never sent.
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) return;
    if (r > 0) continue;
    // The timeout is in microseconds, and it also bounds how late a stop is noticed.
    sd_bus_wait(bus_, 10000);  // 10 ms: due answers go out on time
  }
}

}  // namespace tavrick::test
