/*
 * Tests the update layer built on HttpTransfer: version text rules and comparison, the software
 * and firmware checks that fill UpdateState and report through RecordingHooks, address joining,
 * and InstallSoftwareUpdate. The checks read answers from a LocalUpdateServer whose files Answer
 * writes. The install tests download a zip built with ZipBuilder, and only a package that arrived
 * over verified https is extracted and its installer started, either for real or through a
 * launcher passed in to count starts. The last tests read the shipped XML settings and check that
 * their addresses reach a server laid out like the update server's.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/update/RecordingHooks.h"
#include "tests/support/update/ScratchFolder.h"
#include "tests/support/update/UpdateServer.h"
#include "tests/support/update/ZipBuilder.h"
#include "update/FirmwareFlash.h"
#include "store/XmlDocument.h"
#include "update/UpdateService.h"
#include "update/Versions.h"

namespace tavrick {
namespace {

using test::RecordingHooks;
using Calls = std::vector<std::string>;

// CompareVersions gives 1 when the second is newer, -1 when the first is, 0 when they are equal,
// and 2 when the parts match but their counts differ. Parts compare as numbers, so 1.0.10 is newer
// than 1.0.3 and 01 equals 1.
TEST(VersionsTest, CompareVersions) {
  struct Case {
    const char *first, *second;
    int result;
  } cases[] = {
      {"1.0.3", "1.0.10", 1},  {"1.0.10", "1.0.3", -1}, {"1.2.0", "1.1.9", -1},
      {"1.0", "1.0.0", 2},     {"1.0.0", "1.0", 2},     {"2.0", "2.0", 0},
      {"105", "106", 1},       {"106", "105", -1},      {"", "", 0},
      {"01.2", "1.2", 0},      {"1.x", "1.0", 0},  // no leading digit reads as 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareVersions(c.first, c.second), c.result) << c.first << " vs " << c.second;
}

TEST(VersionsTest, OnlyDigitsAndDotsAreVersions) {
  struct Case {
    const char* text;
    bool software, firmware;
  } cases[] = {
      {"1.0.10", true, true},      {"1234567890", true, false}, {"123456789", true, true},
      {"12345678901", false, false}, {"10A", false, true},       {"1.0b", false, true},
      {"../../x", false, false},   {"1/2", false, false},       {"1..2", false, false},
      {".1", false, false},        {"1.", false, false},        {"", false, false},
      {"1 0", false, false},       {"<html>", false, false},    {"-1", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSoftwareVersionText(c.text), c.software) << c.text;
    EXPECT_EQ(IsFirmwareVersionText(c.text), c.firmware) << c.text;
  }
  // Spaces, tabs and line ends are stripped from both ends, leaving an empty string when nothing
  // else was there.
  EXPECT_EQ(TrimVersionAnswer(" \t1.0.3\r\n"), "1.0.3");
  EXPECT_EQ(TrimVersionAnswer("\r\n"), "");
}

// A dot goes before the last two characters, with zeros padded to three: 5 becomes 0.05 and 1006
// becomes 10.06. Text that already holds a dot, and empty text, pass through unchanged.
TEST(VersionsTest, FirmwareReleasesKeepEveryDigit) {
  const struct {
    const char *digits, *shown;
  } cases[] = {
      {"106", "1.06"}, {"5", "0.05"},   {"1006", "10.06"}, {"0", "0.00"}, {"10", "0.10"},
      {"a0c", "a.0c"}, {"1.06", "1.06"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DottedFirmwareVersion(c.digits), c.shown) << c.digits;
}

class UpdateChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start(root_.path())); }
  // Creates each folder on the way to the file before writing it, searching from the root's own
  // length so that only folders inside the root are made; mkdir's result is ignored because a
  // folder may already exist.
  void Answer(const std::string& path, const std::string& body) {
    std::string full = root_.path() + path;
    for (size_t i = root_.path().size(); (i = full.find('/', i)) != std::string::npos; ++i)
      ::mkdir(full.substr(0, i).c_str(), 0755);
    ASSERT_TRUE(test::WriteWholeFile(full, body));
  }
  test::ScratchFolder root_{"tavrick-upd"};
  test::LocalUpdateServer server_;
  // One transfer and one hook recorder per test; cases that compare hook calls make their own
  // recorder.
  HttpTransfer http_;
  RecordingHooks hooks_;
  UpdateState state_;
};

TEST_F(UpdateChecksTest, SoftwareCheck) {
  // The case 1.0 against 1.0.0 compares as 2 and still counts as an offer.
  struct Case {
    const char* local;
    const char* answer;
    int state;
    Calls calls;
  } cases[] = {
      {"1.0.3", "1.0.10", 1, {"button 276 on", "label 275 T582: v1.0.10", "offer 1"}},
      {"1.0", "1.0.0\n", 1, {"button 276 on", "label 275 T582: v1.0.0", "offer 1"}},
      {"1.2.0", "1.1.9", 2, {"label 275 T580", "button 276 off"}},
      {"1.2.0", "1.2.0", 2, {"label 275 T580", "button 276 off"}},
      {"1.0", "1234567890", 1, {"button 276 on", "label 275 T582: v1234567890", "offer 1"}},
      // No offer: too long, not a version (even though "../../x" would compare as newer),
      // or an error page.
      {"1.0", "12345678901", 0, {}},
      {"1.0", "../../x", 0, {}},
      {"1.0", "<html>oops</html>", 0, {}},
      {"1.0", "", 0, {}},
  };
  // software_state becomes 1 with an offer, 2 when the answer is not newer, and 0 with no hook
  // calls when the answer is not a software version. The stale offer is replaced by the trimmed
  // answer, or cleared in the state 0 cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Answer("soft/version", c.answer);
    RecordingHooks hooks;
    UpdateState state;
    state.local_software_version = c.local;
    state.offered_software_version = "stale";
    CheckSoftwareVersion(http_, server_.BaseUrl() + "soft/", state, hooks);
    EXPECT_EQ(state.software_state, c.state);
    EXPECT_EQ(hooks.calls, c.calls);
    EXPECT_EQ(state.offered_software_version, c.state ? TrimVersionAnswer(c.answer) : "");
  }
  // An unreachable server changes nothing.
  server_.Stop();
  UpdateState state;
  state.software_state = 2;
  // Port 1 on the loopback, with the server already stopped, makes the fetch fail, and the
  // fixture's hooks_ stays empty.
  CheckSoftwareVersion(http_, "http://127.0.0.1:1/soft/", state, hooks_);
  EXPECT_EQ(state.software_state, 2);
  EXPECT_TRUE(hooks_.calls.empty());
}

TEST_F(UpdateChecksTest, FirmwareCheck) {
  struct Case {
    const char* mouse;
    const char* answer;
    int state;
    Calls calls;
  } cases[] = {
      {"105", "106", 1, {"label 246 T582: V1.06", "button 248 on", "offer 2"}},
      {"106", "106", 2, {"label 246 T580", "button 248 off"}},
      {"107", "106", 2, {"label 246 T580", "button 248 off"}},
      {"105", "123456789", 1, {"label 246 T582: V1234567.89", "button 248 on", "offer 2"}},
      {"999", "1006", 1, {"label 246 T582: V10.06", "button 248 on", "offer 2"}},
      {"4", "5", 1, {"label 246 T582: V0.05", "button 248 on", "offer 2"}},
      {"105", "1234567890", 0, {}},
      {"105", "../1", 0, {}},
      {"", "106", 0, {}},  // the mouse's version is not known yet
  };
  // Firmware answers are shown through DottedFirmwareVersion after a V and compare as numbers, so
  // 999 against 1006 is an offer. A ten-character answer, a non-version, or an unknown mouse
  // version gives state 0 and no calls.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Answer("fw/mouse/version", c.answer);
    RecordingHooks hooks;
    UpdateState state;
    state.mouse_firmware_version = c.mouse;
    CheckFirmwareVersion(http_, server_.BaseUrl() + "fw", state, hooks);
    EXPECT_EQ(state.firmware_state, c.state);
    EXPECT_EQ(hooks.calls, c.calls);
  }
  // The base fw has no trailing slash, yet the request still arrives at /fw/mouse/version.
  auto requests = server_.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, "/fw/mouse/version");
}

// A package with a little shell installer that leaves a mark when it runs.
std::string InstallerPackage(const std::string& version, const std::string& mark) {
  test::ZipBuilder zip;
  test::ZipEntrySpec exe;
  // The entry is named by SoftwareInstallerName so the install step finds it; the script writes
  // started into the mark file.
  exe.name = SoftwareInstallerName(version);
  exe.data = "#!/bin/sh\necho started > '" + mark + "'\n";
  zip.Add(exe).AddFile("readme.txt", "installer");
  return zip.Build();
}

// Polls 250 times at 20 ms, about 5 s in all, because a started installer may write its mark only
// after InstallSoftwareUpdate has returned.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 250; ++i) {
    if (test::PathExists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(InstallSoftwareTest, StartsTheInstallerOnlyFromVerifiedHttps) {
  test::ScratchFolder root("tavrick-inst-root");
  test::ScratchFolder certs("tavrick-inst-cert");
  test::ScratchFolder data("tavrick-inst-data");
  std::string mark = data / "installer-ran";
  ASSERT_EQ(::mkdir((root / "soft").c_str(), 0755), 0);
  ASSERT_TRUE(
      test::WriteWholeFile(root / "soft/Mouse-Setup-2.0.1.zip", InstallerPackage("2.0.1", mark)));
  UpdateState state;
  // InstallSoftwareUpdate builds the package name from this offered version.
  state.offered_software_version = "2.0.1";

  // Plain HTTP: the package is kept where it lies and nothing is started.
  {
    test::LocalUpdateServer plain;
    ASSERT_TRUE(plain.Start(root.path()));
    HttpTransfer http;
    RecordingHooks hooks;
    EXPECT_FALSE(InstallSoftwareUpdate(http, plain.BaseUrl() + "soft", data.path(), state, hooks));
    // The package lands in temp/ under the data folder, and the only hook call reports it as kept,
    // with its path.
    std::string package = data.path() + "temp/Mouse-Setup-2.0.1.zip";
    EXPECT_EQ(hooks.calls, (Calls{"kept " + package}));
    EXPECT_TRUE(test::PathExists(package));
    EXPECT_FALSE(test::PathExists(data.path() + "temp/Mouse-Setup-2.0.1.exe"));
    EXPECT_EQ(hooks.ended, 0);
    // Download progress reaches the hooks in the same steps a sink receives.
    EXPECT_EQ(hooks.percents, (std::vector<int>{2, 8, 10, 100}));
    EXPECT_EQ(plain.Requests().back().path, "/soft/Mouse-Setup-2.0.1.zip");
  }

  // Verified HTTPS: extracted, the package deleted, the installer started for real.
  test::LocalUpdateServer secure;
  ASSERT_TRUE(secure.Start(root.path(), true, certs.path()));
  HttpOptions options;
  options.ca_file = secure.CaFile();
  HttpTransfer http(options);
  RecordingHooks hooks;
  // No launcher is passed, so the installer really runs and writes the mark.
  EXPECT_TRUE(InstallSoftwareUpdate(http, secure.BaseUrl() + "soft", data.path(), state, hooks));
  EXPECT_EQ(hooks.ended, 1);
  EXPECT_FALSE(test::PathExists(data.path() + "temp/Mouse-Setup-2.0.1.zip"));
  EXPECT_TRUE(WaitForFile(mark));
  struct stat st;
  ASSERT_EQ(::stat((data.path() + "temp/Mouse-Setup-2.0.1.exe").c_str(), &st), 0);
  // 0100 is the owner's execute bit, which the extracted installer must carry.
  EXPECT_NE(st.st_mode & 0100, 0u);
}

// A plain http address that redirects to https is no safer than plain http: whoever answered
// the first request chose the second.
TEST(InstallSoftwareTest, AnHttpHopBeforeHttpsStartsNothing) {
  test::ScratchFolder root("tavrick-inst-root");
  test::ScratchFolder certs("tavrick-inst-cert");
  test::ScratchFolder data("tavrick-inst-data");
  std::string mark = data / "installer-ran";
  ASSERT_TRUE(test::WriteWholeFile(root / "Mouse-Setup-2.0.2.zip", InstallerPackage("2.0.2", mark)));
  test::LocalUpdateServer secure, plain;
  ASSERT_TRUE(secure.Start(root.path(), true, certs.path()));
  ASSERT_TRUE(plain.Start(root.path()));
  // The plain server redirects the package request to the https one, so the bytes arrive over
  // verified https, but the first hop chose them.
  plain.SetRedirect("/Mouse-Setup-2.0.2.zip", secure.BaseUrl() + "Mouse-Setup-2.0.2.zip");
  HttpOptions options;
  options.ca_file = secure.CaFile();
  HttpTransfer http(options);
  RecordingHooks hooks;
  UpdateState state;
  state.offered_software_version = "2.0.2";
  int started = 0;
  // A launcher that counts its calls and reports success; the count must stay at zero.
  auto count = [&](const std::string&) { return ++started, true; };
  EXPECT_FALSE(InstallSoftwareUpdate(http, plain.BaseUrl(), data.path(), state, hooks, count));
  std::string package = data.path() + "temp/Mouse-Setup-2.0.2.zip";
  EXPECT_EQ(hooks.calls, (Calls{"kept " + package}));
  EXPECT_EQ(started, 0);
  EXPECT_EQ(hooks.ended, 0);
  EXPECT_EQ(secure.Requests().size(), 1u);  // the redirect was followed
  EXPECT_FALSE(test::PathExists(data.path() + "temp/Mouse-Setup-2.0.2.exe"));
}

// Base address and name meet at exactly one "/", however the address was written.
TEST(UpdateAddressesTest, JoinedByOneSlash) {
  struct Case {
    const char* base;
    const char* name;
    const char* joined;
  } cases[] = {
      {"http://127.0.0.1:8731", "version", "http://127.0.0.1:8731/version"},
      {"http://127.0.0.1:8731/", "version", "http://127.0.0.1:8731/version"},
      {"http://127.0.0.1:8731//", "/version", "http://127.0.0.1:8731/version"},
      {"https://h/soft", "Mouse-Setup-1.2.zip", "https://h/soft/Mouse-Setup-1.2.zip"},
      {"https://h/soft/", "//x", "https://h/soft/x"},
      {"", "version", "/version"},
      {"https://h", "", "https://h/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinAddress(c.base, c.name), c.joined) << c.base << " + " << c.name;
  // The helpers append fixed names: version for software, Mouse-Setup-<version>.zip for the
  // package, and mouse/version below the firmware base.
  EXPECT_EQ(SoftwareVersionAddress("http://u:1"), "http://u:1/version");
  EXPECT_EQ(SoftwarePackageAddress("http://u:1/", "2.0"), "http://u:1/Mouse-Setup-2.0.zip");
  EXPECT_EQ(FirmwareVersionAddress("http://u:1/fw/"), "http://u:1/fw/mouse/version");
}

// The four requests reach the server with single slashes whether or not the configured
// addresses end with one.
TEST_F(UpdateChecksTest, EveryRequestPathHasSingleSlashes) {
  Answer("soft/version", "9.0");
  Answer("fw/mouse/version", "999");
  Answer("soft/Mouse-Setup-9.0.zip", "not a zip");
  test::ScratchFolder data("tavrick-upd-data");
  // Each configured address is tried bare, with one trailing slash, and with two.
  for (const char* end : {"", "/", "//"}) {
    SCOPED_TRACE(end);
    UpdateState state;
    state.local_software_version = "1.0";
    state.mouse_firmware_version = "100";
    RecordingHooks hooks;
    const std::string soft = server_.BaseUrl() + "soft" + end;
    CheckSoftwareVersion(http_, soft, state, hooks);
    EXPECT_EQ(server_.Requests().back().path, "/soft/version");
    EXPECT_EQ(state.offered_software_version, "9.0");
    CheckFirmwareVersion(http_, server_.BaseUrl() + "fw" + end, state, hooks);
    EXPECT_EQ(server_.Requests().back().path, "/fw/mouse/version");
    EXPECT_EQ(state.offered_firmware_version, "999");
    // The package is not a zip and comes over plain http, and the launcher refuses in any case;
    // only the request path is checked.
    InstallSoftwareUpdate(http_, soft, data.path(), state, hooks, [](const std::string&) {
      return false;
    });
    EXPECT_EQ(server_.Requests().back().path, "/soft/Mouse-Setup-9.0.zip");
    // FirmwarePackageAddress puts mouse/firmware-<version>.zip below the base.
    EXPECT_EQ(FirmwarePackageAddress(server_.BaseUrl() + "fw" + end, "999"),
              server_.BaseUrl() + "fw/mouse/firmware-999.zip");
  }
}

// The attribute `attribute` of the first element `path[last]` below the root elements named
// before it, as the shipped file gives it.
std::string ShippedAttribute(const std::string& file, std::vector<std::string> path,
                             const std::string& attribute) {
  // Each failure returns a marker in parentheses, which can never start with the expected origin,
  // so the later assertion fails with the reason in its message.
  XmlDocument xml;
  if (!xml.LoadFile(std::string(TAVRICK_SOURCE_DIR) + "/data/" + file)) return "(unreadable)";
  for (size_t i = 0; i < path.size(); ++i) {
    if (!xml.FindElement(path[i])) return "(no " + path[i] + ")";
    if (i + 1 < path.size() && !xml.EnterElement()) return "(empty " + path[i] + ")";
  }
  return xml.GetAttribute(attribute);
}

// The shipped addresses work with tavrick-update-server as its help lays the folder out:
// they point at its default port, and pointed at a running server they find the answers.
TEST(ShippedAddressesTest, WorkWithTheUpdateServer) {
  const std::string software = ShippedAttribute("config.xml", {"config", "software", "upgrade"}, "url");
  const std::string vela = ShippedAttribute("device/vela.xml", {"mouse", "firmware"}, "url");
  const std::string kestrel = ShippedAttribute("device/kestrel.xml", {"mouse", "firmware"}, "url");
  const std::string origin =
      "http://127.0.0.1:" + std::to_string(test::kDefaultUpdateServerPort) + "/";
  // Every shipped address must start with the loopback origin at the update server's default port.
  for (const std::string& address : {software, vela, kestrel})
    ASSERT_EQ(address.compare(0, origin.size(), origin), 0) << address;

  test::ScratchFolder root("tavrick-shipped");
  // Parents are listed before children because mkdir makes one level at a time; requiring 0 means
  // a leftover folder fails the test.
  for (const char* folder : {"software", "firmware", "firmware/vela", "firmware/vela/mouse",
                             "firmware/kestrel", "firmware/kestrel/mouse"})
    ASSERT_EQ(::mkdir((root / folder).c_str(), 0755), 0);
  ASSERT_TRUE(test::WriteWholeFile(root / "software/version", "0.2.0\n"));
  ASSERT_TRUE(test::WriteWholeFile(root / "firmware/vela/mouse/version", "106"));
  ASSERT_TRUE(test::WriteWholeFile(root / "firmware/kestrel/mouse/version", "107"));
  test::LocalUpdateServer server;
  ASSERT_TRUE(server.Start(root.path()));
  // Moves a shipped address onto the running server by replacing its origin with BaseUrl.
  auto here = [&](const std::string& address) { return server.BaseUrl() + address.substr(origin.size()); };

  HttpTransfer http;
  RecordingHooks hooks;
  UpdateState state;
  // 0.1.0 and 100 are older than the served answers, so each check records the served version as
  // its offer.
  state.local_software_version = "0.1.0";
  state.mouse_firmware_version = "100";
  CheckSoftwareVersion(http, here(software), state, hooks);
  EXPECT_EQ(state.offered_software_version, "0.2.0");
  CheckFirmwareVersion(http, here(vela), state, hooks);
  EXPECT_EQ(state.offered_firmware_version, "106");
  CheckFirmwareVersion(http, here(kestrel), state, hooks);
  EXPECT_EQ(state.offered_firmware_version, "107");
}

TEST(InstallSoftwareTest, NothingStartsWithoutACompleteInstaller) {
  test::ScratchFolder root("tavrick-inst-root");
  test::ScratchFolder certs("tavrick-inst-cert");
  test::ScratchFolder data("tavrick-inst-data");
  test::LocalUpdateServer secure;
  ASSERT_TRUE(secure.Start(root.path(), true, certs.path()));
  HttpOptions options;
  options.ca_file = secure.CaFile();
  HttpTransfer http(options);
  int started = 0;
  auto count = [&](const std::string&) { return ++started, true; };

  // Five ways to fail: 3.0's installer has a wrong CRC, 3.1's zip holds only a 9.9 installer, 3.2
  // is not a zip, 3.3 has no package on the server, and ../x is not a version.
  test::ZipBuilder wrong_name;
  wrong_name.AddFile("Mouse-Setup-9.9.exe", "#!/bin/sh\n");
  test::ZipBuilder broken;
  test::ZipEntrySpec exe;
  exe.name = "Mouse-Setup-3.0.exe";
  exe.data = std::string(5000, 'x');
  exe.wrong_crc = true;
  broken.Add(exe);
  ASSERT_TRUE(test::WriteWholeFile(root / "Mouse-Setup-3.0.zip", broken.Build()));
  ASSERT_TRUE(test::WriteWholeFile(root / "Mouse-Setup-3.1.zip", wrong_name.Build()));
  ASSERT_TRUE(test::WriteWholeFile(root / "Mouse-Setup-3.2.zip", "not a zip"));
  // A stale installer of the same name from an earlier run must not be started either.
  ASSERT_EQ(::mkdir((data.path() + "temp").c_str(), 0755), 0);
  ASSERT_TRUE(test::WriteWholeFile(data.path() + "temp/Mouse-Setup-3.1.exe", "#!/bin/sh\n"));
  // Every one of these fails before the launcher: count stays 0, and the only hook call is install
  // failed.
  for (const char* version : {"3.0", "3.1", "3.2", "3.3", "../x"}) {
    SCOPED_TRACE(version);
    UpdateState state;
    state.offered_software_version = version;
    RecordingHooks hooks;
    EXPECT_FALSE(InstallSoftwareUpdate(http, secure.BaseUrl(), data.path(), state, hooks, count));
    EXPECT_EQ(hooks.ended, 0);
    // The progress dialog hears that it failed, once.
    EXPECT_EQ(hooks.calls, (Calls{"install failed"}));
  }
  // An installer that does not start is a failure too.
  test::ZipBuilder good;
  good.AddFile("Mouse-Setup-3.4.exe", "#!/bin/sh\n");
  ASSERT_TRUE(test::WriteWholeFile(root / "Mouse-Setup-3.4.zip", good.Build()));
  UpdateState state;
  state.offered_software_version = "3.4";
  RecordingHooks hooks;
  // A launcher that returns false turns even a complete installer into a failure.
  EXPECT_FALSE(InstallSoftwareUpdate(http, secure.BaseUrl(), data.path(), state, hooks,
                                     [](const std::string&) { return false; }));
  EXPECT_EQ(hooks.calls, (Calls{"install failed"}));
  EXPECT_EQ(started, 0);
  // The bad CRC leaves no 3.0 installer behind, while its package stays in temp/.
  EXPECT_FALSE(test::PathExists(data.path() + "temp/Mouse-Setup-3.0.exe"));
  EXPECT_TRUE(test::PathExists(data.path() + "temp/Mouse-Setup-3.0.zip"));  // kept: it failed
  EXPECT_FALSE(test::PathExists(data.path() + "temp/Mouse-Setup-3.3.zip"));  // 404: no file
}

}  // namespace
}  // namespace tavrick
