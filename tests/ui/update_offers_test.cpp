// The main window's update offers over the local update server on HTTPS (its certificate
// trusted through TAVRICK_UPDATE_CA), with a scratch program folder whose config.xml and
// description files point at that server, and the emulated mice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Startup.h"
#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/update/ScratchFolder.h"
#include "tests/support/update/UpdateServer.h"
#include "tests/support/update/ZipBuilder.h"
#include "tests/ui/BoxAnswers.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/dialogs/UpdateDialogs.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
using boxes::AnswerBox;
using boxes::BoxSeen;
using DUI::HWND;
namespace Native = DUI::Native;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The folder of the running test program, where the build put the program's data.
std::string BuiltProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/') + 1);
}

class UpdateOffers : public MainWindowRig {
 protected:
  // Once the progress dialog `dialog()` has failed: its line `labelId` into *failure, then its
  // close button.
  template <class Dialog>
  void ReadFailureThenClose(Dialog* (DeviceMainDlg::*dialog)() const, unsigned labelId, std::string* failure) {
    boxes::WhenTrue([this, dialog] { return (window_.get()->*dialog)() && !(window_.get()->*dialog)()->IsRunning(); },
                    [this, dialog, labelId, failure] {
                      const HWND h = (window_.get()->*dialog)()->GetSafeHwnd();
                      *failure = boxes::ControlText(boxes::DialogOf(h), labelId);
                      boxes::ClickControlOf(h, UpdateProgressDialog::kCloseId);
                    });
  }
  void SetUp() override {
    MainWindowRig::SetUp();
    ASSERT_TRUE(server_.Start(root_.path(), true, certs_.path()));
    Mkdirs({"software", "firmware", "firmware/vela", "firmware/vela/mouse"});
  }

  void Mkdirs(std::initializer_list<const char*> folders) {
    for (const char* f : folders) ASSERT_EQ(::mkdir((root_ / f).c_str(), 0755), 0) << f;
  }

  // A copy of the built program folder's data whose update addresses point at the server.
  void MakeProgramFolder(const std::string& localVersion, const std::string& softwareBase) {
    const std::string built = BuiltProgramFolder();
    const std::string program = folder_.File("program") + "/";
    ASSERT_EQ(::mkdir(program.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((program + "device").c_str(), 0755), 0);
    for (const char* shared : {"skins", "font", "language"})
      ASSERT_EQ(::symlink((built + shared).c_str(), (program + shared).c_str()), 0) << shared;
    std::string config = ReadAll(built + "config.xml");
    config = ReplaceAll(config, "http://127.0.0.1:8731/software/", softwareBase);
    config = ReplaceAll(config, "version=\"0.1.0\"", "version=\"" + localVersion + "\"");
    ASSERT_TRUE(WriteAll(program + "config.xml", config));
    for (const char* model : {"vela", "kestrel"}) {
      const std::string name = std::string("device/") + model + ".xml";
      ASSERT_TRUE(WriteAll(program + name, ReplaceAll(ReadAll(built + name), "http://127.0.0.1:8731/firmware/",
                                                      server_.BaseUrl() + "firmware/")));
    }
    env_.Set("TAVRICK_PROGRAM_FOLDER", program).Set("TAVRICK_UPDATE_CA", server_.CaFile());
  }

  // The start's software check waits for the loop's first idle turn, which an answer looking
  // for its box on every turn would never leave it: that answer starts looking from that turn.
  static void AnswerOffer(std::vector<BoxSeen>* seen, std::function<void(HWND)> act) {
    Native::PostIdleTask([seen, act] { AnswerBox(seen, act); });
  }

  void Start() {
    MainWindowOptions options;
    options.tray = false;
    // As the program reads it.
    options.http = UpdateHttpOptions(std::getenv("TAVRICK_UPDATE_CA"));
    StartWindow(std::move(options));
  }

  // The software offer the server makes: its version text and the package with an installer
  // script that leaves a marker file.
  void PublishSoftware(const std::string& version) {
    ASSERT_TRUE(test::WriteWholeFile(root_ / "software/version", version + "\r\n"));
    test::ZipBuilder zip;
    zip.AddFile("Mouse-Setup-" + version + ".exe", "#!/bin/sh\necho started > '" + Marker() + "'\n");
    ASSERT_TRUE(test::WriteWholeFile(root_ / ("software/Mouse-Setup-" + version + ".zip"), zip.Build()));
  }
  std::string Marker() { return folder_.File("installer-ran"); }

  void PublishFirmware(const std::string& version, size_t size) {
    ASSERT_TRUE(test::WriteWholeFile(root_ / "firmware/vela/mouse/version", version + "\n"));
    image_.resize(size);
    for (size_t i = 0; i < size; ++i) image_[i] = static_cast<uint8_t>(i * 7 + i / 253);
    test::ZipBuilder zip;
    zip.AddFile("firmware-" + version + ".bin", std::string(image_.begin(), image_.end()));
    ASSERT_TRUE(test::WriteWholeFile(root_ / ("firmware/vela/mouse/firmware-" + version + ".zip"), zip.Build()));
  }
  std::vector<uint8_t> Padded() const {
    std::vector<uint8_t> p = image_;
    p.resize((p.size() + 15) / 16 * 16, 0xFF);
    return p;
  }

  std::string Label(int id) const {
    const auto it = View().updateLabels.find(id);
    return it == View().updateLabels.end() ? "<unset>" : it->second;
  }
  int Button(int id) const {
    const auto it = View().updateButtons.find(id);
    return it == View().updateButtons.end() ? -1 : it->second;
  }

  test::ScratchFolder root_{"tavrick-offers-root"};
  test::ScratchFolder certs_{"tavrick-offers-cert"};
  test::LocalUpdateServer server_;
  std::vector<uint8_t> image_;
};

TEST_F(UpdateOffers, SoftwareVersionsCompareAsNumbers) {
  const struct {
    const char* local;
    const char* served;
    bool offered;
  } cases[] = {{"1.2.0", "1.1.9", false}, {"1.0.3", "1.0.10", true}};
  bool first = true;
  for (const auto& c : cases) {
    if (!first) {
      window_->Shutdown();
      window_.reset();
      ASSERT_EQ(::unlink((folder_.File("program") + "/config.xml").c_str()), 0);
      std::string config = ReadAll(BuiltProgramFolder() + "config.xml");
      config = ReplaceAll(config, "http://127.0.0.1:8731/software/", server_.BaseUrl() + "software/");
      ASSERT_TRUE(WriteAll(folder_.File("program") + "/config.xml",
                           ReplaceAll(config, "version=\"0.1.0\"", std::string("version=\"") + c.local + "\"")));
    } else {
      MakeProgramFolder(c.local, server_.BaseUrl() + "software/");
    }
    first = false;
    PublishSoftware(c.served);
    std::vector<BoxSeen> seen;
    if (c.offered) AnswerOffer(&seen, [](HWND box) { boxes::ClickControlOf(box, CUIMessageBox::kSecondButton); });
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Button(276) != -1; })) << c.served;
    if (!c.offered) {
      EXPECT_EQ(Label(275), GetLanguageText(580)) << c.served;
      EXPECT_EQ(Button(276), 0) << c.served;
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); })) << c.served;
    EXPECT_EQ(seen[0].title, GetLanguageText(581));
    EXPECT_EQ(seen[0].message, GetLanguageText(582) + ":V1.0.10, " + GetLanguageText(583));
    EXPECT_EQ(Button(276), 1);
    // Declined: nothing was downloaded.
    Settle(100ms);
    for (const auto& r : server_.Requests()) EXPECT_EQ(r.path.find(".zip"), std::string::npos) << r.path;
  }
}

// The state line shows the check's outcome in the language of the moment: a language change
// forms it again from the outcome, not from the page's first text.
TEST_F(UpdateOffers, TheSoftwareStateLineFollowsALanguageChange) {
  MakeProgramFolder("1.0.3", server_.BaseUrl() + "software/");
  PublishSoftware("1.0.10");
  std::vector<BoxSeen> seen;
  AnswerOffer(&seen, [](HWND box) { boxes::ClickControlOf(box, CUIMessageBox::kSecondButton); });
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }));
  auto line = [this] {
    auto* c = dynamic_cast<DUI::MControlFont*>(window_->GetControl(275));
    return c ? c->GetTitle() : std::string("<no control>");
  };
  EXPECT_EQ(line(), GetLanguageText(582) + ": v1.0.10");
  const std::string english = line();
  SetCurrentLanguageId(2052);
  Native::PostMessage(window_->GetSafeHwnd(), 2022, 0, 0);
  DUI::Headless::Pump();
  EXPECT_EQ(line(), GetLanguageText(582) + ": v1.0.10");
  EXPECT_NE(line(), english);
  SetCurrentLanguageId(1033);
}

// Accepted: the progress dialog shows the download, the installer runs and the program ends
// with 0. A second offer arriving while the first is open is dropped; 1694 after the dialog
// has gone is ignored.
TEST_F(UpdateOffers, AnAcceptedSoftwareOfferRunsTheInstallerAndEnds) {
  MakeProgramFolder("1.0.3", server_.BaseUrl() + "software/");
  PublishSoftware("1.0.10");
  std::vector<BoxSeen> seen;
  bool dialogSeen = false;
  AnswerOffer(&seen, [this, &dialogSeen](HWND box) {
    // A second offer while this one is asked: dropped, no second box.
    Native::PostMessage(window_->GetSafeHwnd(), 1692, 1, 1);
    boxes::WhenWindow(UpdateProcessDlg::kWindowTitle, [this, &dialogSeen](HWND) { dialogSeen = window_->SoftwareProgress() != nullptr; });
    boxes::ClickControlOf(box, CUIMessageBox::kFirstButton);
  });
  Start();
  ASSERT_TRUE(PumpUntil([&] { return window_->Exit().ExitPending(); }));
  EXPECT_EQ(window_->ExitCode(), 0);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(dialogSeen);
  ASSERT_TRUE(PumpUntil([&] { return ::access(Marker().c_str(), F_OK) == 0; }));
  EXPECT_EQ(ReadAll(Marker()), "started\n");
  Native::PostMessage(window_->GetSafeHwnd(), 1694, 0, 50);
  DUI::Headless::Pump();
  EXPECT_EQ(window_->SoftwareProgress(), nullptr);
}

// The offer question is not about the mouse: a mouse arriving while it is open (the refresh
// that follows dismisses the pop-ups) leaves it to the user, whose OK still installs.
TEST_F(UpdateOffers, ASoftwareOfferIsNotAnsweredByAMouseArriving) {
  MakeProgramFolder("1.0.3", server_.BaseUrl() + "software/");
  PublishSoftware("1.0.10");
  std::vector<BoxSeen> seen;
  AnswerOffer(&seen, [this](HWND box) {
    emu_->Plug(emu::VelaWired());
    // The refresh that shows the mouse has run (and dismissed the pop-ups) before the click.
    boxes::WhenTrue([this] { return !View().records.empty(); },
                    [box] { boxes::ClickControlOf(box, CUIMessageBox::kFirstButton); });
  });
  Start();
  ASSERT_TRUE(PumpUntil([&] { return window_->Exit().ExitPending(); }));
  EXPECT_EQ(window_->ExitCode(), 0);
  ASSERT_TRUE(PumpUntil([&] { return ::access(Marker().c_str(), F_OK) == 0; }));
  EXPECT_EQ(seen.size(), 1u);
}

// An offer made for the Vela receiver and accepted after it went and the Kestrel became
// current writes nothing to either and says the update did not finish.
TEST_F(UpdateOffers, AFirmwareOfferAcceptedAfterASwitchToAnotherModelFlashesNothing) {
  constexpr int kKestrel = 2;
  MakeProgramFolder("0.1.0", server_.BaseUrl() + "software/");
  PublishFirmware("106", 5000);
  const int receiver = emu_->Plug(emu::VelaReceiver());
  int kestrel = 0;
  std::string failure;
  std::vector<BoxSeen> seen;
  AnswerBox(&seen, [this, receiver, &kestrel, &failure](HWND box) {
    emu_->Unplug(receiver);
    kestrel = emu_->Plug(emu::KestrelWired());
    boxes::WhenTrue([this] { return View().currentType == kKestrel; }, [this, box, &failure] {
      boxes::ClickControlOf(box, CUIMessageBox::kFirstButton);
      ReadFailureThenClose(&DeviceMainDlg::FirmwareProgress, UpdateTipDlg::kStatusId, &failure);
    });
  });
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !failure.empty(); }));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, GetLanguageText(551));
  EXPECT_EQ(failure, GetLanguageText(597));
  EXPECT_FALSE(emu_->Bootloader(receiver).entered);
  EXPECT_FALSE(emu_->Bootloader(kestrel).entered);
  EXPECT_EQ(emu_->Bootloader(kestrel).data_reports, 0);
  Settle(100ms);
  EXPECT_EQ(window_->FirmwareProgress(), nullptr);
}

// A package that does not arrive, or arrives over plain HTTP, starts nothing: the progress
// dialog says why (707; 598 with the kept package's path).
TEST_F(UpdateOffers, ASoftwarePackageThatCannotBeStartedIsExplained) {
  test::LocalUpdateServer plain;
  ASSERT_TRUE(plain.Start(root_.path()));
  struct Case { const char* name; bool plainHttp; bool missing; };
  const Case cases[] = {{"download fails", false, true}, {"plain HTTP", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (window_) {
      window_->Shutdown();
      window_.reset();
      ASSERT_EQ(::system(("rm -rf '" + folder_.File("program") + "'").c_str()), 0);
    }
    MakeProgramFolder("1.0.3", (c.plainHttp ? plain.BaseUrl() : server_.BaseUrl()) + "software/");
    PublishSoftware("1.0.10");
    if (c.missing) {
      ASSERT_EQ(::unlink((root_ / "software/Mouse-Setup-1.0.10.zip").c_str()), 0);
    }
    std::string failure;
    std::vector<BoxSeen> seen;
    AnswerOffer(&seen, [this, &failure](HWND box) {
      boxes::ClickControlOf(box, CUIMessageBox::kFirstButton);
      ReadFailureThenClose(&DeviceMainDlg::SoftwareProgress, UpdateProcessDlg::kLabelId, &failure);
    });
    Start();
    ASSERT_TRUE(PumpUntil([&] { return !failure.empty(); }));
    Settle(100ms);
    if (c.plainHttp) {
      std::string expected = GetLanguageText(598);
      expected.replace(expected.find("%s"), 2, folder_.File("data") + "/tavrick/temp/Mouse-Setup-1.0.10.zip");
      EXPECT_EQ(failure, expected);
    } else {
      EXPECT_EQ(failure, GetLanguageText(707));
    }
    EXPECT_FALSE(window_->Exit().ExitPending());
    EXPECT_EQ(::access(Marker().c_str(), F_OK), -1);
    EXPECT_EQ(window_->SoftwareProgress(), nullptr);
  }
}

// The receiver at 1.05 is offered 1.06; accepted, the image reaches the bootloader byte for
// byte, the receiver comes back at 1.06 and the next check finds nothing newer.
TEST_F(UpdateOffers, AnAcceptedFirmwareOfferFlashesAndTheNextCheckIsUpToDate) {
  MakeProgramFolder("0.1.0", server_.BaseUrl() + "software/");
  PublishFirmware("106", 5000);
  const int receiver = emu_->Plug(emu::VelaReceiver());
  std::vector<BoxSeen> seen;
  std::string offerLine;
  AnswerBox(&seen, [this, &offerLine](HWND box) {
    offerLine = View().updateLabels.count(246) ? View().updateLabels.at(246) : "";
    boxes::ClickControlOf(box, CUIMessageBox::kFirstButton);
  });
  Start();
  ASSERT_TRUE(PumpUntil([&] { return emu_->Bootloader(receiver).left; }));
  ASSERT_TRUE(PumpUntil([&] { return Label(246) == GetLanguageText(580); }));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, GetLanguageText(551));
  EXPECT_EQ(seen[0].message, GetLanguageText(582) + ":V1.06, " + GetLanguageText(583));
  EXPECT_EQ(offerLine, GetLanguageText(582) + ": V1.06");
  const emu::BootloaderState boot = emu_->Bootloader(receiver);
  EXPECT_TRUE(boot.errors.empty());
  EXPECT_EQ(boot.image, Padded());
  EXPECT_EQ(View().receiverVersion, "106");
  EXPECT_EQ(Button(248), 0);
  EXPECT_EQ(window_->FirmwareProgress(), nullptr);
}

// A package that does not arrive flashes nothing, and the dialog says the update did not finish.
TEST_F(UpdateOffers, AFailedFirmwareDownloadLeavesTheDialogWithItsReason) {
  MakeProgramFolder("0.1.0", server_.BaseUrl() + "software/");
  PublishFirmware("106", 5000);
  server_.SetFault("/firmware/vela/mouse/firmware-106.zip", test::ServerFault::ErrorPage);
  const int receiver = emu_->Plug(emu::VelaReceiver());
  std::string failure;
  std::vector<BoxSeen> seen;
  AnswerBox(&seen, [this, &failure](HWND box) {
    boxes::ClickControlOf(box, CUIMessageBox::kFirstButton);
    ReadFailureThenClose(&DeviceMainDlg::FirmwareProgress, UpdateTipDlg::kStatusId, &failure);
  });
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, GetLanguageText(597));
  EXPECT_EQ(emu_->Bootloader(receiver).data_reports, 0);
  EXPECT_FALSE(emu_->Bootloader(receiver).entered);
  Settle(100ms);
  EXPECT_EQ(window_->FirmwareProgress(), nullptr);
}

}  // namespace
}  // namespace tavrick::ui
