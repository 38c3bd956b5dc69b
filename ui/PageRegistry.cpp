#include "base/Trace.h"
#include "ui/Page.h"

namespace tavrick::ui {
namespace {

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

const std::vector<PageSlot>& PageSlots() {
  static const std::vector<PageSlot> slots = {
      {"keys", {50, 51}, 62, 108, 2, 72},
      {"dpi", {52}, 109, 149, 3, 73},
      {"macro", {53}, 150, 191, 4, 74},
      {"light", {54}, 192, 233, 5, 75},
      {"device_settings", {55}, 234, 250, 7, 76},
      {"app_settings", {56}, 272, 291, 0, 11},
  };
  return slots;
}

const PageSlot* FindPageSlot(const std::string& name) {
  for (const auto& slot : PageSlots())
    if (name == slot.name) return &slot;
  return nullptr;
}

bool PageRegistry::Register(const std::string& name, int first_id, int last_id, PageFactory factory) {
  const PageSlot* slot = nullptr;
  for (const auto& s : slots_)
    if (name == s.name) slot = &s;
  if (!slot || slot->first_id != first_id || slot->last_id != last_id || !factory) {
    base::Trace(base::TraceLevel::Error, "page \"%s\" (%d-%d) does not fit any page place",
                name.c_str(), first_id, last_id);
    return false;
  }
  std::lock_guard lock(mutex_);
  if (!factories_.emplace(name, std::move(factory)).second) {
    base::Trace(base::TraceLevel::Error, "page \"%s\" registered twice", name.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<Page> PageRegistry::Create(const std::string& name) const {
  PageFactory factory;
  {
    std::lock_guard lock(mutex_);
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    factory = it->second;
  }
  return factory();
}

namespace {

// Built on first use, so that registrations from other files' static initialisers find it.
PageRegistry& ProgramPages() {
  static PageRegistry registry(PageSlots());
  return registry;
}

}  // namespace

bool RegisterPage(const std::string& name, int first_id, int last_id, PageFactory factory) {
  return ProgramPages().Register(name, first_id, last_id, std::move(factory));
}

std::unique_ptr<Page> CreateRegisteredPage(const std::string& name) { return ProgramPages().Create(name); }

Route RouteControl(int id) {
  // The frame's own widgets, the control-panel link of the DPI page, the settings pages'
  // restore-defaults buttons (250, 277) and the software check (276), which act on the
  // worker's mouse and the update service, and the three web links.
  if (InRange(id, 30, 61) || id == 149 || id == 250 || id == 276 || id == 277 || InRange(id, 289, 291))
    return {Route::Kind::Frame, nullptr};
  if (InRange(id, 94, 97) || InRange(id, 218, 224)) return {Route::Kind::Accepted, nullptr};
  for (const auto& slot : PageSlots())
    if (InRange(id, slot.first_id, slot.last_id)) return {Route::Kind::Page, slot.name};
  return {Route::Kind::NotHandled, nullptr};
}

}  // namespace tavrick::ui
