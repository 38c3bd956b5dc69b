/*
 * Runs an open or save file chooser in the background, either as a child process (kdialog or
 * zenity) whose standard output is read through a pipe, or as a request to the desktop portal over
 * the session bus. Each chooser owns one thread that waits for the outcome. That thread stores the
 * result under a mutex, then sets the done flag, then calls onDone from itself. Cancel stops the
 * wait and joins the thread, and destruction cancels, so a chooser must outlive its thread's work.
 * FileDialogOrder picks which ways to try and Start creates one.
 */
#include "platform/system/FileDialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "base/Trace.h"

extern char** environ;

namespace tavrick {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An empty folder yields the name alone; "/tmp" and "/tmp/" both join "a" into "/tmp/a", and
// joining "" adds just the trailing slash.
std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return EndsWith(folder, "/") ? folder + name : folder + "/" + name;
}

// Only an absolute path counts as a choice; anything else returns the result with its defaults.
FileDialogResult Chosen(const std::string& path) {
  FileDialogResult r;
  if (path.empty() || path[0] != '/') return r;
  r.chosen = true;
  r.path = path;
  r.fileTitle = FileTitleOf(path);
  return r;
}

// ---- kdialog and zenity --------------------------------------------------------------------

class ChildChooser : public DesktopFileDialog {
 public:
  // The thread starts in the body, after every member is initialised, and from then on owns out_:
  // Run closes it.
  ChildChooser(pid_t pid, int out, std::function<void()> onDone) : pid_(pid), out_(out), onDone_(std::move(onDone)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~ChildChooser() override { Cancel(); }

  bool Done() const override { return done_; }
  FileDialogResult Result() const override {
    std::lock_guard lock(mu_);
    return result_;
  }
  // The group is signalled only while Run has not reaped the child, since after waitpid the id may
  // belong to another process. join then waits for Run to reach end of file and reap. A second
  // call finds the thread unjoinable and does nothing.
  void Cancel() override {
    if (thread_.joinable()) {
      // The whole group: a chooser's own children would keep the pipe open.
      if (!done_) ::kill(-pid_, SIGTERM);
      thread_.join();
    }
  }

 private:
  void Run() {
    std::string text;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n > 0) {
        // Appending stops once 65536 bytes are held, so at most one buffer more is kept, but
        // reading goes on until end of file so the child never blocks on a full pipe.
        if (text.size() < 65536) text.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    ::close(out_);
    int status = 0;
    // Retried on EINTR so the child is always reaped and its exit status is read.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    {
      std::lock_guard lock(mu_);
      // Exit 0 with one absolute path is a choice; anything else (1 = cancelled) is none.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.find('\n') == std::string::npos) result_ = Chosen(text);
    }
    // Set after result_ is stored, so a caller that sees Done() reads the final result.
    done_ = true;
    if (onDone_) onDone_();
  }

  pid_t pid_;
  int out_;
  std::function<void()> onDone_;
  mutable std::mutex mu_;
  FileDialogResult result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Returns null at once when the program is not on PATH, so the caller can try the next way. argv
// points into args, which stay alive until the spawn has finished.
std::unique_ptr<DesktopFileDialog> StartChild(FileDialogWay way, const FileDialogRequest& request,
                                              std::function<void()> onDone) {
  const std::string program = way == FileDialogWay::KDialog ? "kdialog" : "zenity";
  if (FindOnPath(program).empty()) return nullptr;
  std::vector<std::string> args = ChooserArguments(way, request);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipefd[2];
  // O_CLOEXEC closes both pipe ends at exec, but the dup2 onto descriptor 1 clears that flag, so
  // the child keeps only its standard output; standard input reads /dev/null, and standard error
  // is inherited.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  // A process group of its own, so that a cancel ends whatever the chooser started too.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes a new group whose id is the child's pid, which is the group that Cancel signals
  // with -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const int r = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  // posix_spawnp returns an error number rather than setting errno. The parent's write end is
  // already closed, so Run sees end of file once the chooser and everything it started have
  // exited.
  if (r != 0) {
    ::close(pipefd[0]);
    base::Trace(base::TraceLevel::Warning, "file dialog: %s could not be started: %s", program.c_str(), std::strerror(r));
    return nullptr;
  }
  return std::make_unique<ChildChooser>(pid, pipefd[0], std::move(onDone));
}

// ---- the portal ----------------------------------------------------------------------------

int AppendFilter(sd_bus_message* m, const FileDialogRequest& request) {
  // "filters" a(sa(us)): one filter of one glob pattern (kind 0).
  int r = sd_bus_message_open_container(m, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append(m, "s", "filters");
  if (r >= 0) r = sd_bus_message_open_container(m, 'v', "a(sa(us))");
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sa(us))");
  if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa(us)");
  if (r >= 0) r = sd_bus_message_append(m, "s", request.filterName.c_str());
  // An array with one (kind, pattern) pair.
  if (r >= 0) r = sd_bus_message_append(m, "a(us)", 1, 0u, request.pattern.c_str());
  // The four closes match the r, a, v and e containers, innermost first; the first failure stops
  // the rest and its code is returned.
  for (int i = 0; i < 4 && r >= 0; ++i) r = sd_bus_message_close_container(m);
  return r;
}

int AppendBytes(sd_bus_message* m, const char* key, const std::string& text) {
  // current_folder is a NUL-terminated byte array.
  int r = sd_bus_message_open_container(m, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append(m, "s", key);
  if (r >= 0) r = sd_bus_message_open_container(m, 'v', "ay");
  // size() + 1 carries the NUL from c_str() into the array.
  if (r >= 0) r = sd_bus_message_append_array(m, 'y', text.c_str(), text.size() + 1);
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

// Owns the bus connection it is given and an eventfd that wakes Run's poll. Begin has to succeed
// before the thread exists; a failed Begin leaves a chooser whose destructor only frees its
// resources.
class PortalChooser : public DesktopFileDialog {
 public:
  PortalChooser(sd_bus* bus, std::function<void()> onDone) : bus_(bus), onDone_(std::move(onDone)) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  // Cancel joins the thread first, because Run uses wake_, the match and the bus that are freed
  // after it.
  ~PortalChooser() override {
    Cancel();
    if (wake_ >= 0) ::close(wake_);
    sd_bus_slot_unref(match_);
    sd_bus_flush_close_unref(bus_);
  }

  // Listens for the answer, asks the portal and starts waiting. False: no portal here.
  bool Begin(const FileDialogRequest& request) {
    const char* unique = nullptr;
    // A unique name such as ":1.42" becomes "1_42" in the request path, followed by a token of up
    // to nine random digits.
    if (wake_ < 0 || sd_bus_get_unique_name(bus_, &unique) < 0 || !unique) return false;
    std::string sender = unique[0] == ':' ? unique + 1 : unique;
    for (char& c : sender)
      if (c == '.') c = '_';
    std::random_device rd;
    const std::string token = "tavrick" + std::to_string(rd() % 1000000000u);
    handle_ = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    // Subscribed before the call, so that a fast answer is never missed.
    if (!Listen(handle_)) return false;

    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &call, "org.freedesktop.portal.Desktop",
                                           "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
                                           request.save ? "SaveFile" : "OpenFile");
    char parent[40] = "";
    // The portal's parent form for an X11 window, in hex; with no window the parent stays "".
    if (request.parentX11) std::snprintf(parent, sizeof parent, "x11:%lx", request.parentX11);
    if (r >= 0) r = sd_bus_message_append(call, "ss", parent, request.title.c_str());
    if (r >= 0) r = sd_bus_message_open_container(call, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "handle_token", "s", token.c_str());
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "modal", "b", 1);
    if (r >= 0) r = AppendFilter(call, request);
    if (r >= 0 && request.save && !request.suggestedName.empty())
      r = sd_bus_message_append(call, "{sv}", "current_name", "s", request.suggestedName.c_str());
    if (r >= 0 && !request.folder.empty()) r = AppendBytes(call, "current_folder", request.folder);
    if (r >= 0) r = sd_bus_message_close_container(call);
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // Waits up to 25 s for the portal, given in microseconds (25,000,000).
    if (r >= 0) r = sd_bus_call(bus_, call, 25ull * 1000000ull, &error, &reply);
    sd_bus_message_unref(call);
    if (r < 0) {
      base::Trace(base::TraceLevel::Info, "file dialog: no portal: %s",
                  error.message ? error.message : std::strerror(-r));
      sd_bus_error_free(&error);
      return false;
    }
    const char* path = nullptr;
    // Listen drops the match on the guessed path before it subscribes to the one returned.
    if (sd_bus_message_read(reply, "o", &path) >= 0 && path && handle_ != path) {
      // An older portal picks its own request path: the answer comes there.
      handle_ = path;
      Listen(handle_);
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    // The thread starts only after the request was accepted, so Cancel on a failed Begin returns
    // at once.
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  bool Done() const override { return done_; }
  FileDialogResult Result() const override {
    std::lock_guard lock(mu_);
    return result_;
  }
  // The eventfd write wakes Run's poll at once instead of after its one-second timeout.
  void Cancel() override {
    if (!thread_.joinable()) return;
    cancel_ = true;
    const uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) base::Trace(base::TraceLevel::Warning, "file dialog: wake failed");
    thread_.join();
  }

 private:
  // The match passes this chooser to OnResponse, which sd_bus_process calls on Run's thread.
  bool Listen(const std::string& path) {
    sd_bus_slot_unref(match_);
    match_ = nullptr;
    return sd_bus_match_signal(bus_, &match_, "org.freedesktop.portal.Desktop", path.c_str(),
                               "org.freedesktop.portal.Request", "Response", &PortalChooser::OnResponse, this) >= 0;
  }

  // Only the first URI of "uris" is kept and other keys are skipped. A signal whose code cannot be
  // read is ignored and the wait goes on; returning 0 lets the bus keep dispatching.
  static int OnResponse(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* me = static_cast<PortalChooser*>(self);
    uint32_t response = 2;
    if (sd_bus_message_read(m, "u", &response) < 0) return 0;
    std::string uri;
    if (response == 0 && sd_bus_message_enter_container(m, 'a', "{sv}") > 0) {
      while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0) break;
        if (key && std::strcmp(key, "uris") == 0 && sd_bus_message_enter_container(m, 'v', "as") > 0) {
          if (sd_bus_message_enter_container(m, 'a', "s") > 0) {
            const char* first = nullptr;
            if (sd_bus_message_read(m, "s", &first) > 0 && first) uri = first;
            sd_bus_message_skip(m, nullptr);
            sd_bus_message_exit_container(m);
          }
          sd_bus_message_exit_container(m);
        } else {
          sd_bus_message_skip(m, "v");
        }
        sd_bus_message_exit_container(m);
      }
    }
    {
      std::lock_guard lock(me->mu_);
      // 0 with a local file is a choice; 1 (cancelled) and 2 (ended otherwise) are none.
      if (response == 0) me->result_ = Chosen(FilePathFromUri(uri));
    }
    me->answered_ = true;
    return 0;
  }

  void Run() {
    // sd_bus_process returning more than 0 did work and may have more, so it runs again without
    // polling. At 0 the poll waits on the bus and the eventfd, at most 1000 ms, so the flags are
    // rechecked each second. A negative result means the bus failed, and the chooser ends with no
    // choice.
    while (!answered_ && !cancel_) {
      const int r = sd_bus_process(bus_, nullptr);
      if (r < 0) break;
      if (r > 0) continue;
      struct pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                              {wake_, POLLIN, 0}};
      ::poll(fds, 2, 1000);
    }
    if (cancel_ && !answered_) {
      // A quit: the desktop takes its dialog away.
      sd_bus_call_method(bus_, "org.freedesktop.portal.Desktop", handle_.c_str(), "org.freedesktop.portal.Request",
                         "Close", nullptr, nullptr, "");
    }
    done_ = true;
    // onDone runs on the chooser's own thread, not on the caller's.
    if (onDone_) onDone_();
  }

  sd_bus* bus_;
  sd_bus_slot* match_ = nullptr;
  std::string handle_;
  std::function<void()> onDone_;
  int wake_ = -1;
  mutable std::mutex mu_;
  FileDialogResult result_;
  std::atomic<bool> answered_{false}, cancel_{false}, done_{false};
  std::thread thread_;
};

std::unique_ptr<DesktopFileDialog> StartPortal(const FileDialogRequest& request, std::function<void()> onDone) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  // The chooser now owns the bus; if Begin fails, its destructor closes the bus as the chooser is
  // dropped.
  auto chooser = std::make_unique<PortalChooser>(bus, std::move(onDone));
  if (!chooser->Begin(request)) return nullptr;
  return chooser;
}

}  // namespace

// The names are also the values TAVRICK_FILE_DIALOG accepts.
const char* FileDialogWayName(FileDialogWay way) {
  switch (way) {
    case FileDialogWay::Portal: return "portal";
    case FileDialogWay::KDialog: return "kdialog";
    case FileDialogWay::Zenity: return "zenity";
    case FileDialogWay::Lumet: return "lumet";
  }
  return "";
}

std::vector<FileDialogWay> FileDialogOrder() {
  const char* forced = std::getenv("TAVRICK_FILE_DIALOG");
  // A known forced name is the only way tried; an unknown one is traced and the usual order
  // applies.
  if (forced && *forced) {
    for (FileDialogWay w : {FileDialogWay::Portal, FileDialogWay::KDialog, FileDialogWay::Zenity, FileDialogWay::Lumet})
      if (std::strcmp(forced, FileDialogWayName(w)) == 0) return {w};
    base::Trace(base::TraceLevel::Warning, "TAVRICK_FILE_DIALOG=%s is none of portal, kdialog, zenity, lumet", forced);
  }
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  // A substring test, so a colon-separated list such as "KDE:other" still counts and puts kdialog
  // before zenity.
  const bool kde = desktop && std::strstr(desktop, "KDE") != nullptr;
  if (kde) return {FileDialogWay::Portal, FileDialogWay::KDialog, FileDialogWay::Zenity, FileDialogWay::Lumet};
  return {FileDialogWay::Portal, FileDialogWay::Zenity, FileDialogWay::KDialog, FileDialogWay::Lumet};
}

std::string FilePathFromUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return {};
  std::string_view rest = uri.substr(kScheme.size());
  // An authority other than empty or localhost is another machine's file.
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return {};
  rest = rest.substr(slash);
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      out += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return {};
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int hi = hex(rest[i + 1]), lo = hex(rest[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return {};
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::vector<std::string> ChooserArguments(FileDialogWay way, const FileDialogRequest& request) {
  std::vector<std::string> a;
  // A save starts at the suggested name inside the folder; an open starts at the folder.
  const std::string start = request.save ? Joined(request.folder, request.suggestedName) : request.folder;
  if (way == FileDialogWay::Zenity) {
    a.push_back("--file-selection");
    a.push_back("--title=" + request.title);
    if (request.save) {
      a.push_back("--save");
      a.push_back("--confirm-overwrite");
    }
    a.push_back("--file-filter=" + request.filterName + " | " + request.pattern);
    // For an open, Joined(start, "") ends the value in a slash so it reads as a folder.
    if (!start.empty()) a.push_back("--filename=" + (request.save ? start : Joined(start, "")));
  } else if (way == FileDialogWay::KDialog) {
    a.push_back("--title");
    a.push_back(request.title);
    a.push_back(request.save ? "--getsavefilename" : "--getopenfilename");
    // With no start, kdialog gets ".", the current directory.
    a.push_back(start.empty() ? "." : start);
    a.push_back(request.filterName + " (" + request.pattern + ")");
  }
  // The list holds no program name (StartChild puts it first), and any other way gets an empty
  // list.
  return a;
}

std::string FindOnPath(const std::string& program) {
  // Names containing a slash are refused, so only PATH is searched.
  if (program.empty() || program.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // Empty PATH entries, as in "/usr/local/bin::/usr/bin", are skipped rather than standing for
    // the current directory; the first executable match wins.
    if (dir.empty()) continue;
    const std::string candidate = Joined(dir, program);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string FileTitleOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<DesktopFileDialog> DesktopFileDialog::Start(FileDialogWay way, const FileDialogRequest& request,
                                                            std::function<void()> onDone) {
  switch (way) {
    case FileDialogWay::Portal: return StartPortal(request, std::move(onDone));
    case FileDialogWay::KDialog:
    case FileDialogWay::Zenity: return StartChild(way, request, std::move(onDone));
    // Lumet starts no dialog from this function.
    case FileDialogWay::Lumet: return nullptr;
  }
  return nullptr;
}

}  // namespace tavrick
