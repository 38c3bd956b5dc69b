// The macro page's menu (1709) moving macros in and out of files through our own file dialog,
// over a real settings database: the exact bytes written under the suggested names, imported
// macros joining the list and the button page's selector, and refused or unwritable files
// that show their message and leave every table, the list and the selector as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/ui/MacroPageRig.h"
#include "ui/dialogs/LumetFileDlg.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/core/MControlFont.h"

namespace tavrick::ui {
namespace {

using namespace DUI;
using namespace macro_rig;

constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

class MacroFilesTest : public MacroPageTest {
 public:
  void SetUp() override {
    home_ = rig_.folder.File("home");
    std::filesystem::create_directories(home_);
    env_.Set("TAVRICK_FILE_DIALOG", "lumet").Set("HOME", home_);
    MacroPageTest::SetUp();
  }

  // What one run of the file dialog saw and what came after it.
  struct Seen {
    bool fileDialog = false;
    std::string suggested;  // the name field as the dialog opened
    bool box = false;
    std::string boxTitle, boxText;
    bool stuck = false;  // the file dialog did not take the answer
  };

  // Menu item `item` as the macro menu reports it, the file dialog answered with `name` (a
  // path; empty: Esc), and the message box that follows read and closed.
  Seen Menu(int item, const std::string& name) {
    Seen seen;
    WhenOpen(LumetFileDlg::kWindowTitle, [&seen, name](HWND h) {
      Headless::Pump();
      seen.fileDialog = true;
      auto* dialog = reinterpret_cast<MDialog*>(Native::GetWindowLongPtr(h, GWLP_USERDATA));
      auto* field = dynamic_cast<MEdit*>(dialog->GetControl(LumetFileDlg::kNameId));
      if (field) seen.suggested = field->GetEditText();
      if (name.empty()) {
        Headless::KeyPress(kScanEsc);
      } else {
        if (field) field->SetEditText(name);
        Headless::KeyPress(kScanEnter);
      }
      ReadBox(seen);
    }, 5000);
    Native::PostMessage(window_.Host().GetSafeHwnd(), M::kMacroMenuMessage, 0, item);
    Pump();
    Pump();
    EXPECT_FALSE(seen.stuck) << name;
    return seen;
  }
  // Once the file dialog is gone: reads and closes the message box, or finds none. A file
  // dialog that is still open after many turns did not take its answer: it is cancelled.
  static void ReadBox(Seen& seen, int turns = 2000) {
    Native::PostTask([&seen, turns] {
      if (HWND box = Native::FindWindow("MWindow", CUIMessageBox::kWindowTitle)) {
        seen.box = true;
        auto* d = reinterpret_cast<MDialog*>(Native::GetWindowLongPtr(box, GWLP_USERDATA));
        if (auto* t = dynamic_cast<MControlFont*>(d->GetControl(CUIMessageBox::kTitleId))) seen.boxTitle = t->GetTitle();
        if (auto* t = dynamic_cast<MControlFont*>(d->GetControl(CUIMessageBox::kMessageId))) seen.boxText = t->GetTitle();
        Headless::KeyPress(kScanEnter);
        return;
      }
      if (HWND dialog = Native::FindWindow("MWindow", LumetFileDlg::kWindowTitle)) {
        if (turns > 0) return ReadBox(seen, turns - 1);
        seen.stuck = true;
        Native::PostMessage(dialog, WM_CLOSE, 0, 0);
      }
    });
  }

  std::string Home(const std::string& name) const { return home_ + "/" + name; }
  std::string Read(const std::string& name) const {
    std::ifstream in(Home(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Home(name), std::ios::binary) << text;
  }
  int AddMacro(const std::string& name, int play_type, int play_times, int delay_type, int delay_time,
               const std::vector<MacroEventRow>& rows) {
    const int id = MakeMacro(name, rows);
    MacroInfo info;
    info.macro_id = id;
    info.name = name;
    info.play_type = play_type;
    info.play_times = play_times;
    info.delay_type = delay_type;
    info.delay_time = delay_time;
    EXPECT_TRUE(rig_.db.UpdateMacro(info).ok());
    return id;
  }

  test::ScopedEnv env_;
  std::string home_;
};

const std::vector<MacroEventRow> kBurstRows = {
    {std::string(kDown) + "A", 2, 65, 5}, {"100 ms", 1, 100, 6}, {std::string(kUp) + "A", 3, 65, 5}};
const char kBurstInfo[] = "macro_name=\"Burst\" macro_type=\"2\" play_times=\"3\" delay_type=\"2\" delay_time=\"15\"";
const char kEmptyInfo[] = "macro_name=\"Empty\" macro_type=\"0\" play_times=\"1\" delay_type=\"1\" delay_time=\"0\"";
const char kBurstItems[] =
    "<item desc=\"\xE2\x86\x93  A\" index=\"0\" type=\"2\" value=\"65\" timestamp=\"5\"/>\r\n"
    "<item desc=\"100 ms\" index=\"1\" type=\"1\" value=\"100\" timestamp=\"6\"/>\r\n"
    "<item desc=\"\xE2\x86\x91  A\" index=\"2\" type=\"3\" value=\"65\" timestamp=\"5\"/>\r\n";

TEST_F(MacroFilesTest, ExportsAreWrittenExactlyAndImportsJoinTheListAndTheSelector) {
  const int burst = AddMacro("Burst", 2, 3, 2, 15, kBurstRows);
  AddMacro("Empty", 0, 1, 1, 0, {});
  page_->Refresh();
  buttons_->Refresh();
  ASSERT_EQ(page_->ShownMacro(), burst);

  const Seen one = Menu(M::kItemExport, Home("one.xml"));
  EXPECT_TRUE(one.fileDialog);
  EXPECT_EQ(one.suggested, "Burst.xml");
  EXPECT_FALSE(one.box) << one.boxText;
  EXPECT_EQ(Read("one.xml"), std::string(kDecl) + "<macro>\r\n<macroinfo " + kBurstInfo +
                                 "/>\r\n<macroitems>\r\n" + kBurstItems + "</macroitems>\r\n</macro>\r\n");
  const Seen all = Menu(M::kItemExportList, Home("all.xml"));
  EXPECT_EQ(all.suggested, "Macros.xml");
  EXPECT_FALSE(all.box) << all.boxText;
  EXPECT_EQ(Read("all.xml"), std::string(kDecl) + "<macro>\r\n<macro_item " + kBurstInfo + ">\r\n<record_item>\r\n" +
                                 kBurstItems + "</record_item>\r\n</macro_item>\r\n<macro_item " + kEmptyInfo +
                                 "/>\r\n</macro>\r\n");

  // One macro back: a new row, shown, with the same events and play settings.
  const Seen in = Menu(M::kItemImport, Home("one.xml"));
  EXPECT_TRUE(in.fileDialog);
  EXPECT_FALSE(in.box) << in.boxText;
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"Burst", "Empty", "Burst"}));
  EXPECT_EQ(SelectorItems(), MacroNames());
  const int imported = page_->ShownMacro();
  EXPECT_NE(imported, burst);
  EXPECT_EQ(Get<MacroList>(M::kMacroList)->GetCurSel(), 2);
  EXPECT_EQ(StoredRows(imported), StoredRows(burst));
  EXPECT_EQ(ListRows(), StoredRows(burst));
  const MacroInfo got = Stored(imported);
  EXPECT_EQ(std::vector<int>({got.play_type, got.play_times, got.delay_type, got.delay_time}),
            std::vector<int>({2, 3, 2, 15}));
  // The list file: both macros in file order, the first of them shown.
  const Seen list = Menu(M::kItemImportList, Home("all.xml"));
  EXPECT_FALSE(list.box) << list.boxText;
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"Burst", "Empty", "Burst", "Burst", "Empty"}));
  EXPECT_EQ(SelectorItems(), MacroNames());
  EXPECT_EQ(Get<MacroList>(M::kMacroList)->GetCurSel(), 3);
  EXPECT_EQ(ListRows(), StoredRows(burst));
}

TEST_F(MacroFilesTest, RefusedAndUnwritableFilesSayWhyAndChangeNothing) {
  const int burst = AddMacro("Burst", 2, 3, 2, 15, kBurstRows);
  page_->Refresh();
  buttons_->Refresh();
  std::string many;
  for (int i = 0; i < 102; ++i) many += "<item type=\"" + std::to_string(2 + i % 2) + "\" value=\"65\"/>";
  const std::string play = "macro_type=\"0\" play_times=\"1\" delay_type=\"0\" delay_time=\"0\"";
  auto one = [&](const std::string& info, const std::string& items) {
    return "<macro><macroinfo " + info + "/><macroitems>" + items + "</macroitems></macro>";
  };
  std::string name121;
  for (int i = 0; i < 121; ++i) name121 += "x";
  Write("broken.xml", "<macro><macroinfo macro_name=\"x\"");
  Write("type9.xml", one("macro_name=\"x\" " + play, "<item type=\"2\" value=\"65\"/><item type=\"9\" value=\"1\"/>"));
  Write("many.xml", one("macro_name=\"x\" " + play, many));
  Write("long.xml", one("macro_name=\"" + name121 + "\" " + play, ""));
  // The first macro of the list is fine: it must not be stored without the second.
  Write("list.xml", "<macro><macro_item macro_name=\"a\" " + play + "/><macro_item macro_name=\"b\" " +
                        "macro_type=\"0\" play_times=\"256\" delay_type=\"0\" delay_time=\"0\"/></macro>");
  Write("fine.xml", one("macro_name=\"Fine\" " + play, "<item type=\"2\" value=\"66\"/>"));
  // A plain file where a folder would be: nothing can be written below it, even as root.
  Write("plain", "not a folder");
  Write("kept.xml", "old contents");

  const std::string refused = "The file holds a value this mouse cannot use (";
  const std::string nothing = "); nothing was imported.";
  const struct {
    const char* name;
    int item;
    std::string path;  // empty: the dialog is cancelled
    const char* title;
    std::string text;  // empty: no message
  } cases[] = {
      {"import cancelled", M::kItemImport, "", "", ""},
      {"export cancelled", M::kItemExport, "", "", ""},
      {"not well formed", M::kItemImport, Home("broken.xml"), "Import",
       "This is not a readable exchange file; nothing was imported."},
      {"event type 9", M::kItemImport, Home("type9.xml"), "Import",
       refused + "macroitems/item[2] type=\"9\"" + nothing},
      {"102 events", M::kItemImport, Home("many.xml"), "Import",
       refused + "macroitems/item[102]: more than 101 events that are not pauses" + nothing},
      {"a 121-unit name", M::kItemImport, Home("long.xml"), "Import",
       refused + "macroinfo macro_name=\"" + name121 + "\"" + nothing},
      {"play count 256 in the second macro", M::kItemImportList, Home("list.xml"), "Import",
       refused + "macro_item[2] play_times=\"256\"" + nothing},
      {"export below a plain file", M::kItemExport, Home("plain/Burst.xml"), "Export",
       "The file could not be written."},
      {"list export below a plain file", M::kItemExportList, Home("plain/Macros.xml"), "Export",
       "The file could not be written."},
  };
  auto check = [&](const char* name, int item, const std::string& path, const char* title, const std::string& text) {
    SCOPED_TRACE(name);
    const test::Rows before = test::DumpDatabase(rig_.db.Path());
    const std::vector<std::string> names = MacroNames();
    const std::vector<Row> rows = ListRows();
    const size_t writes = rig_.emu->WrittenReports(unit_).size();
    const Seen seen = Menu(item, path);
    EXPECT_TRUE(seen.fileDialog);
    EXPECT_EQ(seen.box, !text.empty());
    EXPECT_EQ(seen.boxTitle, title);
    EXPECT_EQ(seen.boxText, text);
    EXPECT_EQ(test::DumpDatabase(rig_.db.Path()), before);
    EXPECT_EQ(MacroNames(), names);
    EXPECT_EQ(SelectorItems(), names);
    EXPECT_EQ(page_->ShownMacro(), burst);
    EXPECT_EQ(ListRows(), rows);
    EXPECT_EQ(rig_.emu->WrittenReports(unit_).size(), writes);
    EXPECT_EQ(Read("kept.xml"), "old contents");
  };
  for (const auto& c : cases) check(c.name, c.item, c.path, c.title, c.text);
  EXPECT_FALSE(std::filesystem::exists(Home("Burst.xml")));
  EXPECT_FALSE(std::filesystem::exists(Home("Macros.xml")));

  // A database that refuses the events of an otherwise fine file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(rig_.db.Path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "CREATE TRIGGER no_events BEFORE INSERT ON t_macrorecord "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  check("the database refuses", M::kItemImport, Home("fine.xml"), "Import",
        "The settings could not be stored; nothing was imported.");
}

}  // namespace
}  // namespace tavrick::ui
