#pragma once
// A headless window of the main window's size that hosts pages as the main window does: their
// containers where the main window lays them out, notifications, window messages, raw keyboard
// records and key messages routed to them. Clicks go in through the window layer on a virtual
// clock. The part of the page fixtures they all share.
#include <memory>
#include <vector>

#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "ui/MainLayout.h"
#include "ui/Page.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui::test_pages {

class PageHost : public DUI::MDialog {
 public:
  std::vector<Page*> pages;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    for (Page* p : pages)
      if (p->OnControl(static_cast<int>(id), static_cast<int>(code), wParam, lParam)) break;
    return 0;
  }
  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override {
    if (msg == DUI::WM_INPUT)
      for (Page* p : pages) p->OnRawKeyboard(lParam);
    else
      for (Page* p : pages)
        if (p->OnWindowMessage(msg, wParam, lParam)) return 0;
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }
  int PreTranslateMessage(DUI::MSG* msg) override {
    for (Page* p : pages)
      if (p->TakeKeyMessage(*msg)) return 1;
    return MDialog::PreTranslateMessage(msg);
  }
};

class PageWindow {
 public:
  ~PageWindow() { Close(); }

  // Starts the headless backend and opens the focused window; false when either fails.
  bool Open() {
    if (!DUI::Native::Initialize(DUI::Native::Backend::Headless)) return false;
    host_ = std::make_unique<PageHost>();
    if (!host_->Create(nullptr, "Tavrick", DUI::WS_POPUP | DUI::WS_VISIBLE, 0, DUI::CRect(0, 0, kMainWidth, kMainHeight)))
      return false;
    host_->GetPaintManager().SetPaintPause(0);
    DUI::Native::SetFocus(host_->GetSafeHwnd());
    pages_ = ComputeMainLayout({DUI::CRect(0, 0, kMainWidth, kMainHeight), {}, {}}).pages;
    return true;
  }
  // The pages go first: their controls live in the window's containers.
  void Close() {
    if (!host_) return;
    host_.reset();
    DUI::Native::Shutdown();
  }

  PageHost& Host() { return *host_; }
  DUI::PaintManager& Paint() { return host_->GetPaintManager(); }
  // Where the main window puts its pages.
  const DUI::CRect& Pages() const { return pages_; }

  // A page container with the main window's id, over the pages' rectangle.
  DUI::MTabLayout* Container(unsigned id, bool visible) {
    auto* c = new DUI::MTabLayout(host_.get(), id, pages_, visible ? 1 : 0);
    host_->GetPaintManager().AddControl(c);
    c->InitControl(&host_->GetPaintManager());
    return c;
  }

  void Pump() {
    DUI::MSG msg;
    for (int n = 0; n < 10000 && DUI::Native::PeekMessage(&msg, nullptr, 0, 0, DUI::PM_REMOVE); ++n) {
      if (msg.message == DUI::WM_QUIT) break;
      if (!host_->PreTranslateMessage(&msg)) {
        DUI::Native::TranslateMessage(&msg);
        DUI::Native::DispatchMessage(&msg);
      }
    }
  }
  // Moves there, presses and releases; what the release starts (a modal box) runs at the
  // next Pump, so an answer can be queued first.
  void PressAndRelease(DUI::CPoint pt) {
    DUI::Headless::MouseMove(pt);
    Pump();
    DUI::Headless::MouseDown(DUI::Headless::Button::Left, pt);
    Pump();
    DUI::Headless::MouseUp(DUI::Headless::Button::Left, pt);
  }
  // A click of its own (never a double click), pumped unless asked not to.
  void Click(DUI::CPoint pt, bool pump = true) {
    DUI::Headless::AdvanceClock(600);
    PressAndRelease(pt);
    if (pump) Pump();
  }

 private:
  std::unique_ptr<PageHost> host_;
  DUI::CRect pages_;
};

}  // namespace tavrick::ui::test_pages
