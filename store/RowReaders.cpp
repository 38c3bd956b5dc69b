/*
 * Five column tables, one for each record type of the settings database, each pairing a
 * result-column name with a function that stores that column into one field of the record. The
 * public factories wrap a table in a RowReader, which looks up every name's index on its first row
 * and then calls each function for every row. The tables sit at namespace scope because RowReader
 * keeps only a reference to its array, so each table must outlive every reader made from it.
 */
#include "store/RowReaders.h"

namespace tavrick {
namespace {

// The colour columns go into the array color_value, whose elements a pointer-to-member template
// cannot name one by one, so N picks the slot: "color_value3" is read with ReadColor<2> into index
// 2.
template <int N>
void ReadColor(const SQLiteStatement& s, int index, LightModeRecord& r) {
  r.color_value[N] = s.ColumnInt(index);
}

// The names must match the table's column names exactly: a name the query does not return gets
// index -1, and ColumnInt and ColumnString then give 0 and "" for that field.
const std::array<RowColumn<ProfileRecord>, 5> kProfileColumns{{
    {"profile", ReadIntColumn<ProfileRecord, &ProfileRecord::profile>},
    {"name", ReadTextColumn<ProfileRecord, &ProfileRecord::name>},
    {"status", ReadIntColumn<ProfileRecord, &ProfileRecord::status>},
    {"app", ReadTextColumn<ProfileRecord, &ProfileRecord::app>},
    {"type", ReadIntColumn<ProfileRecord, &ProfileRecord::type>},
}};

const std::array<RowColumn<KeyAssignment>, 11> kKeyColumns{{
    {"key_id", ReadIntColumn<KeyAssignment, &KeyAssignment::key_id>},
    {"profile", ReadIntColumn<KeyAssignment, &KeyAssignment::profile>},
    {"fn_layer", ReadIntColumn<KeyAssignment, &KeyAssignment::fn_layer>},
    {"key_code", ReadIntColumn<KeyAssignment, &KeyAssignment::key_code>},
    {"layout_value", ReadIntColumn<KeyAssignment, &KeyAssignment::layout_value>},
    {"layout_desc", ReadTextColumn<KeyAssignment, &KeyAssignment::layout_desc>},
    {"macro_type", ReadIntColumn<KeyAssignment, &KeyAssignment::macro_type>},
    {"macro_value", ReadIntColumn<KeyAssignment, &KeyAssignment::macro_value>},
    {"macro_value2", ReadIntColumn<KeyAssignment, &KeyAssignment::macro_value2>},
    {"macro_value3", ReadIntColumn<KeyAssignment, &KeyAssignment::macro_value3>},
    {"macro_desc", ReadTextColumn<KeyAssignment, &KeyAssignment::macro_desc>},
}};

// Nineteen entries, seven of them the ReadColor slots 0 to 6; the size 19 in this type is also the
// N of LightModeReader's return type, so adding a column changes both.
const std::array<RowColumn<LightModeRecord>, 19> kLightColumns{{
    {"light_id", ReadIntColumn<LightModeRecord, &LightModeRecord::light_id>},
    {"profile", ReadIntColumn<LightModeRecord, &LightModeRecord::profile>},
    {"name", ReadTextColumn<LightModeRecord, &LightModeRecord::name>},
    {"mode", ReadIntColumn<LightModeRecord, &LightModeRecord::mode>},
    {"brightness", ReadIntColumn<LightModeRecord, &LightModeRecord::brightness>},
    {"speed", ReadIntColumn<LightModeRecord, &LightModeRecord::speed>},
    {"direction", ReadIntColumn<LightModeRecord, &LightModeRecord::direction>},
    {"colorful", ReadIntColumn<LightModeRecord, &LightModeRecord::colorful>},
    {"colorindex", ReadIntColumn<LightModeRecord, &LightModeRecord::colorindex>},
    {"color_value1", ReadColor<0>},
    {"color_value2", ReadColor<1>},
    {"color_value3", ReadColor<2>},
    {"color_value4", ReadColor<3>},
    {"color_value5", ReadColor<4>},
    {"color_value6", ReadColor<5>},
    {"color_value7", ReadColor<6>},
    {"config_func", ReadIntColumn<LightModeRecord, &LightModeRecord::config_func>},
    {"reserved", ReadIntColumn<LightModeRecord, &LightModeRecord::reserved>},
    {"status", ReadIntColumn<LightModeRecord, &LightModeRecord::status>},
}};

const std::array<RowColumn<MacroInfo>, 6> kMacroColumns{{
    {"macro_id", ReadIntColumn<MacroInfo, &MacroInfo::macro_id>},
    {"name", ReadTextColumn<MacroInfo, &MacroInfo::name>},
    {"play_type", ReadIntColumn<MacroInfo, &MacroInfo::play_type>},
    {"play_times", ReadIntColumn<MacroInfo, &MacroInfo::play_times>},
    {"delay_type", ReadIntColumn<MacroInfo, &MacroInfo::delay_type>},
    {"delay_time", ReadIntColumn<MacroInfo, &MacroInfo::delay_time>},
}};

const std::array<RowColumn<MacroRecord>, 7> kMacroRecordColumns{{
    {"record_id", ReadIntColumn<MacroRecord, &MacroRecord::record_id>},
    {"macro_id", ReadIntColumn<MacroRecord, &MacroRecord::macro_id>},
    {"type", ReadIntColumn<MacroRecord, &MacroRecord::type>},
    {"record_index", ReadIntColumn<MacroRecord, &MacroRecord::record_index>},
    {"desc", ReadTextColumn<MacroRecord, &MacroRecord::desc>},
    {"value", ReadIntColumn<MacroRecord, &MacroRecord::value>},
    {"delay_time", ReadIntColumn<MacroRecord, &MacroRecord::delay_time>},
}};

}  // namespace

// Each call gives a fresh reader with its own empty index cache; a reader is meant for one
// statement, because once matched it keeps that statement's column indexes for every later row.
RowReader<ProfileRecord, 5> ProfileReader() { return RowReader(kProfileColumns); }
RowReader<KeyAssignment, 11> KeyAssignmentReader() { return RowReader(kKeyColumns); }
RowReader<LightModeRecord, 19> LightModeReader() { return RowReader(kLightColumns); }
RowReader<MacroInfo, 6> MacroInfoReader() { return RowReader(kMacroColumns); }
RowReader<MacroRecord, 7> MacroRecordReader() { return RowReader(kMacroRecordColumns); }

}  // namespace tavrick
