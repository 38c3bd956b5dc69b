/*
 * Tests the page registry and control routing. A page registers by name into a place that owns a
 * fixed range of control ids, and creating by name builds it through its factory. RouteControl
 * sends each control id to the frame, to the page that owns it, to nobody, or marks it accepted
 * without work.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Trace.h"
#include "ui/MacroPage.h"
#include "ui/Page.h"

namespace {

using tavrick::ui::Route;
using tavrick::ui::RouteControl;

// A minimal page that builds nothing and claims every control, enough to be a factory's product.
class CountingPage : public tavrick::ui::Page {
 public:
  static inline int built = 0;
  void Build(tavrick::ui::PageContext&) override { ++built; }
  void Layout(const DUI::CRect&, double) override {}
  bool OnControl(int, int, DUI::WPARAM, DUI::LPARAM) override { return true; }
  void ApplyTexts() override {}
  void Refresh() override {}
  void ApplyDescription(const tavrick::MainWindowDescription&) override {}
};

// The pages' own files register into the program's registry from their static initialisers.
TEST(PageRegistry, APagesOwnRegistrationReachesTheProgramsRegistry) {
  // MacroPage's own file registers "macro". "sound" has no registration, so creating it gives
  // null.
  EXPECT_NE(dynamic_cast<tavrick::ui::MacroPage*>(tavrick::ui::CreateRegisteredPage("macro").get()), nullptr);
  EXPECT_EQ(tavrick::ui::CreateRegisteredPage("sound"), nullptr);
}

// A registry of its own over the program's places, so that nothing registered here reaches
// the main windows the other tests build.
TEST(PageRegistry, PagesRegisterByNameIntoTheirPlaceOnly) {
  // A fresh registry over the same places, so that registrations here stay out of the program's
  // registry.
  tavrick::ui::PageRegistry registry(tavrick::ui::PageSlots());
  auto factory = [] { return std::unique_ptr<tavrick::ui::Page>(new CountingPage); };
  EXPECT_EQ(registry.Create("macro"), nullptr);
  // A registration is accepted only with its place's exact range; for "macro" that is 150 to 191.
  ASSERT_TRUE(registry.Register("macro", 150, 191, factory));
  EXPECT_NE(registry.Create("macro"), nullptr);
  EXPECT_EQ(registry.Create("dpi"), nullptr);
  // Each rejected registration traces one error, so the three rejections below are expected to
  // leave exactly 3.
  int errors = 0;
  ::base::SetTraceHook([&](::base::TraceLevel level, const std::string&) {
    if (level == ::base::TraceLevel::Error) ++errors;
  });
  struct Case {
    const char* name;
    int first, last;
    bool accepted;
  } cases[] = {
      {"macro", 150, 191, false},     // a second registration
      {"dpi", 109, 148, false},       // not the place's range
      {"sound", 300, 310, false},     // no such place
      {"dpi", 109, 149, true},
  };
  // Registration for "dpi" needs 109 to 149 even though RouteControl gives 149 to the frame, so a
  // place's range can be wider than the ids routed to its page.
  for (const auto& c : cases) EXPECT_EQ(registry.Register(c.name, c.first, c.last, factory), c.accepted) << c.name;
  ::base::SetTraceHook(nullptr);
  // The hook is cleared before this count, so traces made afterwards are not counted.
  EXPECT_EQ(errors, 3);
  EXPECT_NE(registry.Create("dpi"), nullptr);
}

// Each range is checked at both ends. Inside the keys range, 94 to 97 are accepted without a page;
// inside the light range, 218 to 224 are. 276 and 277, inside app_settings, go to the frame. Ids
// 251 to 271, 292, 29, 0 and negatives belong to nobody.
TEST(PageRegistry, ControlIdsRouteFrameAcceptedPageOrNobody) {
  struct Case {
    int id;
    Route::Kind kind;
    const char* page;
  } cases[] = {
      {30, Route::Kind::Frame, nullptr},     {38, Route::Kind::Frame, nullptr},
      {57, Route::Kind::Frame, nullptr},     {61, Route::Kind::Frame, nullptr},
      {62, Route::Kind::Page, "keys"},       {93, Route::Kind::Page, "keys"},
      {94, Route::Kind::Accepted, nullptr},  {97, Route::Kind::Accepted, nullptr},
      {98, Route::Kind::Page, "keys"},       {108, Route::Kind::Page, "keys"},
      {109, Route::Kind::Page, "dpi"},       {148, Route::Kind::Page, "dpi"},
      {149, Route::Kind::Frame, nullptr},    {150, Route::Kind::Page, "macro"},
      {191, Route::Kind::Page, "macro"},     {192, Route::Kind::Page, "light"},
      {217, Route::Kind::Page, "light"},     {218, Route::Kind::Accepted, nullptr},
      {224, Route::Kind::Accepted, nullptr}, {225, Route::Kind::Page, "light"},
      {233, Route::Kind::Page, "light"},     {234, Route::Kind::Page, "device_settings"},
      {249, Route::Kind::Page, "device_settings"}, {250, Route::Kind::Frame, nullptr},
      {251, Route::Kind::NotHandled, nullptr}, {271, Route::Kind::NotHandled, nullptr},
      {272, Route::Kind::Page, "app_settings"}, {273, Route::Kind::Page, "app_settings"},
      {275, Route::Kind::Page, "app_settings"}, {276, Route::Kind::Frame, nullptr},
      {277, Route::Kind::Frame, nullptr},    {278, Route::Kind::Page, "app_settings"},
      {288, Route::Kind::Page, "app_settings"}, {289, Route::Kind::Frame, nullptr},
      {291, Route::Kind::Frame, nullptr},    {292, Route::Kind::NotHandled, nullptr},
      {29, Route::Kind::NotHandled, nullptr}, {0, Route::Kind::NotHandled, nullptr},
      {-1, Route::Kind::NotHandled, nullptr},
  };
  for (const auto& c : cases) {
    const Route r = RouteControl(c.id);
    EXPECT_EQ(r.kind, c.kind) << c.id;
    // The page name is checked only for Page routes; the other kinds carry no name to compare.
    if (c.page) {
      ASSERT_NE(r.page, nullptr) << c.id;
      EXPECT_STREQ(r.page, c.page) << c.id;
    }
  }
}

}  // namespace
