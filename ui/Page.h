#pragma once
// The main window's pages plug in by name. A page is built into the containers the main
// window made for it, lays itself out, handles the control ids of its range, re-reads its
// texts on a language change, refreshes from the database after a device read, applies a
// mouse's description and gives up its pop-ups when asked. It registers itself in its own
// .cpp:
//
//   TAVRICK_REGISTER_PAGE("dpi", 109, 149, DpiPage);
//
// A name that no page registered gets a placeholder page from the main window. Everything
// here runs on the UI thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/DeviceCatalogue.h"
#include "platform/gui/Types.h"

namespace DUI {
class MDialog;
class MControl;
}  // namespace DUI

namespace tavrick {
class MouseSession;
class SettingsDatabase;
}

namespace tavrick::ui {

// What the macro page did to the stored macros, for the pages that list them.
enum class MacroChange { Added, Removed, Renamed };

// What a page gets to build itself with.
struct PageContext {
  DUI::MDialog* dialog = nullptr;             // owns every widget the page creates
  std::vector<DUI::MControl*> containers;     // the page's containers, in slot order
  MouseSession* session = nullptr;            // read on the UI thread only through copies
  std::function<void(int)> queue_command;     // runs work on its worker (23, 24, 26: the update worker)
  std::function<std::string(int)> text;       // interface text by number
  // Queues a code only when it is not already waiting: for sends that read the latest
  // stored value when they run (a slider drag stores every step, one send follows).
  // Unset: queue_command is used.
  std::function<void(int)> queue_command_unless_waiting;
  // The window's DPI tip with a value (the window shows it only when the model asks for
  // tips), and its wait dialog after a saved setting (only with show_savetips).
  std::function<void(int)> show_dpi_tip;
  std::function<void()> show_save_wait;
  // The palette dialog with a level's colour (COLORREF); the chosen colour, or nothing when
  // the user cancelled. Unset: the page runs MousePaletteDlg over the dialog itself.
  std::function<std::optional<int>(int)> pick_color;
  // The current model's store. The worker writes it too: a page holds Hold() around every
  // read-modify-write of a row.
  SettingsDatabase* database = nullptr;
  // The software version config.xml gives ("" before it is read), for the version line.
  std::function<std::string()> software_version;
  // The receiver's firmware release as the mouse last reported it ("105"; "" when none was
  // read), for the device settings tab.
  std::function<std::string()> receiver_version;
  // The macros changed: the window tells every other page (the button page's selector).
  std::function<void(MacroChange, int)> macros_changed;
  // Turns the frame's tab strip and profile selector off (true) or on again, while a page
  // must keep the user where he is (a recording).
  std::function<void(bool)> lock_frame;
};

class Page {
 public:
  virtual ~Page() = default;
  virtual void Build(PageContext& context) = 0;
  virtual void Layout(const DUI::CRect& rect, double scale) = 0;
  // True when the page handled the id.
  virtual bool OnControl(int id, int code, DUI::WPARAM wParam, DUI::LPARAM lParam) = 0;
  virtual void ApplyTexts() = 0;
  virtual void Refresh() = 0;
  virtual void ApplyDescription(const MainWindowDescription& description) = 0;
  virtual void OnRawKeyboard(DUI::LPARAM lParam) { (void)lParam; }
  // The mouse changed its DPI level or level count by itself (the worker stored both and
  // posted ShowDpiLevelCount/ShowDpiLevel): the page shows what the store holds now.
  virtual void OnMouseDpiChanged() {}
  virtual void Dismiss() {}
  // The current mouse went offline.
  virtual void OnMouseOffline() {}
  // A window message of the main window (menus, activation); true when the page used it.
  virtual bool OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) {
    (void)msg, (void)wParam, (void)lParam;
    return false;
  }
  // A key message before any control sees it; true when the page took it (a capture takes
  // the key message that follows its raw record).
  virtual bool TakeKeyMessage(const DUI::MSG& msg) {
    (void)msg;
    return false;
  }
  // Another page changed the stored macros.
  virtual void OnMacrosChanged(MacroChange change, int macro_id) { (void)change, (void)macro_id; }
  // False for a page that takes the whole area, mouse picture included.
  virtual bool ShowsMousePicture() const { return true; }
};

// One page place of the main window: its name, container ids, control-id range and tab.
struct PageSlot {
  const char* name;
  std::vector<int> containers;
  int first_id;
  int last_id;
  int tab_item;   // the tab item that shows it (0: none, the settings button shows it)
  int tab_text;   // its caption text number
};

// The six places, in tab order, then the application settings page.
const std::vector<PageSlot>& PageSlots();
const PageSlot* FindPageSlot(const std::string& name);

using PageFactory = std::function<std::unique_ptr<Page>()>;

// Page factories by place name, each fitted to one of its places.
class PageRegistry {
 public:
  explicit PageRegistry(std::vector<PageSlot> slots) : slots_(std::move(slots)) {}
  // False (and a trace line) for an unknown name, an id range other than the place's, or a
  // second registration of the name.
  bool Register(const std::string& name, int first_id, int last_id, PageFactory factory);
  // A new page of that name, or null when none is registered.
  std::unique_ptr<Page> Create(const std::string& name) const;

 private:
  std::vector<PageSlot> slots_;
  mutable std::mutex mutex_;  // pages register from static initialisers of any file
  std::map<std::string, PageFactory> factories_;
};

// The program's registry over PageSlots(), which the pages' own files fill.
bool RegisterPage(const std::string& name, int first_id, int last_id, PageFactory factory);
std::unique_ptr<Page> CreateRegisteredPage(const std::string& name);

// Who handles a control id of the main window: the frame first, then the ids that are
// accepted and do nothing, then the page whose range holds it, else nobody.
struct Route {
  enum class Kind { Frame, Accepted, Page, NotHandled };
  Kind kind = Kind::NotHandled;
  const char* page = nullptr;  // for Kind::Page
};
Route RouteControl(int id);

}  // namespace tavrick::ui

#define TAVRICK_PAGE_CONCAT2(a, b) a##b
#define TAVRICK_PAGE_CONCAT(a, b) TAVRICK_PAGE_CONCAT2(a, b)
#define TAVRICK_REGISTER_PAGE(name, first_id, last_id, Class)                                  \
  static const bool TAVRICK_PAGE_CONCAT(tavrick_page_registered_, __LINE__) =                 \
      ::tavrick::ui::RegisterPage(name, first_id, last_id,                                     \
                                  [] { return std::unique_ptr<::tavrick::ui::Page>(new Class); })
