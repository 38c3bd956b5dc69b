// The main window's texts in every language the installation offers. Each text drawn fits
// where it is drawn, at display scales 1 and 1.5: each page is shown through the window's own
// tabs and buttons, and every text drawn on the way is compared, as it was laid out, with the
// rectangle it was drawn in (its control's font, line mode and cut rule). A switch through all
// languages in a row, by the settings page's selector, leaves no text of the one before.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "device/FirmwareUpdate.h"
#include "emulator/Emulator.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/FileDialog.h"
#include "platform/system/IniFile.h"
#include "platform/system/Language.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/AppSettingsPage.h"
#include "ui/ButtonPage.h"
#include "ui/DeviceMainDlg.h"
#include "ui/DeviceSettingsPage.h"
#include "ui/DpiPerformancePage.h"
#include "ui/LightingPage.h"
#include "ui/MacroPage.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/dialogs/LumetFileDlg.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MousePaletteDlg.h"
#include "ui/dialogs/ProfileDlg.h"
#include "ui/dialogs/RecordEditDlg.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "ui/dialogs/UpdateDialogs.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MouseKeyCtrl.h"
#include "widgets/core/MControl.h"
#include "widgets/core/MControlFont.h"

namespace tavrick::ui {
namespace {

using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;
namespace Text = DUI::Text;

// A value the program puts into a line or shows on its own: "99.99", "100%", "16000", "v0.1.0".
bool IsValue(const std::string& text) {
  size_t i = text.size() > 1 && (text[0] == 'v' || text[0] == 'V') ? 1 : 0;
  const size_t end = !text.empty() && text.back() == '%' ? text.size() - 1 : text.size();
  if (i >= end || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  for (; i < end; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i])) && text[i] != '.') return false;
  return true;
}

// A language file's texts by number, and a way back from a drawn text to its number: equal, or
// a printf form whose literal parts appear in order, or a text followed by a value ("Button 3",
// "Firmware version: 99.99", "Downloading: 100%").
class LanguageTexts {
 public:
  explicit LanguageTexts(int id) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(LanguageFilePath(id), bytes, kMaxIniFileBytes)) << id;
    ForEachIniValue(DecodeTextFile(bytes), "LAN", [this](std::string_view key, std::string_view value) {
      const int number = std::atoi(std::string(key).c_str());
      if (number > 0 && !value.empty()) texts_.emplace(number, std::string(value));
      return true;
    });
  }
  bool Has(const std::string& text) const {
    for (const auto& [number, t] : texts_)
      if (t == text) return true;
    return false;
  }
  // 0 when the drawn text is none of the file's.
  int NumberOf(const std::string& drawn) const {
    for (const auto& [number, text] : texts_)
      if (text == drawn) return number;
    for (const auto& [number, text] : texts_)
      if (text.find('%') != std::string::npos && MatchesForm(text, drawn)) return number;
    const size_t blank = drawn.find_last_of(' ');
    if (blank != std::string::npos && blank > 0 && IsValue(drawn.substr(blank + 1))) {
      std::string head = drawn.substr(0, blank);
      if (head.back() == ':' && head.size() > 1) head.pop_back();
      return NumberOf(head);
    }
    return 0;
  }

 private:
  // The literal parts of a form between its %s / %d / %1$s placeholders, in order.
  static std::vector<std::string> Literals(const std::string& form) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < form.size(); ++i) {
      if (form[i] != '%') {
        parts.back() += form[i];
        continue;
      }
      if (i + 1 < form.size() && form[i + 1] == '%') {
        parts.back() += '%';
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < form.size() && std::string("0123456789$.-lu").find(form[j]) != std::string::npos) ++j;
      i = j;  // the conversion letter
      parts.emplace_back();
    }
    return parts;
  }
  static bool MatchesForm(const std::string& form, const std::string& drawn) {
    const std::vector<std::string> parts = Literals(form);
    if (parts.size() < 2) return false;
    if (drawn.compare(0, parts.front().size(), parts.front()) != 0) return false;
    size_t at = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
      at = drawn.find(parts[i], at);
      if (at == std::string::npos) return false;
      at += parts[i].size();
    }
    const std::string& last = parts.back();
    return drawn.size() >= at + last.size() && drawn.compare(drawn.size() - last.size(), last.size(), last) == 0;
  }

  std::map<int, std::string> texts_;
};

std::string ClassName(const DUI::MControl& control) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(control).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(control).name();
  std::free(name);
  return out;
}

// One drawn text with what drew it, taken while its control is alive.
struct Seen {
  Text::DrawnText text;
  unsigned controlId = 0;
  std::string controlClass;
  // The controls that cut a long text by design: a text button's title. (The button list
  // cuts only names and functions that are not the program's texts, macro names.)
  bool cutsByDesign = false;
  std::string where;  // the page it was seen on
};

// Why a drawn text does not fit; empty when it does.
std::string Fault(const Seen& s) {
  const Text::DrawnText& d = s.text;
  const int w = d.rect.Width(), h = d.rect.Height();
  std::ostringstream out;
  if (d.cut) {
    if (!s.cutsByDesign) out << "cut, where its control does not cut";
    else if (!d.cutAtBreak) out << "cut inside a word";
  } else if ((d.format & DUI::DT_WORDBREAK) && !(d.format & DUI::DT_SINGLELINE)) {
    if (d.laidOut.cy > h || d.laidOut.cx > w) out << "wrapped lines overflow";
  } else if (d.natural.cx > w) {
    out << "overflows";
  }
  // The inked pixels leave the rectangle above or below: the clip cuts them off.
  if (out.str().empty() && !(d.format & DUI::DT_NOCLIP) && d.ink.Height() > 0 && (d.ink.top < -1 || d.ink.bottom > h + 1))
    out << "cut off at the top or bottom";
  if (out.str().empty()) return {};
  out << " (rectangle " << w << " x " << h << ", text " << d.natural.cx << " wide on one line, laid out " << d.laidOut.cx
      << " x " << d.laidOut.cy << ", ink " << d.ink.top << ".." << d.ink.bottom << ", font " << d.font.face << " "
      << d.font.pixelSize << ")";
  return out.str();
}

// The pages register themselves from files nothing else in this binary references: naming
// each page's class keeps its file, and with it its registration, in the test.
const std::type_info* const kPages[] = {&typeid(ButtonPage), &typeid(DpiPerformancePage),
                                                         &typeid(MacroPage),  &typeid(LightingPage),
                                                         &typeid(DeviceSettingsPage), &typeid(AppSettingsPage)};

struct Case {
  int language;
  double scale;
};

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const KnownLanguage& l : KnownLanguages())
    for (double scale : {1.0, 1.5}) out.push_back({l.id, scale});
  return out;
}

class TextFit : public MainWindowRig, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    MainWindowRig::SetUp();
    env_.Set("LANG", "C.UTF-8").Set("LANGUAGE", "").Set("LC_ALL", "C.UTF-8");
    // The selector offers every language, by its own name.
    ClearLanguageList();
    for (const KnownLanguage& l : KnownLanguages()) AddLanguage(l.id);
    SetCurrentLanguageId(GetParam().language);
    ASSERT_TRUE(DUI::Native::SetScale(GetParam().scale));
    Text::SetDrawObserver([this](const Text::DrawnText& d) {
      Seen s;
      s.text = d;
      s.where = where_;
      if (const auto* control = static_cast<const DUI::MControl*>(d.owner)) {
        s.controlId = control->GetControlID();
        s.controlClass = ClassName(*control);
        s.cutsByDesign = dynamic_cast<const DUI::CTextButton*>(control) != nullptr;
      }
      seen_.push_back(std::move(s));
    });
  }
  void TearDown() override {
    StopClosing();
    Text::SetDrawObserver(nullptr);
    MainWindowRig::TearDown();
    ClearLanguageList();
  }

  // A click at the centre of a rectangle of the window; injected input is in device pixels.
  void ClickCentre(const CRect& r) {
    const CPoint logical = Screen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const double scale = GetParam().scale;
    const CPoint at(static_cast<int>(std::lround(logical.x * scale)), static_cast<int>(std::lround(logical.y * scale)));
    Headless::MouseMove(at);
    Headless::Click(Headless::Button::Left, at);
    Settle(std::chrono::milliseconds(20));
  }
  void Click(DUI::MControl* control) {
    ASSERT_NE(control, nullptr);
    ClickCentre(control->GetWindowPosRect());
  }
  // The pointer over the centre of a rectangle of the window.
  void Hover(const CRect& r) {
    const CPoint logical = Screen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const double scale = GetParam().scale;
    Headless::MouseMove(CPoint(static_cast<int>(std::lround(logical.x * scale)), static_cast<int>(std::lround(logical.y * scale))));
    Headless::Pump();
  }
  // Every control the window shows now (itself and its parents visible), depth first.
  template <class F>
  static void ForEachShown(const std::vector<DUI::MControl*>& controls, const F& f) {
    for (DUI::MControl* c : controls) {
      if (!c->IsVisible()) continue;
      f(c);
      ForEachShown(c->GetControls(), f);
    }
  }
  DUI::MControl* Find(unsigned id) {
    DUI::MControl* found = nullptr;
    ForEachShown(window_->GetControls(), [&](DUI::MControl* c) {
      if (!found && c->GetControlID() == id) found = c;
    });
    return found;
  }
  // What a page shows beyond its first look: every tooltip, by hovering its control, and
  // every drop-down list, opened and closed again; each once, as later pages show the
  // frame's again.
  void ShowTooltipsAndLists() {
    std::vector<CRect> tips;
    std::vector<DUI::MComboBox*> combos;
    ForEachShown(window_->GetControls(), [&](DUI::MControl* c) {
      if (!c->GetTooltip().empty() && tipsShown_.insert(c).second) tips.push_back(c->GetWindowPosRect());
      if (auto* combo = dynamic_cast<DUI::MComboBox*>(c); combo && combo->IsEnabled() && listsShown_.insert(c).second)
        combos.push_back(combo);
    });
    for (const CRect& r : tips) Hover(r);
    Hover(CRect(0, 0, 2, 2));
    for (DUI::MComboBox* combo : combos) {
      combo->ShowDropList();
      Headless::Pump();
      combo->HideDropList();
      Headless::Pump();
    }
  }
  // A pop-up menu the page opened, seen drawn, then closed as the window manager would.
  void CloseMenu() {
    Headless::Pump();
    const DUI::HWND menu = DUI::Native::FindWindow("", "Menu Window");
    EXPECT_NE(menu, nullptr) << where_;
    if (menu) DUI::Native::PostMessage(menu, DUI::WM_CLOSE, 2, 0);
    Headless::Pump();
  }
  template <class P>
  P* FindPageOf() {
    for (const PagePlace& place : View().pages)
      if (auto* page = dynamic_cast<P*>(place.page.get())) return page;
    return nullptr;
  }
  // The button page with a button chosen: its function panel, the lists of functions, the
  // key and repeated-click panels.
  void ButtonPanels() {
    auto* list = dynamic_cast<DUI::MouseKeyCtrl*>(Find(ButtonPage::kList));
    ASSERT_NE(list, nullptr);
    const CRect at = list->GetWindowPosRect();
    CRect row = list->GetRowRect(2);
    row.OffsetRect(at.left, at.top);
    where_ = "function panel";
    ClickCentre(row);
    ASSERT_NE(Find(ButtonPage::kPanel), nullptr);
    Shot("function-panel");
    ShowTooltipsAndLists();
    where_ = "key panel";
    Click(Find(ButtonPage::kCustom));
    Shot("key-panel");
    Click(Find(ButtonPage::kKeyClose));
    where_ = "repeated click panel";
    Click(Find(ButtonPage::kFire));
    Click(Find(ButtonPage::kFireClose));
  }
  // The macro page with two macros, events in the second, and its two menus.
  void MacroLists() {
    auto* page = FindPageOf<MacroPage>();
    ASSERT_NE(page, nullptr);
    where_ = "macro list";
    Click(page->Control(MacroPage::kNew));
    Click(page->Control(MacroPage::kNew));
    ASSERT_GT(page->ShownMacro(), 0);
    for (int item : {MacroPage::kItemLeft, MacroPage::kItemDelay, MacroPage::kItemRight})
      DUI::Native::PostMessage(window_->GetSafeHwnd(), MacroPage::kInsertMenuMessage, 0, item);
    Settle(std::chrono::milliseconds(20));
    Shot("macros");
    where_ = "insert menu";
    Click(page->Control(MacroPage::kInsert));
    CloseMenu();
    where_ = "macro menu";
    const CRect list = page->Control(MacroPage::kMacroList)->GetWindowPosRect();
    const CPoint logical = Screen(CPoint(list.left + 40, list.top + 15));
    const double scale = GetParam().scale;
    const CPoint px(static_cast<int>(std::lround(logical.x * scale)), static_cast<int>(std::lround(logical.y * scale)));
    Headless::MouseMove(px);
    Headless::Click(Headless::Button::Right, px);
    CloseMenu();
  }

  void ClickTab(int index) {
    const DUI::TabItemInfo* item = View().w.tabs->GetItemInfo(index);
    ASSERT_NE(item, nullptr);
    ClickCentre(item->rect);
  }
  void Shot(const std::string& page) {
    if (GetParam().scale == 1.0)
      test::WriteScreenshot(window_->GetSafeHwnd(), "lang-" + std::to_string(GetParam().language) + "-" + page + ".png");
  }

  // A modal dialog of that window title is ended, once it is shown and has painted, by
  // `close` (the window manager's close request unless told otherwise). A timer watches for
  // it, so that the dialog's loop stays idle long enough to paint. One that never shows or
  // does not close fails the test after a bound, and is destroyed.
  using Closer = std::function<void(DUI::HWND)>;
  struct Closing {
    std::string title, what;
    Closer close;
    uintptr_t timer = 0;
    int waited = 0, shownFor = 0;
    bool asked = false;
  };
  static inline std::unique_ptr<Closing> closing_;
  static void StopClosing() {
    if (closing_ && closing_->timer) DUI::Native::KillTimer(nullptr, closing_->timer);
    closing_.reset();
  }
  static void CloseWhenShown(const std::string& title, const std::string& what, Closer close = Headless::RequestClose) {
    StopClosing();
    closing_ = std::make_unique<Closing>(Closing{title, what, std::move(close)});
    closing_->timer = DUI::Native::SetTimer(nullptr, 0, 10, [](DUI::HWND, DUI::UINT, uintptr_t, DUI::DWORD) {
      if (!closing_) return;
      Closing& c = *closing_;
      const DUI::HWND h = DUI::Native::FindWindow("MWindow", c.title);
      if (!h) {
        if (c.shownFor > 0) return StopClosing();  // closed
        if (++c.waited > 500) {
          ADD_FAILURE() << c.what << " was never shown";
          StopClosing();
        }
        return;
      }
      ++c.shownFor;
      DUI::CRect pending;
      if (!c.asked && DUI::Native::IsWindowVisible(h) && !DUI::Native::GetUpdateRect(h, &pending)) {
        c.asked = true;
        c.close(h);
        return;
      }
      if (c.shownFor > 300) {
        ADD_FAILURE() << c.what << (c.asked ? " did not close when asked" : " never painted");
        DUI::Native::DestroyWindow(h);
        StopClosing();
      }
    });
    ASSERT_NE(closing_->timer, 0u);
  }
  void OpenDialogs() {
    const DUI::HWND owner = window_->GetSafeHwnd();
    where_ = "about";
    CloseWhenShown(AboutDlg::kWindowTitle, where_);
    AboutDlg(std::optional<unsigned>(0x9999)).Run(owner);
    // The message boxes the program shows, with their texts.
    const struct {
      int message, title;
      unsigned style;
    } boxes[] = {{571, 570, kMessageBoxTwoButtons}, {258, 576, kMessageBoxTwoButtons},
                 {275, 576, kMessageBoxTwoButtons}, {170, 177, kMessageBoxTwoButtons},
                 {56, 57, kMessageBoxOneButton},     {583, 581, kMessageBoxTwoButtons}};
    for (const auto& b : boxes) {
      where_ = "message box " + std::to_string(b.message);
      CloseWhenShown(CUIMessageBox::kWindowTitle, where_);
      ShowMessageBox(owner, GetLanguageText(b.message), GetLanguageText(b.title), b.style);
    }
    where_ = "palette";
    CloseWhenShown(MousePaletteDlg::kWindowTitle, where_);
    MousePaletteDlg(0x00FF00).Run(owner);
    where_ = "record edit";
    CloseWhenShown(RecordEditDlg::kWindowTitle, where_);
    RecordEditDlg().Run(owner);
    // The program's own file dialog over a folder with a subfolder and a file.
    where_ = "file";
    const std::string files = folder_.Path() + "/files";
    ASSERT_TRUE(std::filesystem::create_directories(files + "/Profiles"));
    std::ofstream(files + "/Macro 1.xml") << "<macro/>";
    FileDialogRequest request;
    request.save = true;
    request.title = GetLanguageText(27);
    request.filterName = "Macro (*.xml)";
    request.suggestedName = "Macro 1.xml";
    request.folder = files;
    CloseWhenShown(LumetFileDlg::kWindowTitle, where_);
    LumetFileDlg(request).Run(owner);
    // The update dialogs: running at 100 % (they end when their work does), and failed.
    where_ = "download";
    {
      UpdateProcessDlg d;
      ASSERT_TRUE(d.CreateOver(owner));
      d.SetPercent(100);
      CloseWhenShown(UpdateProcessDlg::kWindowTitle, where_, [&d](DUI::HWND) { d.Finish(); });
      d.ShowModal();
    }
    where_ = "download failed";
    {
      UpdateProcessDlg d;
      ASSERT_TRUE(d.CreateOver(owner));
      d.ShowFailure(GetLanguageText(707));
      CloseWhenShown(UpdateProcessDlg::kWindowTitle, where_);
      d.ShowModal();
    }
    // The firmware update: each line of the flash procedure at 100 %, then its failure.
    for (int line : {kTextFlashDownloading, kTextFlashExtracting, kTextFlashUpdating, kTextFlashDone}) {
      where_ = "firmware update " + std::to_string(line);
      UpdateTipDlg d;
      ASSERT_TRUE(d.CreateOver(owner));
      d.SetPercent(100);
      d.SetStatus(GetLanguageText(line) + ": 100%");
      CloseWhenShown(UpdateTipDlg::kWindowTitle, where_, [&d](DUI::HWND) { d.Finish(); });
      d.ShowModal();
    }
    where_ = "firmware update failed";
    {
      UpdateTipDlg d;
      ASSERT_TRUE(d.CreateOver(owner));
      d.ShowFailure(GetLanguageText(597));
      CloseWhenShown(UpdateTipDlg::kWindowTitle, where_);
      d.ShowModal();
    }
    // The wait box and the DPI tip, shown for their two seconds, here only until drawn.
    where_ = "wait";
    {
      SaveWaitDlg wait;
      wait.Show(owner);
      Headless::Pump();
      EXPECT_TRUE(DUI::Native::FindWindow("MWindow", SaveWaitDlg::kWindowTitle)) << where_;
    }
    where_ = "DPI tip";
    {
      DPIMsgDlg tip;
      ASSERT_TRUE(tip.CreateTip(owner));
      tip.ShowValue(16000);
      Headless::Pump();
      tip.HideTip();
    }
    Headless::Pump();
  }

  std::vector<Seen> seen_;
  std::string where_ = "start";
  std::set<const DUI::MControl*> tipsShown_, listsShown_;
};

TEST_P(TextFit, EveryDrawnTextFitsItsPlaceOnEveryPage) {
  const int language = GetParam().language;
  const LanguageTexts texts(language);
  // Composed lines take their longest values: firmware 99.99, every DPI level at 16000.
  emu::UnitSpec velaSpec = emu::VelaWired();
  velaSpec.release_number = 0x9999;
  const int vela = emu_->Plug(velaSpec);
  emu::MouseSettings settings = emu_->Settings(vela);
  settings.dpi_codes.fill(160);
  emu_->SetSettings(vela, settings);
  const int kestrel = emu_->Plug(emu::KestrelWired());
  StartWindow();
  ASSERT_TRUE(PumpUntil([&] { return View().pagesShown; }));
  Settle();
  // Every page place holds its page, not a placeholder that would show none of its texts.
  for (const PagePlace& place : View().pages) {
    ASSERT_TRUE(place.slot);
    const Page* page = place.page.get();
    EXPECT_TRUE(page && std::any_of(std::begin(kPages), std::end(kPages),
                                    [&](const std::type_info* t) { return *t == typeid(*page); }))
        << place.slot->name;
  }
  where_ = "buttons";
  Shot("buttons");
  ShowTooltipsAndLists();
  ButtonPanels();
  for (int index = kHomeTab + 1; index < static_cast<int>(std::size(kTabItems)); ++index) {
    if (!View().w.tabs->GetItemVisible(index)) continue;
    where_ = "tab " + std::to_string(kTabItems[index].text);
    ClickTab(index);
    ASSERT_EQ(window_->SelectedTab(), index);
    if (kTabItems[index].container == 52) Shot("dpi");
    ShowTooltipsAndLists();
    if (kTabItems[index].container == 53) MacroLists();
  }
  where_ = "profile";
  CloseWhenShown(ProfileDlg::kWindowTitle, where_);
  Click(View().w.profile);
  where_ = "program settings";
  Click(View().w.settings);
  ASSERT_TRUE(View().appSettingsShown);
  Shot("program-settings");
  ShowTooltipsAndLists();
  Click(window_->GetControl(frame::kReturn));
  // The home page: the cards of the mice.
  where_ = "home";
  ClickTab(kHomeTab);
  Shot("home");
  ShowTooltipsAndLists();
  // The dialogs, over the main window. (A wired mouse that stays plugged brings no refresh
  // that would close them.)
  OpenDialogs();
  // With no mouse left, the window asks for one.
  where_ = "no mouse";
  for (int unit : {vela, kestrel}) emu_->Unplug(unit);
  ASSERT_TRUE(PumpUntil([&] { return View().records.empty() && !View().pagesShown; }));
  Settle(std::chrono::milliseconds(20));
  Shot("no-mouse");

  std::set<std::string> reported;
  int checked = 0;
  std::set<std::string> places;
  for (const Seen& s : seen_) {
    const int number = texts.NumberOf(s.text.text);
    // A value shown on its own (a DPI level, a percentage) is checked like a text.
    if (number == 0 && !IsValue(s.text.text)) continue;
    ++checked;
    places.insert(s.where);
    const std::string what = number ? "text " + std::to_string(number) : std::string("value");
    EXPECT_EQ(Text::UnknownGlyphs(s.text.text, s.text.font), 0) << what << ": " << s.text.text;
    const std::string fault = Fault(s);
    if (fault.empty()) continue;
    std::ostringstream line;
    line << "language " << language << ", scale " << GetParam().scale << ", " << what << " \"" << s.text.text
         << "\", control " << s.controlId << " (" << s.controlClass << ") on " << s.where << ": " << fault;
    if (reported.insert(line.str()).second) ADD_FAILURE() << line.str();
  }
  // The pages drew their texts at all: a window that drew nothing would pass everything.
  EXPECT_GT(checked, 100);
  // And every place of the tour drew some text of the language.
  for (const char* place : {"function panel", "key panel", "macro list", "insert menu", "macro menu", "profile",
                            "file", "download", "download failed", "firmware update 593", "firmware update failed",
                            "wait", "DPI tip", "about"})
    EXPECT_TRUE(places.count(place)) << "nothing checked on " << place;
}

// Every control's title, through the whole tree of the window.
void CollectTitles(const std::vector<DUI::MControl*>& controls, std::vector<std::pair<unsigned, std::string>>& out) {
  for (DUI::MControl* c : controls) {
    if (!c->IsVisible()) continue;
    if (auto* f = dynamic_cast<DUI::MControlFont*>(c)) out.emplace_back(c->GetControlID(), f->GetTitle());
    CollectTitles(c->GetControls(), out);
  }
}

class LanguageCycle : public MainWindowRig {
 protected:
  void TearDown() override {
    Text::SetDrawObserver(nullptr);
    MainWindowRig::TearDown();
    ClearLanguageList();
  }
};

TEST_F(LanguageCycle, ASwitchThroughEveryLanguageLeavesNoTextOfTheOneBefore) {
  env_.Set("LANG", "C.UTF-8").Set("LANGUAGE", "").Set("LC_ALL", "C.UTF-8");
  ClearLanguageList();
  for (const KnownLanguage& l : KnownLanguages()) AddLanguage(l.id);
  const std::vector<int> order = OfferedLanguages();
  ASSERT_EQ(order.size(), KnownLanguages().size());
  SetCurrentLanguageId(order.front());
  emu_->Plug(emu::VelaWired());
  StartWindow();
  ASSERT_TRUE(PumpUntil([&] { return View().pagesShown; }));
  Settle();
  auto click = [&](const CRect& r) {
    const CPoint at = Screen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Headless::AdvanceClock(600);
    Headless::MouseMove(at);
    Headless::Click(Headless::Button::Left, at);
    Headless::Pump();
  };
  click(View().w.settings->GetWindowPosRect());
  ASSERT_TRUE(View().appSettingsShown);
  DUI::MControl* selector = nullptr;
  for (const PagePlace& place : View().pages)
    if (place.slot && std::string(place.slot->name) == "app_settings")
      if (auto* page = dynamic_cast<AppSettingsPage*>(place.page.get())) selector = page->Control(AppSettingsPage::kLanguage);
  ASSERT_NE(selector, nullptr);
  std::vector<std::string> drawn;
  Text::SetDrawObserver([&](const Text::DrawnText& d) { drawn.push_back(d.text); });
  constexpr int kScanEnter = 40, kScanDown = 81;
  for (size_t i = 1; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    const LanguageTexts before(order[i - 1]), now(order[i]);
    // The next language in the list: open it, one down, Enter.
    click(selector->GetWindowPosRect());
    Headless::KeyPress(kScanDown);
    Headless::Pump();
    drawn.clear();
    Headless::KeyPress(kScanEnter);
    Settle(std::chrono::milliseconds(20));
    ASSERT_EQ(GetCurrentLanguageId(), order[i]);
    // What the frame after the switch drew, and every control's title.
    std::vector<std::pair<unsigned, std::string>> titles;
    CollectTitles(window_->GetControls(), titles);
    for (const std::string& text : drawn)
      EXPECT_FALSE(before.Has(text) && !now.Has(text)) << "drawn: " << text;
    for (const auto& [id, title] : titles)
      EXPECT_FALSE(before.Has(title) && !now.Has(title)) << "control " << id << ": " << title;
    EXPECT_FALSE(drawn.empty());
  }
  Text::SetDrawObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TextFit, ::testing::ValuesIn(Cases()), [](const auto& info) {
  return std::to_string(info.param.language) + (info.param.scale == 1.0 ? "_scale1" : "_scale1_5");
});

}  // namespace
}  // namespace tavrick::ui
