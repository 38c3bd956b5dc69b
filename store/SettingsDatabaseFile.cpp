// The settings database's file: opening it for a model, the quick check that keeps a
// damaged file from being read half-way, moving such a file aside, and closing.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/Trace.h"
#include "store/SettingsDatabase.h"

namespace tavrick {
namespace {

bool ValidModelName(const std::string& model) {
  if (model.empty() || model.find('/') != std::string::npos || model.find('\0') != std::string::npos) return false;
  return model.find("..") == std::string::npos;
}

}  // namespace

bool SettingsDatabase::OpenForDevice(const std::string& data_folder, const std::string& model) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!ValidModelName(model) || data_folder.empty()) {
    open_ = false;
    return false;
  }
  std::string folder = data_folder;
  if (folder.back() != '/') folder += '/';
  folder += "db/";
  const std::string path = folder + model + "_data1.db";
  if (IsOpen() && open_ && path == path_) return true;
  open_ = false;
  // The lock is held: no other thread's statement is between its steps on this connection,
  // and from here on every operation goes to the next model's.
  if (IsOpen()) KeepCurrentAsideLocked();
  if (TakeBackLocked(path)) {
    path_ = path;
    open_ = true;
    return true;
  }
  path_ = path;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct stat st;
  bool exists = ::stat(path_.c_str(), &st) == 0;
  if (exists) {
    // A damaged file is never read half-way: it is moved aside whole and replaced by a fresh
    // one, and the user is told where the old one lies.
    const bool good = Open(path_.c_str(), kOpenExisting) && PassesQuickCheck();
    Close();
    if (!good) {
      if (!MoveAsideDamaged()) return false;
      exists = false;
    }
  }
  open_ = exists ? OpenLocked(false) : CreateSchema();
  return open_;
}

bool SettingsDatabase::PassesQuickCheck() {
  SQLiteStatement s;
  if (Prepare(s, "PRAGMA quick_check") != kSqliteOk) return false;
  // One row "ok" on a sound file; otherwise one row per problem, or an error at once.
  const bool ok = s.Step() == kSqliteRow && s.ColumnString(0) == "ok" && s.Step() == kSqliteDone;
  if (!ok) base::Trace(base::TraceLevel::Warning, "settings database: %s fails its quick check", path_.c_str());
  return ok;
}

bool SettingsDatabase::MoveAsideDamaged() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc {};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string aside = path_ + ".damaged-" + stamp;
  // Two damaged files in one second keep both.
  for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n) aside = path_ + ".damaged-" + stamp + "-" + std::to_string(n);
  if (::rename(path_.c_str(), aside.c_str()) != 0) {
    base::Trace(base::TraceLevel::Warning, "settings database: cannot move the damaged %s aside", path_.c_str());
    return false;
  }
  // The journal files belong to the damaged file: they go with it, under names SQLite pairs
  // with the moved file, so that nothing of it is replayed into the fresh one.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path_ + suffix;
    if (::access(from.c_str(), F_OK) == 0) ::rename(from.c_str(), (aside + suffix).c_str());
  }
  base::Trace(base::TraceLevel::Warning, "settings database: damaged file moved to %s", aside.c_str());
  moved_aside_ = aside;
  return true;
}

std::string SettingsDatabase::TakeMovedAsideNotice() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return std::exchange(moved_aside_, std::string());
}

bool SettingsDatabase::OpenLocked(bool create) {
  if (!Open(path_.c_str(), create ? kOpenCreate : kOpenExisting)) return false;
  // The statements are all "IF NOT EXISTS": on a good file they change nothing, and a file
  // left half-created by an interrupted first start is completed.
  if (!ApplySchemaLocked()) {
    Close();
    return false;
  }
  return true;
}

bool SettingsDatabase::CreateSchema() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (path_.empty()) return false;
  if (!Open(path_.c_str(), kOpenCreate)) return false;
  return ApplySchemaLocked();
}

bool SettingsDatabase::ApplySchemaLocked() {
  bool ok = true;
  for (const std::string& sql : SchemaStatements())
    if (Exec(sql.c_str()) != kSqliteOk) ok = false;
  return ok;
}

namespace {

bool FileIdentity(const std::string& path, uint64_t& device, uint64_t& inode) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  device = static_cast<uint64_t>(st.st_dev);
  inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace

void SettingsDatabase::KeepCurrentAsideLocked() {
  KeptAside kept;
  kept.path = path_;
  // A file that cannot be identified is never taken back: its connection is closed now.
  if (!FileIdentity(path_, kept.device, kept.inode)) {
    if (!Close()) CloseReleased(Release());
    return;
  }
  kept.db = Release();
  if (kept_.size() >= kKeptAside) {
    CloseReleased(kept_.front().db);
    kept_.erase(kept_.begin());
  }
  kept_.push_back(std::move(kept));
}

bool SettingsDatabase::TakeBackLocked(const std::string& path) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->path != path) continue;
    const KeptAside kept = *it;
    kept_.erase(it);
    uint64_t device = 0, inode = 0;
    // Moved, replaced or deleted since: the connection would read and write a file that no
    // longer lies at this path.
    if (!FileIdentity(path, device, inode) || device != kept.device || inode != kept.inode) {
      CloseReleased(kept.db);
      return false;
    }
    Adopt(kept.db);
    return true;
  }
  return false;
}

void SettingsDatabase::CheckpointKeptAside() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  for (KeptAside& kept : kept_) {
    if (kept.checkpointed) continue;
    // Passive: it never waits for another connection's readers.
    if (!CheckpointReleased(kept.db))
      base::Trace(base::TraceLevel::Warning, "settings database: %s could not be checkpointed", kept.path.c_str());
    kept.checkpointed = true;
  }
}

void SettingsDatabase::CloseKeptAsideLocked() {
  for (KeptAside& kept : kept_) CloseReleased(kept.db);
  kept_.clear();
}

bool SettingsDatabase::CloseDevice() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  open_ = false;
  CloseKeptAsideLocked();
  return Close();
}

bool SettingsDatabase::IsOpenForDevice() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return open_;
}

std::string SettingsDatabase::Path() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return path_;
}

}  // namespace tavrick
