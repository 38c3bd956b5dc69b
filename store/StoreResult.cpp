/*
 * Turns SQLite result codes into the store's error kinds, and a result into a message for the
 * user; the SQLite code is kept beside the kind so the message can name it.
 */
#include "store/StoreResult.h"

#include <sqlite3.h>

namespace tavrick {

StoreResult StoreResult::FromSqlite(int code) {
  // Example: SQLITE_IOERR_READ is 266; 266 & 0xFF is 10, SQLITE_IOERR, so it maps to Io while 266
  // is kept as the code.
  switch (code & 0xFF) {  // extended codes carry the primary one in their low byte
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return StoreResult();
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Failed(StoreError::Damaged, code);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return Failed(StoreError::ReadOnly, code);
    case SQLITE_FULL: return Failed(StoreError::Full, code);
    case SQLITE_IOERR: return Failed(StoreError::Io, code);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failed(StoreError::Busy, code);
    default: return Failed(StoreError::Other, code);
  }
}

std::string StoreResult::Describe() const {
  std::string text;
  switch (error_) {
    case StoreError::None: return "stored";
    case StoreError::NotOpen: return "no settings database is open";
    case StoreError::NotFound: return "the setting is not in the database";
    case StoreError::Damaged: text = "the database file is damaged"; break;
    case StoreError::ReadOnly: text = "the database file cannot be written (read-only)"; break;
    case StoreError::Full: text = "the disk is full"; break;
    case StoreError::Io: text = "the database file could not be read or written (I/O error)"; break;
    case StoreError::Busy: text = "the database is locked by another program"; break;
    case StoreError::Other: text = "the database refused the operation"; break;
  }
  // Success, NotOpen and NotFound return above without a code; other kinds add it only when
  // nonzero, so Failed(StoreError::Full) reads just "the disk is full".
  if (sqlite_code_ != 0) text += " (SQLite code " + std::to_string(sqlite_code_) + ")";
  return text;
}

}  // namespace tavrick
