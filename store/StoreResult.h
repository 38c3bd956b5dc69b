#pragma once
// What a read or write of the settings store gives back: success, or why not, so that a
// value that could not be read is never taken for a stored one and a write that did not
// happen is never reported as stored. The same shape serves the device exchanges.
#include <optional>
#include <string>
#include <utility>

namespace tavrick {

enum class StoreError {
  None,
  NotOpen,   // no database for the current model
  NotFound,  // the row or key is not there (a read, or a profile to make current)
  Damaged,   // SQLITE_CORRUPT, SQLITE_NOTADB
  ReadOnly,  // SQLITE_READONLY, SQLITE_PERM, SQLITE_CANTOPEN
  Full,      // SQLITE_FULL
  Io,        // SQLITE_IOERR
  Busy,      // SQLITE_BUSY, SQLITE_LOCKED after the wait
  Other,
};

class [[nodiscard]] StoreResult {
 public:
  StoreResult() = default;  // success
  static StoreResult Failed(StoreError error, int sqlite_code = 0) { return StoreResult(error, sqlite_code); }
  // 0 (OK), 100 (ROW) and 101 (DONE) are success; every other code a failure of its kind.
  static StoreResult FromSqlite(int code);

  bool ok() const { return error_ == StoreError::None; }
  explicit operator bool() const { return ok(); }
  StoreError error() const { return error_; }
  int sqlite_code() const { return sqlite_code_; }
  // For messages: "the database file is damaged (SQLite code 11)", "the database is read-only ...".
  std::string Describe() const;

 private:
  StoreResult(StoreError error, int code) : error_(error), sqlite_code_(code) {}
  StoreError error_ = StoreError::None;
  int sqlite_code_ = 0;
};

// A value read from the store, or why there is none.
template <typename T>
class [[nodiscard]] StoreValue {
 public:
  StoreValue(T value) : value_(std::move(value)) {}  // NOLINT: a read value converts
  StoreValue(StoreResult failure) : status_(failure) {}  // NOLINT: so does a failure
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  T value_or(T fallback) const { return value_ ? *value_ : fallback; }
  StoreResult status() const { return value_ ? StoreResult() : status_; }
  // Equal only to a value that was read.
  friend bool operator==(const StoreValue& a, const T& b) { return a.ok() && *a == b; }

 private:
  std::optional<T> value_;
  StoreResult status_ = StoreResult::Failed(StoreError::Other);
};

}  // namespace tavrick
