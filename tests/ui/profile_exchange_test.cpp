// Profile files from the profile dialog, over the main window, the emulated mouse and the
// model's SQLite file: export and import through our own file dialog, cancel, a refused file,
// a write that really fails, and what an import sends to the mouse.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/dialogs/LumetFileDlg.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ProfileDlg.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MEdit.h"
#include "widgets/core/MControlFont.h"

namespace tavrick::ui {
namespace {

using DUI::CPoint;
namespace Headless = DUI::Headless;
namespace Native = DUI::Native;

constexpr int kScanEnter = 40, kScanEsc = 41;
constexpr int kImport = 1, kExport = 2;

DUI::MDialog* DialogOf(DUI::HWND h) {
  return reinterpret_cast<DUI::MDialog*>(Native::GetWindowLongPtr(h, DUI::GWLP_USERDATA));
}

class ProfileExchange : public MainWindowRig {
 protected:
  void SetUp() override {
    MainWindowRig::SetUp();
    home_ = folder_.File("home");
    std::filesystem::create_directories(home_);
    env_.Set("TAVRICK_FILE_DIALOG", "lumet").Set("HOME", home_);
    unit_ = emu_->Plug(emu::VelaWired());
    StartWindow();
    ASSERT_TRUE(PumpUntil([&] { return window_->Worker().Presence() && View().pagesShown; }));
    Settle();
  }

  SettingsDatabase& Db() { return window_->Database(); }
  std::string DbPath() { return folder_.File("data/tavrick/db/vela_data1.db"); }
  std::string Home(const std::string& name) const { return home_ + "/" + name; }
  std::string Label() const { return View().w.profile->GetTitle(); }
  std::string Setting(int profile, const char* key) {
    std::string v;
    (void)Db().GetConfigValue(profile, key, v);
    return v;
  }

  // What one run of the file dialog saw and what came after it.
  struct Seen {
    bool fileDialog = false;
    bool dismissed = false;
    std::string suggested;  // the name field as the dialog opened
    bool box = false;
    std::string boxTitle, boxText;
  };

  // Runs fn in whatever loop turns next once a window of that title exists (about 5 s).
  static void WhenOpen(const std::string& title, std::function<void(DUI::HWND)> fn, int turns = 5000) {
    Native::PostTask([title, fn, turns] {
      if (DUI::HWND h = Native::FindWindow("MWindow", title)) return fn(h);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (turns > 0) WhenOpen(title, fn, turns - 1);
    });
  }
  // Once the file dialog is gone: reads and closes the message box the exchange shows, or
  // finds none. Until the file dialog has closed it looks again.
  static void ReadBox(Seen& seen) {
    Native::PostTask([&seen] {
      if (DUI::HWND box = Native::FindWindow("MWindow", CUIMessageBox::kWindowTitle)) {
        seen.box = true;
        DUI::MDialog* d = DialogOf(box);
        if (auto* t = dynamic_cast<DUI::MControlFont*>(d->GetControl(CUIMessageBox::kTitleId))) seen.boxTitle = t->GetTitle();
        if (auto* t = dynamic_cast<DUI::MControlFont*>(d->GetControl(CUIMessageBox::kMessageId))) seen.boxText = t->GetTitle();
        Headless::KeyPress(kScanEnter);
        return;
      }
      if (Native::FindWindow("MWindow", LumetFileDlg::kWindowTitle)) ReadBox(seen);
    });
  }
  // Answers the file dialog that opens next: the name typed, then Enter; an empty name is Esc.
  // meanwhile runs while the dialog is open, before the answer.
  static void Answer(Seen& seen, const std::string& name, std::function<void()> meanwhile = {}) {
    WhenOpen(LumetFileDlg::kWindowTitle, [&seen, name, meanwhile](DUI::HWND h) {
      if (meanwhile) {
        meanwhile();
        if (!Native::IsWindow(h)) {
          seen.dismissed = true;  // what happened meanwhile closed the dialog
          return;
        }
      }
      Headless::Pump();
      seen.fileDialog = true;
      auto* field = dynamic_cast<DUI::MEdit*>(DialogOf(h)->GetControl(LumetFileDlg::kNameId));
      if (field) seen.suggested = field->GetEditText();
      if (name.empty()) {
        Headless::KeyPress(kScanEsc);
      } else {
        if (field) field->SetEditText(name);
        Headless::KeyPress(kScanEnter);
      }
      ReadBox(seen);
    });
  }
  // The profile dialog's report (1705) as the main window receives it after the dialog's loop.
  Seen Exchange(int kind, int profile, const std::string& name, std::function<void()> meanwhile = {}) {
    Seen seen;
    Answer(seen, name, std::move(meanwhile));
    Native::PostMessage(window_->GetSafeHwnd(), kProfileDialogMessage, kind, profile);
    Headless::Pump();
    Headless::Pump();  // a watcher left over once nothing was open
    return seen;
  }

  // A profile file with a button row for key 2, the level count and a report rate.
  static std::string ProfileFile(const std::string& dpiCount, const std::string& keyCode = "2") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"x\"><keyitems>"
           "<item key_code=\"" + keyCode + "\" macro_type=\"4\" macro_value=\"777\" macro_value2=\"0\" "
           "macro_value3=\"0\" macro_desc=\"From elsewhere\"/></keyitems>"
           "<Mouse_DPI dpi_flag=\"3\" dpi_index=\"1\" dpi_count=\"" + dpiCount + "\"></Mouse_DPI>"
           "<Mouse><report_rate value=\"8\"/></Mouse></profileinfo></profile>";
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(Home(name), std::ios::binary) << text; }

  std::string home_;
  int unit_ = 0;
};

TEST_F(ProfileExchange, ExportWritesTheSelectedProfileUnderItsShownName) {
  ASSERT_TRUE(Db().RenameProfile(2, "Gaming"));
  ASSERT_TRUE(Db().SetConfigValue(2, "dpi_count", "2"));
  ASSERT_TRUE(Db().SetConfigValue(1, "dpi_count", "5"));
  const Seen seen = Exchange(kExport, 2, Home("out.xml"));
  EXPECT_TRUE(seen.fileDialog);
  EXPECT_EQ(seen.suggested, "Gaming.xml");
  EXPECT_FALSE(seen.box) << seen.boxText;
  const std::string file = folder_.Read("home/out.xml");
  EXPECT_NE(file.find("<profileinfo name=\"Gaming\">"), std::string::npos) << file;
  EXPECT_NE(file.find("dpi_count=\"2\""), std::string::npos) << "profile 2's settings, not the current one's";
  // A default name is offered as the label shows it.
  const Seen first = Exchange(kExport, 1, "");
  EXPECT_EQ(first.suggested, "Profile 1.xml");
  EXPECT_EQ(Db().GetActiveProfile(), 1);
}

TEST_F(ProfileExchange, CancelAndFailedWritesChangeNothing) {
  // A plain file where a folder would be: nothing can be written below it, even as root.
  Write("plain", "not a folder");
  Write("kept.xml", "old contents");
  const test::Rows before = test::DumpDatabase(DbPath());
  const struct {
    const char* name;
    int kind;
    std::string typed;
    bool box;
    const char* title;
    const char* text;
  } cases[] = {
      {"export cancelled", kExport, "", false, "", ""},
      {"import cancelled", kImport, "", false, "", ""},
      {"export below a plain file", kExport, Home("plain/p.xml"), true, "Export", "The file could not be written."},
  };
  for (const auto& c : cases) {
    const Seen seen = Exchange(c.kind, 1, c.typed);
    EXPECT_TRUE(seen.fileDialog) << c.name;
    EXPECT_EQ(seen.box, c.box) << c.name;
    EXPECT_EQ(seen.boxTitle, c.title) << c.name;
    EXPECT_EQ(seen.boxText, c.text) << c.name;
    EXPECT_EQ(test::DumpDatabase(DbPath()), before) << c.name;
    EXPECT_EQ(folder_.Read("home/kept.xml"), "old contents") << c.name;
    EXPECT_FALSE(std::filesystem::exists(Home("Profile 1.xml"))) << c.name;
  }
}

TEST_F(ProfileExchange, RefusedImportsSayWhyAndStoreNothing) {
  Write("broken.xml", "<profile><profileinfo>");
  Write("zero.xml", ProfileFile("0"));
  Write("foreign key.xml", ProfileFile("3", "40"));
  Write("Fine.xml", ProfileFile("3"));
  // A database that refuses the rename, the import's first write.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "CREATE TRIGGER no_rename BEFORE UPDATE OF name ON t_profile_data "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  const test::Rows before = test::DumpDatabase(DbPath());
  const std::string label = Label();
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"broken.xml", "This is not a readable exchange file; nothing was imported."},
      {"zero.xml", "The file holds a value this mouse cannot use (Mouse_DPI dpi_count=\"0\"); nothing was "
                   "imported."},
      {"foreign key.xml", "The file holds a value this mouse cannot use (keyitems/item[1] key_code=\"40\"); "
                          "nothing was imported."},
      {"Fine.xml", "The settings could not be stored; nothing was imported."},
  };
  for (const auto& c : cases) {
    const size_t writes = emu_->WrittenReports(unit_).size();
    const Seen seen = Exchange(kImport, 1, Home(c.file));
    EXPECT_TRUE(seen.box) << c.file;
    EXPECT_EQ(seen.boxTitle, "Import") << c.file;
    EXPECT_EQ(seen.boxText, c.text) << c.file;
    Settle();
    EXPECT_EQ(test::DumpDatabase(DbPath()), before) << c.file;
    EXPECT_EQ(Label(), label) << c.file;
    EXPECT_EQ(emu_->WrittenReports(unit_).size(), writes) << c.file << ": nothing was sent";
  }
}

TEST_F(ProfileExchange, ImportIntoTheCurrentProfileIsShownAndSent) {
  Write("Gaming.xml", ProfileFile("3"));
  ASSERT_EQ(Db().GetActiveProfile(), 1);
  const Seen seen = Exchange(kImport, 1, Home("Gaming.xml"));
  EXPECT_FALSE(seen.box) << seen.boxText;
  EXPECT_EQ(Db().GetProfileName(1), "Gaming");
  EXPECT_EQ(Label(), "Gaming");
  EXPECT_EQ(Setting(1, "dpi_count"), "3");
  std::vector<KeyAssignment> keys;
  ASSERT_EQ(Db().ListKeyAssignments(1, keys), 1);
  EXPECT_EQ(keys[0].key_code, 2);
  EXPECT_EQ(keys[0].macro_value, 777);
  // The profile reaches the mouse: three levels, the second one current.
  ASSERT_TRUE(PumpUntil([&] { return emu_->Settings(unit_).dpi_levels == 0x13; }))
      << std::hex << int(emu_->Settings(unit_).dpi_levels);
}

TEST_F(ProfileExchange, ImportIntoAnotherProfileStaysOffTheMouse) {
  Write("Night.xml", ProfileFile("2"));
  const std::string label = Label();
  const size_t writes = emu_->WrittenReports(unit_).size();
  const Seen seen = Exchange(kImport, 3, Home("Night.xml"));
  EXPECT_FALSE(seen.box) << seen.boxText;
  Settle();
  EXPECT_EQ(Db().GetProfileName(3), "Night");
  EXPECT_EQ(Setting(3, "dpi_count"), "2");
  EXPECT_EQ(Db().GetActiveProfile(), 1);
  EXPECT_EQ(Label(), label);
  EXPECT_EQ(emu_->WrittenReports(unit_).size(), writes);
}

TEST_F(ProfileExchange, AModelSwitchWhileTheDialogIsOpenTouchesNeitherStore) {
  // The Vela goes away while the file is being chosen and the Kestrel becomes current: the
  // chooser is dismissed with the other pop-ups, or the import is refused; either way the
  // file for the Vela's profile 1 is written into neither store.
  emu_->Plug(emu::KestrelWired());
  Settle();
  Write("Gaming.xml", ProfileFile("3"));
  auto switchModel = [this] {
    emu_->Unplug(unit_);
    ASSERT_TRUE(PumpUntil([&] { return View().currentType == 2 && window_->Worker().QueuedCount() == 0; }));
    ASSERT_EQ(Db().GetProfileName(1), "Profile 1");
  };
  const test::Rows vela = test::DumpDatabase(DbPath());
  const Seen seen = Exchange(kImport, 1, Home("Gaming.xml"), switchModel);
  EXPECT_TRUE(seen.dismissed || seen.boxText == "The settings could not be stored; nothing was imported.")
      << seen.boxText;
  Settle();
  EXPECT_EQ(test::DumpDatabase(DbPath()), vela);
  ASSERT_NE(Db().Path().find("kestrel"), std::string::npos);
  EXPECT_NE(Db().GetProfileName(1), "Gaming") << "the Kestrel's profile 1 is not renamed";
}

TEST_F(ProfileExchange, TheDialogsExportButtonLeadsToTheFileDialog) {
  // The whole way: selector, Export in the profile dialog, our file dialog, the file.
  Seen seen;
  WhenOpen(ProfileDlg::kWindowTitle, [&seen, this](DUI::HWND dlg) {
    Headless::Pump();
    CPoint pt(110, ProfileDlg::kHeight - 20);
    Native::ClientToScreen(dlg, &pt);
    Headless::MouseMove(pt);
    Headless::Click(Headless::Button::Left, pt);
    Answer(seen, Home("via dialog.xml"));
  });
  const DUI::CRect r = View().w.profile->GetWindowPosRect();
  Headless::Click(Headless::Button::Left, Screen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
  Headless::Pump();
  Headless::Pump();
  EXPECT_TRUE(seen.fileDialog);
  EXPECT_EQ(seen.suggested, "Profile 1.xml");
  EXPECT_NE(folder_.Read("home/via dialog.xml").find("<profileinfo name=\"Profile 1\">"), std::string::npos);
}

}  // namespace
}  // namespace tavrick::ui
