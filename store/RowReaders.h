#pragma once
// One reader per record type of the settings database: the record's fields by column name,
// matched to a statement's result columns once, then read row by row. The rows are read by
// name, so the column order of a table (or of a file another program wrote) does not matter,
// and a column the table lacks reads as 0 or "".
#include <array>
#include <cstddef>
#include <string>

#include "store/Records.h"
#include "store/SQLiteDB.h"

namespace tavrick {

template <class Record>
struct RowColumn {
  const char* name;
  void (*read)(const SQLiteStatement& s, int index, Record& r);
};

template <class Record, int32_t Record::*Field>
void ReadIntColumn(const SQLiteStatement& s, int index, Record& r) {
  r.*Field = s.ColumnInt(index);
}

template <class Record, std::string Record::*Field>
void ReadTextColumn(const SQLiteStatement& s, int index, Record& r) {
  r.*Field = s.ColumnString(index);
}

// The columns are matched at the first row read, not at the prepare: SQLite compiles a
// statement again when the schema changed under it (another connection rebuilt a table), and
// only then does "*" stand for the table's present columns.
template <class Record, size_t N>
class RowReader {
 public:
  explicit RowReader(const std::array<RowColumn<Record>, N>& columns) : columns_(columns) {}
  void Read(const SQLiteStatement& s, Record& r) const {
    if (!matched_) {
      for (size_t i = 0; i < N; ++i) index_[i] = s.ColumnIndex(columns_[i].name);
      matched_ = true;
    }
    for (size_t i = 0; i < N; ++i) columns_[i].read(s, index_[i], r);
  }
  Record Read(const SQLiteStatement& s) const {
    Record r;
    Read(s, r);
    return r;
  }

 private:
  const std::array<RowColumn<Record>, N>& columns_;
  mutable std::array<int, N> index_{};
  mutable bool matched_ = false;
};

// The readers of the store's tables, one per statement.
RowReader<ProfileRecord, 5> ProfileReader();
RowReader<KeyAssignment, 11> KeyAssignmentReader();
RowReader<LightModeRecord, 19> LightModeReader();
RowReader<MacroInfo, 6> MacroInfoReader();
RowReader<MacroRecord, 7> MacroRecordReader();

}  // namespace tavrick
