#include "tests/support/update/UpdateServer.h"

#include <httplib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tavrick::test {
namespace {

// Keeps one slash out of each run of slashes, e.g. "//fw///mouse/x" becomes "/fw/mouse/x", so
// fault keys and request paths match however the client joins its URL.
std::string CollapseSlashes(const std::string& path) {
  std::string out;
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  return out;
}

// Reads the whole file as bytes. It returns false only when the file cannot be opened, and an
// empty file gives true with empty bytes.
bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return true;
}

const char kErrorPage[] =
    "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1>"
    "<p>The requested address was not found on this server.</p></body></html>\n";

}  // namespace

bool MakeSelfSignedCertificate(const std::string& folder) {
  std::string cert = folder + "cert.pem";
  std::string key = folder + "key.pem";
  std::vector<std::string> args = {
      "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
      "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
      "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

LocalUpdateServer::LocalUpdateServer() = default;
LocalUpdateServer::~LocalUpdateServer() { Stop(); }

bool LocalUpdateServer::Start(const std::string& root, bool https,
                              const std::string& cert_folder, int port) {
  // Stops any earlier run first, so that Start can be called again on the same object. stopping_
  // is reset so that Timeout and Trickle handlers of the new run do not end at once.
  Stop();
  root_ = root;
  https_ = https;
  stopping_ = false;
  if (https) {
    if (cert_folder.empty() || !MakeSelfSignedCertificate(cert_folder)) return false;
    ca_file_ = cert_folder + "cert.pem";
    auto ssl = std::make_unique<httplib::SSLServer>(ca_file_.c_str(),
                                                    (cert_folder + "key.pem").c_str());
    if (!ssl->is_valid()) return false;
    server_ = std::move(ssl);
  } else {
    ca_file_.clear();
    server_ = std::make_unique<httplib::Server>();
  }
  // Each connection serves a single request and is then closed by the server.
  server_->set_keep_alive_max_count(1);
  server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    Handle(req.path, req.get_header_value("User-Agent"), req.get_header_value("Accept"), &res);
  });
  // bind_to_any_port returns the port it picked, while bind_to_port returns only success, so a
  // failure on a fixed port is turned into -1 for the check below.
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) {
    server_.reset();
    return false;
  }
  // The loop waits at most 500 × 2 ms = 1 s. Start returns true even if the loop has not reported
  // running by then.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The socket is bound already, so early requests wait in its backlog; still, wait for the
  // loop so that Stop() never races its start.
  for (int i = 0; i < 500 && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return true;
}

// Can be called more than once: after the first call server_ is null and the thread is no longer
// joinable. stopping_ is set under the lock so that Timeout sleeps and Trickle providers running
// on server threads see it and finish, which lets join return.
void LocalUpdateServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

std::string LocalUpdateServer::BaseUrl() const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

// The path is stored collapsed, the same way Handle collapses the request path. A later call for
// the same path replaces the earlier fault.
void LocalUpdateServer::SetFault(const std::string& path, ServerFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[CollapseSlashes(path)] = fault;
}

void LocalUpdateServer::SetRedirect(const std::string& path, const std::string& location) {
  std::lock_guard<std::mutex> lock(mutex_);
  redirects_[CollapseSlashes(path)] = location;
}

void LocalUpdateServer::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
  redirects_.clear();
}

// Returns a copy taken under the lock, so the caller can read it while the server keeps appending.
std::vector<RequestRecord> LocalUpdateServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// The header names only httplib::Server, so the response arrives as void* and is cast back here.
// The log keeps the raw path, while lookups use the collapsed one. The lock is released before any
// sleeping or file reading, so SetFault and Requests do not wait on a slow answer.
void LocalUpdateServer::Handle(const std::string& raw_path, const std::string& agent,
                               const std::string& accept, void* response) {
  auto& res = *static_cast<httplib::Response*>(response);
  std::string path = CollapseSlashes(raw_path);
  ServerFault fault = ServerFault::None;
  std::string location;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({raw_path, agent, accept});
    auto it = faults_.find(path);
    if (it != faults_.end()) fault = it->second;
    auto r = redirects_.find(path);
    if (r != redirects_.end()) location = r->second;
  }
  // A redirect wins over any fault set for the same path.
  if (!location.empty()) {
    res.set_redirect(location, 302);
    return;
  }
  // Timeout only delays the answer. Afterwards no fault branch matches it, so it falls through and
  // serves the file normally, e.g. after the default 3000 ms.
  if (fault == ServerFault::Timeout) {
    // Sleep in small steps so that Stop() does not wait for the whole delay.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms_);
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (fault == ServerFault::ErrorPage) {
    res.status = 404;
    res.set_content(kErrorPage, "text/html");
    return;
  }
  if (fault == ServerFault::ServerError) {
    res.status = 500;
    res.set_content(kErrorPage, "text/html");
    return;
  }
  if (fault == ServerFault::HtmlPage) {
    res.status = 200;
    res.set_content(kErrorPage, "text/html");
    return;
  }
  // The filler provider ignores the offset because every byte is 'x'. It writes at most 64 KiB per
  // call until httplib has sent the announced total.
  if (fault == ServerFault::HugeBody) {
    uint64_t total = huge_bytes_;
    res.status = 200;
    res.set_content_provider(total, "application/octet-stream",
                             [](size_t, size_t length, httplib::DataSink& sink) {
                               static const std::string filler(65536, 'x');
                               return sink.write(filler.data(),
                                                 std::min(length, filler.size()));
                             });
    return;
  }
  std::string body;
  // Requests containing "/../" are refused. root_ ends with "/", so dropping the path's leading
  // slash joins them cleanly, e.g. "/tmp/r/" and "/fw/x" give "/tmp/r/fw/x".
  if (path.find("/../") != std::string::npos || !ReadFile(root_ + path.substr(1), body)) {
    res.status = 404;
    res.set_content(kErrorPage, "text/html");
    return;
  }
  res.status = 200;
  // The body is held by a shared_ptr because the content providers are called later, after Handle
  // has returned.
  auto shared = std::make_shared<std::string>(std::move(body));
  switch (fault) {
    case ServerFault::EarlyClose:
      // Announces the full size but writes only up to the middle, e.g. 500 of 1000 bytes.
      // Returning false then ends the connection short.
      res.set_content_provider(shared->size(), "application/octet-stream",
                               [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                 size_t half = shared->size() / 2;
                                 if (offset < half) sink.write(shared->data() + offset, half - offset);
                                 return false;
                               });
      break;
    case ServerFault::WrongLength:
      // Announces 1000 bytes more than the file, writes what remains of the real body, and returns
      // false, so the client sees the connection end before the announced length.
      res.set_content_provider(shared->size() + 1000, "application/octet-stream",
                               [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset < shared->size())
                                   sink.write(shared->data() + offset, shared->size() - offset);
                                 return false;
                               });
      break;
    case ServerFault::NoLength:
      // Sends the file in pieces of at most 7000 bytes, e.g. a 20000-byte file goes as 7000, 7000
      // and 6000. The next call after the last piece calls done() to end the chunked body.
      res.set_chunked_content_provider("application/octet-stream",
                                       [shared](size_t offset, httplib::DataSink& sink) {
                                         if (offset < shared->size()) {
                                           size_t n = std::min<size_t>(7000, shared->size() - offset);
                                           sink.write(shared->data() + offset, n);
                                         } else {
                                           sink.done();
                                         }
                                         return true;
                                       });
      break;
    case ServerFault::Trickle:
      // Each call sleeps 200 ms and then writes one byte. It returns false once Stop has begun or
      // the offset has reached the end, which ends the response.
      res.set_content_provider(shared->size(), "application/octet-stream",
                               [this, shared](size_t offset, size_t, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                 {
                                   std::lock_guard<std::mutex> lock(mutex_);
                                   if (stopping_) return false;
                                 }
                                 return offset < shared->size() &&
                                        sink.write(shared->data() + offset, 1);
                               });
      break;
    default:
      res.set_content(*shared, "application/octet-stream");
      break;
  }
}

}  // namespace tavrick::test
