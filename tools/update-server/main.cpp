// Serves a folder as the update server on 127.0.0.1 (port 8731 unless told otherwise, where
// the shipped config.xml and description files point), over HTTP or HTTPS, optionally
// misbehaving for chosen paths. Layout the shipped addresses ask for, below the folder:
//   software/version, software/Mouse-Setup-<v>.zip
//   firmware/<model>/mouse/version, firmware/<model>/mouse/firmware-<v>.zip
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/support/update/ScratchFolder.h"
#include "tests/support/update/UpdateServer.h"
#include "tests/support/update/ZipBuilder.h"

using tavrick::test::LocalUpdateServer;
using tavrick::test::ServerFault;

namespace {

// Written only by the SIGINT and SIGTERM handlers. The main loop reads it after each pause.
volatile sig_atomic_t g_stop = 0;

void Usage() {
  // Printed for every bad argument and for --help; only --help exits 0.
  std::fprintf(stderr,
               "usage: tavrick-update-server --root DIR [--port N] [--https]\n"
               "       [--fault PATH=KIND]... [--redirect PATH=ADDRESS]... [--delay MS]\n"
               "       [--hostile PATH] [--sample]\n"
               "Serves DIR on 127.0.0.1, port %d unless --port says otherwise, where the\n"
               "shipped addresses point (--port 0 picks a free one); they ask for these\n"
               "files below DIR:\n"
               "  software/version                      the newest program version\n"
               "  software/Mouse-Setup-<v>.zip          its package\n"
               "  firmware/<model>/mouse/version        the newest firmware, e.g. 106\n"
               "  firmware/<model>/mouse/firmware-<v>.zip\n"
               "KIND: timeout, early-close, wrong-length, error-page, server-error, html-page,\n"
               "      huge, no-length, trickle (one byte every 200 ms)\n"
               "--redirect PATH=ADDRESS answers PATH with 302 to ADDRESS\n"
               "--hostile PATH writes a package with hostile entry names to DIR/PATH\n"
               "--sample writes that layout into DIR first: program version 0.1.1 with a\n"
               "         package whose installer only prints a line, and firmware 106 of\n"
               "         vela and kestrel, a 4 KiB image each\n",
               tavrick::test::kDefaultUpdateServerPort);
}

bool ParseFault(const std::string& kind, ServerFault& fault) {
  // An unknown kind returns false and leaves fault unchanged.
  static const std::map<std::string, ServerFault> kinds = {
      {"timeout", ServerFault::Timeout},       {"early-close", ServerFault::EarlyClose},
      {"wrong-length", ServerFault::WrongLength}, {"error-page", ServerFault::ErrorPage},
      {"html-page", ServerFault::HtmlPage},    {"huge", ServerFault::HugeBody},
      {"no-length", ServerFault::NoLength},    {"server-error", ServerFault::ServerError},
      {"trickle", ServerFault::Trickle}};
  auto it = kinds.find(kind);
  if (it == kinds.end()) return false;
  fault = it->second;
  return true;
}

std::string HostilePackage() {
  // Builds a ZIP whose entry names climb out of, or start outside, the extraction folder. Each
  // entry holds its own name as content.
  tavrick::test::ZipBuilder zip;
  for (const char* name : {"..\\..\\evil.exe", "C:\\Windows\\x.dll", "/etc/x", "a/../b.txt",
                           "a\\..\\..\\evil", "../up.txt", "..\\up2.txt"})
    zip.AddFile(name, name);
  // Next comes an entry named link, stored with method 0, whose data is /etc and whose made-by and
  // external attributes come from UnixExternal. After it, a file named "link/passwd" is added.
  tavrick::test::ZipEntrySpec link;
  link.name = "link";
  link.data = "/etc";
  link.method = 0;
  link.made_by = 0x031E;
  link.external = tavrick::test::ZipBuilder::UnixExternal(0120777);
  zip.Add(link);
  zip.AddFile("link/passwd", "x");
  return zip.Build();
}

bool MakeFolders(const std::string& root, std::initializer_list<const char*> folders) {
  // Folders are made in list order, so each parent must be listed before its children. An existing
  // folder is not an error.
  for (const char* f : folders)
    if (::mkdir((root + f).c_str(), 0755) != 0 && errno != EEXIST) return false;
  return true;
}

// A tree to try the update paths with the shipped addresses.
bool WriteSample(const std::string& root) {
  using tavrick::test::WriteWholeFile;
  if (!MakeFolders(root, {"software", "firmware", "firmware/vela", "firmware/vela/mouse",
                          "firmware/kestrel", "firmware/kestrel/mouse"}))
    return false;
  tavrick::test::ZipBuilder setup;
  setup.AddFile("Mouse-Setup-0.1.1.exe",
                "#!/bin/sh\necho 'the sample installer of tavrick-update-server ran'\n");
  std::string image(4096, '\0');
  // Fills the image with a pattern that is not constant, kept as the low byte of each value. For i
  // = 300 the value is 2100 + 1 = 2101, stored as 53.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + i / 256);
  tavrick::test::ZipBuilder firmware;
  firmware.AddFile("firmware-106.bin", image);
  // The && chain stops writing at the first failure. Each model gets its own Build of the same
  // firmware package.
  bool ok = WriteWholeFile(root + "software/version", "0.1.1") &&
            WriteWholeFile(root + "software/Mouse-Setup-0.1.1.zip", setup.Build());
  for (const char* model : {"vela", "kestrel"}) {
    std::string folder = root + "firmware/" + model + "/mouse/";
    ok = ok && WriteWholeFile(folder + "version", "106") &&
         WriteWholeFile(folder + "firmware-106.zip", firmware.Build());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  int port = tavrick::test::kDefaultUpdateServerPort;
  bool https = false;
  int delay = 3000;
  std::map<std::string, ServerFault> faults;
  std::map<std::string, std::string> redirects;
  std::string hostile;
  bool sample = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Gives "" when the value is missing. atoi of "" is 0, so "--port" with no value picks a free
    // port.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--root") root = next();
    else if (a == "--port") port = std::atoi(next().c_str());
    else if (a == "--https") https = true;
    else if (a == "--delay") delay = std::atoi(next().c_str());
    else if (a == "--hostile") hostile = next();
    else if (a == "--sample") sample = true;
    else if (a == "--fault") {
      // The fault kind is required and must be known. The path before '=' may be empty.
      std::string spec = next();
      size_t eq = spec.find('=');
      ServerFault f;
      if (eq == std::string::npos || !ParseFault(spec.substr(eq + 1), f)) {
        Usage();
        return 2;
      }
      faults[spec.substr(0, eq)] = f;
    } else if (a == "--redirect") {
      std::string spec = next();
      size_t eq = spec.find('=');
      // A redirect needs both '=' and a non-empty address.
      if (eq == std::string::npos || eq + 1 == spec.size()) {
        Usage();
        return 2;
      }
      redirects[spec.substr(0, eq)] = spec.substr(eq + 1);
    } else {
      Usage();
      return a == "--help" ? 0 : 2;
    }
  }
  if (root.empty()) {
    Usage();
    return 2;
  }
  // The trailing slash lets every path be built as root + "software/...".
  if (root.back() != '/') root += '/';
  // The sample is written before the hostile package, so a hostile path can overwrite a sample
  // file.
  if (sample && !WriteSample(root)) {
    std::fprintf(stderr, "cannot write the sample into %s\n", root.c_str());
    return 1;
  }
  if (!hostile.empty() && !tavrick::test::WriteWholeFile(root + hostile, HostilePackage())) {
    std::fprintf(stderr, "cannot write %s%s\n", root.c_str(), hostile.c_str());
    return 1;
  }
  // The certificate folder lives until main returns, which is after server.Stop.
  tavrick::test::ScratchFolder certs("tavrick-update-server");
  LocalUpdateServer server;
  // The delay is set before Start. Faults and redirects are set just after Start.
  server.set_delay_ms(delay);
  if (!server.Start(root, https, certs.path(), port)) {
    std::fprintf(stderr, "the server could not start\n");
    return 1;
  }
  for (auto& [path, fault] : faults) server.SetFault(path, fault);
  for (auto& [path, location] : redirects) server.SetRedirect(path, location);
  std::printf("serving %s at %s\n", root.c_str(), server.BaseUrl().c_str());
  if (https) std::printf("certificate to trust: %s\n", server.CaFile().c_str());
  std::fflush(stdout);
  // Lambdas without captures convert to plain function pointers for signal. Each handler only sets
  // g_stop, and the loop below rechecks it every time pause returns.
  signal(SIGINT, [](int) { g_stop = 1; });
  signal(SIGTERM, [](int) { g_stop = 1; });
  while (!g_stop) pause();
  server.Stop();
  return 0;
}
