// The SDL backend gives libX11 a folder for its compiled Compose table, so that opening the X
// input method stops parsing the locale's Compose file at every start. Checked against a real
// X server, in children that start the backend as a plain user and as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gui/Native.h"
#include "tests/gui/OwnXServer.h"

namespace {

constexpr uid_t kNobody = 65534;

// Starts the SDL backend in a child and returns what XCOMPOSECACHE was then ("-" for unset).
std::string StartInChild(const std::string& display, const std::string& cacheHome, bool asUser,
                         const char* preset) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (asUser && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("XMODIFIERS");
    if (preset)
      setenv("XCOMPOSECACHE", preset, 1);
    else
      unsetenv("XCOMPOSECACHE");
    DUI::Native::SetApplicationClass("tavrick-test");
    if (!DUI::Native::Initialize(DUI::Native::Backend::Sdl)) _exit(3);
    const char* value = std::getenv("XCOMPOSECACHE");
    const std::string line = std::string(value ? value : "-") + "\n";
    if (write(fds[1], line.data(), line.size()) < 0) _exit(4);
    DUI::Native::Shutdown();
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') got += c;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed " + std::to_string(status);
  return got;
}

TEST(ComposeCache, AUserStartKeepsTheCompiledTableInTheCacheFolder) {
  test::OwnXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const struct {
    const char* name;
    bool asUser;
    bool preset;      // the user set XCOMPOSECACHE to a folder of their own
    bool oursMade;    // <cache>/tavrick-test/compose made and filled
  } cases[] = {
      {"a user", true, false, true},
      {"a user with a folder of their own", true, true, false},
      {"root, for whom libX11 keeps no table", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char tmpl[] = "/tmp/tavrick-compose-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    ASSERT_EQ(chown(root.c_str(), kNobody, kNobody), 0);
    const std::string cache = root + "/cache", own = root + "/own", ours = cache + "/tavrick-test/compose";
    const std::string got = StartInChild(server.Display(), cache, c.asUser, c.preset ? own.c_str() : nullptr);
    EXPECT_EQ(got, c.preset ? own : c.oursMade ? ours : "-");
    struct stat st {};
    const bool made = stat(ours.c_str(), &st) == 0;
    EXPECT_EQ(made, c.oursMade);
    if (made) {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_EQ(st.st_uid, kNobody);
      std::error_code ec;
      EXPECT_FALSE(std::filesystem::is_empty(ours, ec)) << "libX11 wrote no compiled table";
    }
    std::filesystem::remove_all(root);
  }
}

}  // namespace
