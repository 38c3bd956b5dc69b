// The log-in entry as the desktop reads it: validated by desktop-file-validate, read back
// with GLib's key-file reader, its field codes expanded and its Exec line split as a
// launcher splits it, for program paths with every character the quoting has to carry.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

#include "platform/system/Autostart.h"
#include "tests/support/Child.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using tavrick::test::ScopedEnv;
using tavrick::test::TempFolder;

const char* const kEntryName = "autostart/Orvell Tavrick.desktop";

// What a launcher runs for an Exec value: "%%" becomes "%" (the only field code we
// write), then the line is split by the shell's rules.
std::vector<std::string> LaunchArguments(const std::string& exec) {
  std::string expanded;
  for (size_t i = 0; i < exec.size(); ++i) {
    expanded += exec[i];
    if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
  }
  gchar** argv = nullptr;
  GError* error = nullptr;
  std::vector<std::string> out;
  if (!g_shell_parse_argv(expanded.c_str(), nullptr, &argv, &error)) {
    ADD_FAILURE() << "not split: " << (error ? error->message : "?") << " in " << expanded;
    g_clear_error(&error);
    return out;
  }
  for (gchar** a = argv; *a; ++a) out.emplace_back(*a);
  g_strfreev(argv);
  return out;
}

// A key of the desktop entry group, unescaped by GLib; "<missing>" when absent.
std::string EntryValue(const std::string& file, const char* key) {
  GKeyFile* keys = g_key_file_new();
  GError* error = nullptr;
  std::string value = "<missing>";
  if (g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, &error)) {
    if (gchar* v = g_key_file_get_string(keys, "Desktop Entry", key, nullptr)) {
      value = v;
      g_free(v);
    }
  } else {
    ADD_FAILURE() << "GLib cannot read " << file << ": " << error->message;
    g_clear_error(&error);
  }
  g_key_file_free(keys);
  return value;
}

// desktop-file-utils' validator, found on PATH (the runner starts programs by their path).
std::string Validator() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/desktop-file-validate";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  ADD_FAILURE() << "desktop-file-validate is not installed (scripts/install-deps.sh installs it)";
  return "desktop-file-validate";
}

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("XDG_CONFIG_HOME", folder_.File("config")).Set("HOME", folder_.Path()); }
  std::string EntryFile() const { return folder_.File("config/" + std::string(kEntryName)); }
  TempFolder folder_;
  ScopedEnv env_;
};

TEST_F(AutostartTest, ExecCarriesEveryPathBackUnchanged) {
  const std::vector<std::string> paths = {
      "/usr/lib/tavrick/Tavrick",
      "/opt/My Mouse Tool/Tavrick",
      "/opt/say \"hi\"/Tavrick",
      "/opt/$HOME and ${PATH}/Tavrick",
      "/opt/100% sure/%f %%u/Tavrick",
      "/opt/back\\slash\\\\two/Tavrick\\",
      "/opt/tick`id`/it's/Tavrick",
      "/opt/简体 mix \"$%\\`/Tavrick",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(tavrick::EnableAutostart(path));
    ASSERT_TRUE(tavrick::IsAutostartOn());
    const tavrick::test::ProgramRun check = tavrick::test::RunProgram({Validator(), EntryFile()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "");
    EXPECT_EQ(EntryValue(EntryFile(), "Type"), "Application");
    EXPECT_EQ(EntryValue(EntryFile(), "Name"), "Orvell Tavrick");
    EXPECT_EQ(EntryValue(EntryFile(), "Terminal"), "false");
    EXPECT_EQ(EntryValue(EntryFile(), "Icon"), "tavrick");
    EXPECT_EQ(EntryValue(EntryFile(), "X-GNOME-Autostart-enabled"), "true");
    EXPECT_EQ(LaunchArguments(EntryValue(EntryFile(), "Exec")), (std::vector<std::string>{path, "-autorun"}));
  }
}

TEST_F(AutostartTest, PathsTheEntryCannotCarryWriteNothing) {
  // An existing entry stays as it was.
  ASSERT_TRUE(tavrick::EnableAutostart("/usr/bin/tavrick"));
  const std::string before = folder_.Read("config/" + std::string(kEntryName));
  for (const std::string& path : {std::string(), std::string("Tavrick"), std::string("/opt/two\nlines"),
                                 std::string("/opt/carriage\rreturn"), std::string("/opt/tab\there"),
                                 std::string("/opt/\xff\xfe")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(tavrick::EnableAutostart(path));
    EXPECT_EQ(folder_.Read("config/" + std::string(kEntryName)), before);
  }
  EXPECT_EQ(LaunchArguments(EntryValue(EntryFile(), "Exec")), (std::vector<std::string>{"/usr/bin/tavrick", "-autorun"}));
}

TEST_F(AutostartTest, OnOffAndFailures) {
  EXPECT_FALSE(tavrick::IsAutostartOn());
  EXPECT_TRUE(tavrick::DisableAutostart());  // nothing to remove
  ASSERT_TRUE(tavrick::EnableAutostart("/usr/bin/tavrick"));
  EXPECT_TRUE(tavrick::IsAutostartOn());
  EXPECT_TRUE(tavrick::DisableAutostart());
  EXPECT_FALSE(tavrick::IsAutostartOn());
  EXPECT_FALSE(folder_.Exists("config/" + std::string(kEntryName)));

  // A folder in the way of the entry is no entry.
  ASSERT_EQ(::mkdir(folder_.File("config/autostart/Orvell Tavrick.desktop").c_str(), 0755), 0);
  EXPECT_FALSE(tavrick::IsAutostartOn());
  EXPECT_FALSE(tavrick::EnableAutostart("/usr/bin/tavrick"));
  ASSERT_EQ(::rmdir(folder_.File("config/autostart/Orvell Tavrick.desktop").c_str()), 0);

  // The autostart folder cannot be made: the configuration root is a plain file.
  ASSERT_TRUE(folder_.Write("plain", "x"));
  {
    ScopedEnv below;
    below.Set("XDG_CONFIG_HOME", folder_.File("plain/config"));
    EXPECT_FALSE(tavrick::EnableAutostart("/usr/bin/tavrick"));
    EXPECT_FALSE(tavrick::IsAutostartOn());
  }

  // A folder the user may not change: neither written nor removed.
  ASSERT_TRUE(tavrick::EnableAutostart("/usr/bin/tavrick"));
  ASSERT_EQ(::chmod(folder_.File("config/autostart").c_str(), 0555), 0);
  const int status = tavrick::test::RunInChild(
      [] {
        if (tavrick::DisableAutostart()) return 1;
        if (!tavrick::IsAutostartOn()) return 2;
        if (tavrick::EnableAutostart("/usr/bin/other")) return 3;
        return 0;
      },
      tavrick::test::ChildRights::NoFileOverride);
  ::chmod(folder_.File("config/autostart").c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(LaunchArguments(EntryValue(EntryFile(), "Exec")), (std::vector<std::string>{"/usr/bin/tavrick", "-autorun"}));
}

}  // namespace
