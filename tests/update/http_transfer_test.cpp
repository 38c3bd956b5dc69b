/*
 * Tests HttpTransfer against a local test server, using FetchText for short version answers and
 * DownloadFile for packages; both return 1 on success and -1 on failure. A server and a folder are
 * set up once for the whole suite, and Serve writes the bodies they answer with. Each test clears
 * the server's faults in SetUp before arming its own, so a fault never reaches the next test. The
 * cases check the percents posted to a DownloadProgressSink, that failures leave no file and empty
 * text, the size caps, the deadlines FileDeadlineMs derives, and when LastTransferWasVerifiedHttps
 * holds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/update/ScratchFolder.h"
#include "tests/support/update/UpdateServer.h"
#include "update/HttpTransfer.h"

namespace tavrick {
namespace {

using test::LocalUpdateServer;
using test::ServerFault;

// Keeps every posted percent in order, so a case can compare the whole sequence at once.
struct RecordingSink : DownloadProgressSink {
  std::vector<int> posts;
  void PostDownloadPercent(int percent) override { posts.push_back(percent); }
};

// Each byte depends on its index: 131 is odd, so i * 131 runs through all 256 values in every
// block of 256, and the added i / 256 shifts each block, so a repeated, dropped or misplaced piece
// changes the received file.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
  return s;
}

class HttpTransferTest : public ::testing::Test {
 protected:
  // Runs once for the suite; the folder and server stay on the heap until TearDownTestSuite
  // deletes the server before the folder it serves.
  static void SetUpTestSuite() {
    root_ = new test::ScratchFolder("tavrick-http");
    server_ = new LocalUpdateServer;
    // 6000 ms is three times the 2000 ms connect and stall limits that QuickOptions sets.
    server_->set_delay_ms(6000);
    ASSERT_TRUE(server_->Start(root_->path()));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete root_;
  }
  // Faults armed by one test would otherwise stay on the shared server for the tests after it.
  void SetUp() override { server_->ClearFaults(); }

  // Writes the body under the served root and returns the address it is answered at; a failed
  // write is recorded, but the address is still returned.
  static std::string Serve(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(test::WriteWholeFile(root_->path() + name, bytes));
    return server_->BaseUrl() + name;
  }

  static HttpOptions QuickOptions() {
    HttpOptions o;
    // Short enough for the time-out cases, long enough for a busy machine's loopback.
    o.connect_timeout_ms = 2000;
    o.stall_timeout_ms = 2000;
    return o;
  }

  static test::ScratchFolder* root_;
  static LocalUpdateServer* server_;
  // A non-static member, so each test gets its own output folder, while root_ is shared by all of
  // them.
  test::ScratchFolder out_{"tavrick-http-out"};
};
test::ScratchFolder* HttpTransferTest::root_ = nullptr;
LocalUpdateServer* HttpTransferTest::server_ = nullptr;

// FetchText replaces the "old" text with the body, and over plain http the verified flag stays
// false; the last request shows the path, User-Agent and Accept the transfer sends.
TEST_F(HttpTransferTest, FetchTextReturnsTheBodyAndSendsTheRequestDetails) {
  std::string url = Serve("version", "1.0.10");
  HttpTransfer http(QuickOptions());
  std::string text = "old";
  EXPECT_EQ(http.FetchText(url, text), 1);
  EXPECT_EQ(text, "1.0.10");
  EXPECT_FALSE(http.LastTransferWasVerifiedHttps());
  auto requests = server_->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, "/version");
  EXPECT_EQ(requests.back().user_agent, "IIC2.0/PC 5.5.0000");
  EXPECT_EQ(requests.back().accept, "*/*");
}

// Pieces are 10240 bytes whatever the network delivers; n = length / 10240 and each piece
// adds 90 / n, so the running value may pass 100 before the final 100.
TEST_F(HttpTransferTest, DownloadPostsTheProgressSteps) {
  struct Case {
    size_t size;
    bool with_length;
    std::vector<int> posts;
  } cases[] = {
      {25000, true, {2, 8, 10, 55, 100, 145, 100}},
      {25000, false, {2, 8, 10, 100}},
      {20480, true, {2, 8, 10, 55, 100}},
      {10240, true, {2, 8, 10, 100}},
      {5000, true, {2, 8, 10, 100}},
      {0, true, {2, 8, 10, 100}},
      {65000, true, {2, 8, 10, 25, 40, 55, 70, 85, 100, 115, 100}},
  };
  // For 25000 bytes n = 2, so the three pieces of 10240, 10240 and 4520 bytes each add 45, giving
  // 55, 100 and 145 before the closing 100. For 65000 bytes n = 6, and seven pieces add 15 each,
  // up to 115. Below 10240 bytes n is 0 and no piece posts anything. A 100 right after a 100 is
  // not posted again, as the 20480 and 10240 cases show.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.with_length ? " with length" : " chunked"));
    std::string name = "pkg-" + std::to_string(c.size) + (c.with_length ? "" : "-chunked");
    std::string body = Pattern(c.size);
    std::string url = Serve(name, body);
    // NoLength serves the body without an announced length, so only 2, 8, 10 and the closing 100
    // are posted.
    if (!c.with_length) server_->SetFault("/" + name, ServerFault::NoLength);
    HttpTransfer http(QuickOptions());
    RecordingSink sink;
    std::string path = out_ / name;
    EXPECT_EQ(http.DownloadFile(url, path, &sink), 1);
    EXPECT_EQ(sink.posts, c.posts);
    std::string got;
    ASSERT_TRUE(test::ReadWholeFile(path, got));
    EXPECT_EQ(got, body);
  }
}

TEST_F(HttpTransferTest, SecondDownloadPostsZeroAgainAndNoSinkPostsNothing) {
  std::string url = Serve("twice", Pattern(3000));
  HttpTransfer http(QuickOptions());
  RecordingSink first, second;
  EXPECT_EQ(http.DownloadFile(url, out_ / "a", &first), 1);
  EXPECT_EQ(http.DownloadFile(url, out_ / "b", &second), 1);
  EXPECT_EQ(first.posts, (std::vector<int>{2, 8, 10, 100}));
  // The first download posts no 0 and the second one does, so the transfer's remembered percent
  // carries over between downloads: it is 0 when the transfer is new and 100 after a finished
  // download.
  EXPECT_EQ(second.posts, (std::vector<int>{0, 2, 8, 10, 100}));
  // Without an owner nothing is posted and the remembered percent stays.
  EXPECT_EQ(http.DownloadFile(url, out_ / "c", nullptr), 1);
  EXPECT_EQ(http.LastPostedPercent(), 100);
}

// Every failure returns -1 and leaves no file, also when the body had started to arrive.
TEST_F(HttpTransferTest, FailedDownloadsLeaveNoFile) {
  // 50000 bytes give n = 4 and 22.5 per piece, so the running values 32.5, 55, 77.5 and 100 post
  // as 32, 55, 77 and 100. Early-close stops after two pieces and wrong-length fails after the
  // fourth, while the other faults fail after the first 2.
  std::string body = Pattern(50000);
  struct Case {
    const char* name;
    ServerFault fault;
    std::vector<int> posts;
  } cases[] = {
      {"timeout", ServerFault::Timeout, {2}},
      {"early-close", ServerFault::EarlyClose, {2, 8, 10, 32, 55}},
      {"wrong-length", ServerFault::WrongLength, {2, 8, 10, 32, 55, 77, 100}},
      {"error-page", ServerFault::ErrorPage, {2}},
      {"huge", ServerFault::HugeBody, {2}},
  };
  // HugeBody serves this many bytes, and the expected {2} shows that the download refuses them
  // before anything further is posted.
  server_->set_huge_bytes(300ull * 1024 * 1024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string url = Serve(c.name, body);
    server_->SetFault(std::string("/") + c.name, c.fault);
    HttpTransfer http(QuickOptions());
    RecordingSink sink;
    std::string path = out_ / c.name;
    EXPECT_EQ(http.DownloadFile(url, path, &sink), -1);
    EXPECT_FALSE(test::PathExists(path));
    EXPECT_EQ(sink.posts, c.posts);
  }
}

// A download that fails deletes an older file of the same name: a caller that looks for the
// file afterwards must not take the old one for the new.
TEST_F(HttpTransferTest, FailedDownloadRemovesAnOlderFileOfTheSameName) {
  std::string body = Pattern(30000);
  // Starting and then stopping a second server gives a loopback address whose port no longer
  // listens, which the unreachable case uses.
  LocalUpdateServer gone;
  ASSERT_TRUE(gone.Start(out_.path()));
  std::string dead = gone.BaseUrl() + "old-unreachable";
  gone.Stop();
  struct Case {
    const char* name;
    ServerFault fault;
    std::string address;  // empty: the fixture's server
  } cases[] = {
      {"old-500", ServerFault::ServerError, ""},
      {"old-404", ServerFault::ErrorPage, ""},
      {"old-early-close", ServerFault::EarlyClose, ""},
      {"old-unreachable", ServerFault::None, dead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string url = Serve(c.name, body);
    if (c.fault != ServerFault::None) server_->SetFault(std::string("/") + c.name, c.fault);
    std::string path = out_ / c.name;
    // An older file is planted at the target first, so the test can see the failure delete it.
    ASSERT_TRUE(test::WriteWholeFile(path, "an earlier download"));
    HttpTransfer http(QuickOptions());
    // An empty address selects the fixture's URL; no sink is passed, so only the result and the
    // file are checked.
    EXPECT_EQ(http.DownloadFile(c.address.empty() ? url : c.address, path, nullptr), -1);
    EXPECT_FALSE(test::PathExists(path));
  }
}

// A server that keeps sending a byte now and then never trips the stall limit; the deadline
// ends the transfer anyway, and a failed download leaves no file.
TEST_F(HttpTransferTest, TricklingServerMeetsTheDeadline) {
  std::string body(60, '1');  // 12 s at five bytes a second
  std::string url = Serve("trickle", body);
  server_->SetFault("/trickle", ServerFault::Trickle);
  HttpOptions o = QuickOptions();
  // 1500 ms deadlines are shorter than the 2000 ms stall limit, and a 100-byte text cap holds all
  // 60 bytes, so only the deadline can end the transfer. The 8 s bound leaves room for a slow
  // machine and is still well under the 12 s the body needs.
  o.text_deadline_ms = 1500;
  o.file_deadline_ms = 1500;
  o.max_text_bytes = 100;
  HttpTransfer http(o);
  std::string text = "stale";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(http.FetchText(url, text), -1);
  EXPECT_EQ(text, "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(http.DownloadFile(url, out_ / "trickle", nullptr), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_FALSE(test::PathExists(out_ / "trickle"));
}

TEST(HttpDeadlineTest, PackageDeadlineScalesWithTheCap) {
  // Without a setting, FileDeadlineMs gives 60 s plus the cap sent at 128 KiB/s, up to 30 minutes.
  // For example, 65536 extra bytes add 0.5 s, for 128500, and 220 MiB needs 1760 s + 60 s = 1820
  // s, which is over the 1800 s limit.
  struct Case {
    uint64_t max_file_bytes;
    long setting;
    long deadline_ms;
  } cases[] = {
      {0, 0, 60000},
      {16ull << 20, 0, 60000 + 128000},          // 16 MiB at 128 KiB/s: 128 s
      {(16ull << 20) + 65536, 0, 60000 + 128500},
      {200ull << 20, 0, 60000 + 1600000},
      {220ull << 20, 0, 30 * 60000},             // 1760 s + 60 s: past the 30 minutes
      {256ull << 20, 0, 30 * 60000},
      {1ull << 40, 0, 30 * 60000},
      {256ull << 20, 5000, 5000},                // a setting wins
  };
  for (const auto& c : cases) {
    HttpOptions o;
    o.max_file_bytes = c.max_file_bytes;
    o.file_deadline_ms = c.setting;
    EXPECT_EQ(FileDeadlineMs(o), c.deadline_ms) << c.max_file_bytes << " " << c.setting;
  }
  HttpOptions defaults;
  // The text deadline defaults to 20 s.
  EXPECT_EQ(defaults.text_deadline_ms, 20000);
}

TEST_F(HttpTransferTest, DownloadFailsWithoutServerOrWritableFile) {
  std::string url = Serve("fine", Pattern(100));
  HttpTransfer http(QuickOptions());
  RecordingSink sink;
  // The folder of the file does not exist.
  EXPECT_EQ(http.DownloadFile(url, out_ / "missing/file", &sink), -1);
  // The missing folder fails the download after 2 and 8 are posted and before 10 is.
  EXPECT_EQ(sink.posts, (std::vector<int>{2, 8}));

  LocalUpdateServer gone;
  ASSERT_TRUE(gone.Start(out_.path()));
  std::string dead = gone.BaseUrl() + "fine";
  gone.Stop();
  EXPECT_EQ(http.DownloadFile(dead, out_ / "dead", &sink), -1);
  EXPECT_FALSE(test::PathExists(out_ / "dead"));

  // A body above the cap is refused by its announced length.
  HttpOptions small = QuickOptions();
  // 99 bytes against a 100-byte body.
  small.max_file_bytes = 99;
  HttpTransfer capped(small);
  EXPECT_EQ(capped.DownloadFile(url, out_ / "capped", nullptr), -1);
  EXPECT_FALSE(test::PathExists(out_ / "capped"));
  // Without a length the running count stops it, after part of it was written.
  small.max_file_bytes = 12000;
  // 12000 is more than one 10240-byte piece, so the running count trips during the second piece,
  // once part of the file is already on disk.
  HttpTransfer counted(small);
  std::string chunked = Serve("chunked-big", Pattern(30000));
  server_->SetFault("/chunked-big", ServerFault::NoLength);
  EXPECT_EQ(counted.DownloadFile(chunked, out_ / "counted", nullptr), -1);
  EXPECT_FALSE(test::PathExists(out_ / "counted"));
  std::string text;
  EXPECT_EQ(counted.FetchText(chunked, text), -1);  // far above the 4 KiB of a version text
  EXPECT_EQ(text, "");
}

TEST_F(HttpTransferTest, FetchTextFailures) {
  Serve("v-timeout", "1.0");
  Serve("v-error", "1.0");
  Serve("v-close", "1.0.0.0.0.0");
  server_->SetFault("/v-timeout", ServerFault::Timeout);
  server_->SetFault("/v-error", ServerFault::ErrorPage);
  server_->SetFault("/v-close", ServerFault::EarlyClose);
  server_->SetFault("/v-huge", ServerFault::HugeBody);
  // 1 MiB for v-huge, far above what a version text may hold; v-missing has no file on the server
  // at all.
  server_->set_huge_bytes(1 << 20);
  HttpTransfer http(QuickOptions());
  for (const char* name : {"v-timeout", "v-error", "v-close", "v-huge", "v-missing"}) {
    SCOPED_TRACE(name);
    std::string text = "stale";
    EXPECT_EQ(http.FetchText(server_->BaseUrl() + name, text), -1);
    // Every FetchText failure also clears the stale text.
    EXPECT_EQ(text, "");
  }
}

// Trust is as strong as the weakest hop: only a transfer whose every request went over https
// with a verified certificate counts as verified; https never follows a redirect to http.
TEST(HttpsTransferTest, VerifiedOnlyWhenEveryHopWasHttps) {
  test::ScratchFolder root("tavrick-hops");
  test::ScratchFolder certs("tavrick-hops-cert");
  ASSERT_TRUE(test::WriteWholeFile(root / "version", "3.4"));
  ASSERT_TRUE(test::WriteWholeFile(root / "pkg.zip", Pattern(12000)));
  LocalUpdateServer secure, plain;
  ASSERT_TRUE(secure.Start(root.path(), true, certs.path()));
  ASSERT_TRUE(plain.Start(root.path()));
  // s is the https server and p the plain one; both serve the same root.
  const std::string s = secure.BaseUrl(), p = plain.BaseUrl();
  for (const char* name : {"version", "pkg.zip"}) {
    const std::string n = name;
    // For each file: one-hop redirects to each scheme on both servers, a chain of two https hops
    // (twice), and a chain that passes through http (via-http).
    plain.SetRedirect("/to-https/" + n, s + n);
    plain.SetRedirect("/to-http/" + n, p + n);
    secure.SetRedirect("/to-https/" + n, s + n);
    secure.SetRedirect("/to-http/" + n, p + n);
    secure.SetRedirect("/twice/" + n, s + "to-https/" + n);
    secure.SetRedirect("/via-http/" + n, p + "to-https/" + n);
  }
  struct Case {
    std::string base;
    int result;
    bool verified;
  } cases[] = {
      {s, 1, true},
      {s + "to-https/", 1, true},
      {s + "twice/", 1, true},
      {p, 1, false},
      {p + "to-https/", 1, false},  // the plain first answer chose the https address
      {p + "to-http/", 1, false},
      {s + "to-http/", -1, false},  // refused
      {s + "via-http/", -1, false},
  };
  HttpOptions trusted;
  // Trusting the test authority lets the https server's self-signed certificate verify.
  trusted.ca_file = secure.CaFile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    HttpTransfer http(trusted);
    std::string text;
    EXPECT_EQ(http.FetchText(c.base + "version", text), c.result);
    EXPECT_EQ(text, c.result == 1 ? "3.4" : "");
    EXPECT_EQ(http.LastTransferWasVerifiedHttps(), c.verified);
    // hop.zip is reused and unlinked after each case, so a failed download must not leave one
    // behind.
    std::string path = certs / "hop.zip";
    EXPECT_EQ(http.DownloadFile(c.base + "pkg.zip", path, nullptr), c.result);
    EXPECT_EQ(http.LastTransferWasVerifiedHttps(), c.verified);
    EXPECT_EQ(test::PathExists(path), c.result == 1);
    ::unlink(path.c_str());
  }
}

TEST(HttpsTransferTest, VerifiesTheCertificateAlways) {
  test::ScratchFolder root("tavrick-https");
  test::ScratchFolder certs("tavrick-cert");
  ASSERT_TRUE(test::WriteWholeFile(root / "version", "2.1"));
  ASSERT_TRUE(test::WriteWholeFile(root / "pkg.zip", Pattern(30000)));
  LocalUpdateServer server;
  ASSERT_TRUE(server.Start(root.path(), true, certs.path()));

  HttpOptions trusted;
  trusted.ca_file = server.CaFile();
  HttpTransfer http(trusted);
  std::string text;
  EXPECT_EQ(http.FetchText(server.BaseUrl() + "version", text), 1);
  EXPECT_EQ(text, "2.1");
  EXPECT_TRUE(http.LastTransferWasVerifiedHttps());
  EXPECT_EQ(http.DownloadFile(server.BaseUrl() + "pkg.zip", certs / "pkg.zip", nullptr), 1);
  EXPECT_TRUE(http.LastTransferWasVerifiedHttps());

  // Without the test authority the self-signed certificate is refused.
  HttpTransfer untrusted;
  EXPECT_EQ(untrusted.FetchText(server.BaseUrl() + "version", text), -1);
  EXPECT_EQ(untrusted.DownloadFile(server.BaseUrl() + "pkg.zip", certs / "other.zip", nullptr),
            -1);
  EXPECT_FALSE(test::PathExists(certs / "other.zip"));
  // A refused certificate also leaves the verified flag false.
  EXPECT_FALSE(untrusted.LastTransferWasVerifiedHttps());
}

}  // namespace
}  // namespace tavrick
