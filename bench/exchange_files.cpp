// Exchange files at the size a heavy user reaches: 200 macros of 100 events each.
// Import (read, check, store in one transaction) is measured beside the bare inserts of the
// same rows with plain prepared sqlite3 statements in one transaction on the same kind of
// file; the goal is a ratio of at most 1.5. Exports must stay under 100 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "store/ExchangeFiles.h"
#include "store/MacroEvents.h"
#include "store/Profiles.h"
#include "store/SettingsDatabase.h"
#include "tests/support/TempFolder.h"

namespace tavrick {
namespace {

// 200 macros of 100 events give 20000 event rows per import, the item count reported.
constexpr int kMacros = 200;
constexpr int kEvents = 100;

// The event of row i: key presses and releases of the letters A to Z.
MacroRecord EventRow(int macro_id, int i) {
  // Even rows press and odd rows release the same letter: i 0 and 1 give value 65, i 2 and 3 give
  // 66, and i 52 wraps back to 65; the delay is 100000 + i.
  MacroRecord r;
  r.macro_id = macro_id;
  r.type = i % 2 == 0 ? kMacroEventKeyDown : kMacroEventKeyUp;
  r.record_index = i;
  r.value = 65 + (i / 2) % 26;
  r.delay_time = 100000 + i;
  r.desc = MacroEventText(r.type, r.value);
  return r;
}

// A database with the 200 macros and their list file.
struct Fixture {
  // folder must stay declared first, because the file paths below are built from it during member
  // initialization.
  test::TempFolder folder;
  SettingsDatabase db;
  std::string list_file = folder.File("macros.xml");
  std::string profile_file = folder.File("profile.xml");

  // Opens a database for device "bench", creates its profiles, fills 200 macros of 100 rows
  // (aborting on a failed insert) and exports them once as the list file the import reads.
  Fixture() {
    db.OpenForDevice(folder.Path(), "bench");
    InitProfiles(db, "Profile", nullptr);
    for (int m = 0; m < kMacros; ++m) {
      const int id = db.CreateMacro("Custom " + std::to_string(m + 1));
      std::vector<MacroRecord> rows;
      for (int i = 0; i < kEvents; ++i) rows.push_back(EventRow(id, i));
      if (!db.InsertMacroRecords(rows)) std::abort();
    }
    if (!ExportMacroListFile(db, list_file)) std::abort();
  }

  // Drops event rows and macros with ids above count; given that the fixture's 200 macros hold the
  // lowest ids, this removes what an iteration added.
  void RemoveMacrosAbove(int count) {
    const std::string keep = std::to_string(count);
    db.Exec(("DELETE FROM t_macrorecord WHERE macro_id > " + keep + "; DELETE FROM t_macro_data WHERE macro_id > " +
             keep)
                .c_str());
  }
};

// Each import must succeed with 200 macros; the cleanup is paused, so only reading, checking and
// storing are timed.
void BM_ImportMacroList_200x100(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    const ImportResult r = ImportMacroListFile(f.db, f.list_file);
    if (!r.ok || r.macros.size() != kMacros) state.SkipWithError("import failed");
    state.PauseTiming();
    f.RemoveMacrosAbove(kMacros);
    state.ResumeTiming();
  }
  // Items are event rows: iterations × 20000.
  state.SetItemsProcessed(state.iterations() * kMacros * kEvents);
}
BENCHMARK(BM_ImportMacroList_200x100)->Unit(benchmark::kMillisecond);

// The same rows with two prepared statements in one transaction, nothing read or checked.
void BM_PlainInserts_200x100(benchmark::State& state) {
  // A second connection to the same file, with synchronous set to NORMAL; the statements are
  // prepared inside the timed loop, so preparation is counted too.
  Fixture f;
  sqlite3* raw = nullptr;
  sqlite3_open_v2(f.db.Path().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  sqlite3_exec(raw, "PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
  std::vector<MacroRecord> rows;
  // The macro id 0 in these rows is never bound; each event takes the id of the macro row just
  // inserted.
  for (int i = 0; i < kEvents; ++i) rows.push_back(EventRow(0, i));
  for (auto _ : state) {
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* macro = nullptr;
    sqlite3_stmt* event = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO t_macro_data(name, play_type, play_times, delay_type, delay_time) VALUES (?, ?, ?, ?, ?);",
                       -1, &macro, nullptr);
    sqlite3_prepare_v2(raw,
                       "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (?, ?, ?, ?, ?, ?);",
                       -1, &event, nullptr);
    for (int m = 0; m < kMacros; ++m) {
      const std::string name = "Custom " + std::to_string(m + 1);
      sqlite3_reset(macro);
      sqlite3_bind_text(macro, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(macro, 2, 0);
      sqlite3_bind_int(macro, 3, 1);
      sqlite3_bind_int(macro, 4, 1);
      sqlite3_bind_int(macro, 5, 0);
      sqlite3_step(macro);
      const int id = static_cast<int>(sqlite3_last_insert_rowid(raw));
      for (const MacroRecord& r : rows) {
        sqlite3_reset(event);
        sqlite3_bind_int(event, 1, id);
        sqlite3_bind_int(event, 2, r.type);
        sqlite3_bind_int(event, 3, r.record_index);
        sqlite3_bind_text(event, 4, r.desc.c_str(), static_cast<int>(r.desc.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(event, 5, r.value);
        sqlite3_bind_int(event, 6, r.delay_time);
        sqlite3_step(event);
      }
    }
    sqlite3_finalize(macro);
    sqlite3_finalize(event);
    // END commits the whole iteration's inserts as one transaction, inside the timing.
    sqlite3_exec(raw, "END", nullptr, nullptr, nullptr);
    state.PauseTiming();
    f.RemoveMacrosAbove(kMacros);
    state.ResumeTiming();
  }
  sqlite3_close(raw);
  state.SetItemsProcessed(state.iterations() * kMacros * kEvents);
}
BENCHMARK(BM_PlainInserts_200x100)->Unit(benchmark::kMillisecond);

// Each export rewrites the same list file the fixture made.
void BM_ExportMacroList_200x100(benchmark::State& state) {
  Fixture f;
  for (auto _ : state)
    if (!ExportMacroListFile(f.db, f.list_file)) state.SkipWithError("export failed");
}
BENCHMARK(BM_ExportMacroList_200x100)->Unit(benchmark::kMillisecond);

// Exports macro 1, "Custom 1", with its 100 events into one file that is rewritten each iteration.
void BM_ExportMacro_100(benchmark::State& state) {
  Fixture f;
  for (auto _ : state)
    if (!ExportMacroFile(f.db, 1, "Custom 1", f.folder.File("one.xml"))) state.SkipWithError("export failed");
}
BENCHMARK(BM_ExportMacro_100)->Unit(benchmark::kMillisecond);

void BM_ExportProfile(benchmark::State& state) {
  Fixture f;
  for (auto _ : state)
    if (!ExportProfileFile(f.db, 1, "Profile", true, f.profile_file)) state.SkipWithError("export failed");
}
BENCHMARK(BM_ExportProfile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrick

BENCHMARK_MAIN();
