// One copy per user, checked with real processes: this test binary runs itself again as the
// second start (the test "SingleInstanceChild.Acquire", which does nothing unless the
// environment asks for it).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/SingleInstance.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

using tavrick::SingleInstance;
using tavrick::test::ScopedEnv;
using tavrick::test::TempFolder;
using namespace std::chrono_literals;

constexpr char kChildVariable[] = "TAVRICK_INSTANCE_CHILD";

// The child's side: acquire with the name given and report the outcome as the exit code
// (First 10, OtherShown 11, NoLock 12); with "hold" it keeps the lock until killed.
TEST(SingleInstanceChild, Acquire) {
  const char* name = std::getenv(kChildVariable);
  if (!name) GTEST_SKIP() << "runs only as the child of another test";
  SingleInstance instance;
  const auto outcome = instance.Acquire(name);
  if (std::getenv("TAVRICK_INSTANCE_HOLD") && outcome == SingleInstance::Outcome::First) {
    instance.StartListening(nullptr);
    for (;;) ::pause();
  }
  std::_Exit(10 + static_cast<int>(outcome));
}

pid_t StartChild(const std::string& name, bool hold) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  env_text.push_back(std::string(kChildVariable) + "=" + name);
  if (hold) env_text.push_back("TAVRICK_INSTANCE_HOLD=1");
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=SingleInstanceChild.Acquire";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(SingleInstance, SecondProcessShowsTheFirstAndEnds) {
  TempFolder runtime;
  ScopedEnv env;
  env.Set("XDG_RUNTIME_DIR", runtime.Path());
  SingleInstance first;
  ASSERT_EQ(first.Acquire("Orvell Tavrick"), SingleInstance::Outcome::First);
  std::atomic<int> shows{0};
  ASSERT_TRUE(first.StartListening([&] { ++shows; }));
  EXPECT_EQ(first.LockPath(), runtime.Path() + "/Orvell Tavrick.lock");
  EXPECT_EQ(first.SocketPath(), runtime.Path() + "/Orvell Tavrick.sock");

  for (int round = 1; round <= 2; ++round) {
    const pid_t child = StartChild("Orvell Tavrick", false);
    ASSERT_GT(child, 0);
    EXPECT_EQ(ExitCodeOf(child), 11) << "round " << round;
    EXPECT_EQ(shows.load(), round);
  }
  // Another name is another program: it runs beside us.
  const pid_t other = StartChild("Other Mouse", false);
  EXPECT_EQ(ExitCodeOf(other), 10);
  EXPECT_EQ(shows.load(), 2);
}

TEST(SingleInstance, ALockLeftByAKilledCopyIsFreeAndItsSocketReplaced) {
  TempFolder runtime;
  ScopedEnv env;
  env.Set("XDG_RUNTIME_DIR", runtime.Path());
  const pid_t holder = StartChild("Orvell Tavrick", true);
  ASSERT_GT(holder, 0);
  // Wait for the holder's socket, then check that we really are second while it lives.
  const std::string socket = runtime.Path() + "/Orvell Tavrick.sock";
  for (int i = 0; i < 500 && !runtime.Exists("Orvell Tavrick.sock"); ++i) std::this_thread::sleep_for(10ms);
  {
    SingleInstance second;
    EXPECT_EQ(second.Acquire("Orvell Tavrick"), SingleInstance::Outcome::OtherShown);
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ASSERT_TRUE(runtime.Exists("Orvell Tavrick.sock"));  // left behind by the killed copy

  SingleInstance next;
  ASSERT_EQ(next.Acquire("Orvell Tavrick"), SingleInstance::Outcome::First);
  std::atomic<int> shows{0};
  ASSERT_TRUE(next.StartListening([&] { ++shows; }));
  EXPECT_EQ(ExitCodeOf(StartChild("Orvell Tavrick", false)), 11);
  EXPECT_EQ(shows.load(), 1);
}

TEST(SingleInstance, ASilentHolderCostsTheSecondStartAtMostOneSecond) {
  TempFolder runtime;
  ScopedEnv env;
  env.Set("XDG_RUNTIME_DIR", runtime.Path());
  SingleInstance first;
  ASSERT_EQ(first.Acquire("Orvell Tavrick"), SingleInstance::Outcome::First);
  // Holds the lock but never listens (a copy still starting up): the second start ends at once.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ExitCodeOf(StartChild("Orvell Tavrick", false)), 11);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // A socket that takes the connection but never answers (a hung copy): one second's wait.
  const int hung = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", first.SocketPath().c_str());
  ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(hung, 4), 0);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(ExitCodeOf(StartChild("Orvell Tavrick", false)), 11);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 1s);
  EXPECT_LT(waited, 5s);
  ::close(hung);
}

TEST(SingleInstance, AProgramWeStartInheritsNeitherLockNorSocket) {
  TempFolder runtime;
  ScopedEnv env;
  env.Set("XDG_RUNTIME_DIR", runtime.Path());
  SingleInstance first;
  ASSERT_EQ(first.Acquire("Orvell Tavrick"), SingleInstance::Outcome::First);
  ASSERT_TRUE(first.StartListening(nullptr));
  // The child lists where its open descriptors lead.
  const std::string out = runtime.File("fds.txt");
  const std::string script = "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + out + "'";
  std::string sh = "/bin/sh", c = "-c", s = script;
  char* argv[] = {sh.data(), c.data(), s.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ), 0);
  ::waitpid(pid, nullptr, 0);
  const std::string listing = runtime.Read("fds.txt");
  ASSERT_NE(listing.find(out), std::string::npos) << listing;  // the listing itself is open
  EXPECT_EQ(listing.find(".lock"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("socket:"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("anon_inode"), std::string::npos) << listing;
}

TEST(SingleInstance, RuntimeFolderFallsBackToAPrivateFolderOfOurs) {
  TempFolder tmp;
  ScopedEnv env;
  env.Unset("XDG_RUNTIME_DIR").Set("TMPDIR", tmp.Path());
  const std::string expected = tmp.Path() + "/tavrick-" + std::to_string(::getuid()) + "/";
  EXPECT_EQ(tavrick::GetRuntimeFolder(), expected);
  struct stat st{};
  ASSERT_EQ(::stat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder others may write into is refused, and so is one that is a link.
  ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);
  EXPECT_EQ(tavrick::GetRuntimeFolder(), "");
  SingleInstance instance;
  EXPECT_EQ(instance.Acquire("Orvell Tavrick"), SingleInstance::Outcome::NoLock);
  ASSERT_EQ(::rmdir(expected.c_str()), 0);
  ASSERT_EQ(::symlink(tmp.Path().c_str(), expected.substr(0, expected.size() - 1).c_str()), 0);
  EXPECT_EQ(tavrick::GetRuntimeFolder(), "");
}

TEST(SingleInstance, SocketPathsFitTheAddress) {
  const std::string folder = "/run/user/1000/";
  EXPECT_EQ(tavrick::InstanceSocketPath(folder, "Orvell Tavrick"), "/run/user/1000/Orvell Tavrick.sock");
  const std::string long_name(150, 'x');
  const std::string hashed = tavrick::InstanceSocketPath(folder, long_name);
  EXPECT_EQ(hashed.size(), folder.size() + 16 + 5) << hashed;
  EXPECT_NE(hashed, tavrick::InstanceSocketPath(folder, std::string(150, 'y')));
}

}  // namespace
