#pragma once
// The control gallery's pieces shared by its pages: the page interface and the builder that
// places controls on a page through the page's own (panel) factory.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "widgets/controls/MButton.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MPanel.h"

namespace gallery {

using namespace DUI;

// Page area of the window: right of the 190-pixel tab column, under nothing (the page's own
// content starts below the 40-pixel caption).
inline constexpr int kPageLeft = 200;
inline constexpr int kPageWidth = 1000;
inline constexpr int kPageHeight = 660;
inline constexpr uint32_t kLabelColor = 0xFF9FB3B0;
inline constexpr uint32_t kTextColor = 0xFFE6F0EE;
inline constexpr uint32_t kAccent = 0xFF49FFE6;

// Places controls on one page. Coordinates are the page's own: (0, 0) is its top-left.
class PageBuilder {
 public:
  PageBuilder(MPanel* page, PaintManager* manager) : m_page(page), m_manager(manager) {}
  MPanel* Page() const { return m_page; }
  PaintManager* Manager() const { return m_manager; }
  CRect At(int left, int top, int right, int bottom) const {
    const CRect p = m_page->GetRect();
    return CRect(p.left + left, p.top + top, p.left + right, p.top + bottom);
  }
  // Through the page's factory (the panel one).
  template <class T>
  T* Make(const char* cls, unsigned id, CRect local, const char* title = "", int enabled = 1) {
    return dynamic_cast<T*>(m_page->CreateControl(cls, id, At(local.left, local.top, local.right, local.bottom),
                                                  title, 1, enabled));
  }
  // Classes only the window's factory knows (BatteryCtrl, CDeviceState, MProgress2): made here
  // and handed to the page, which owns and draws them like its other children.
  template <class T>
  T* Adopt(T* control) {
    control->SetManager(m_manager);
    control->InitControl(m_manager);
    m_page->AddControl(control);
    return control;
  }
  MText* Label(unsigned id, CRect local, const char* text, uint32_t color = kLabelColor, int size = 13);
  MButton* Button(unsigned id, CRect local, const char* title);

 private:
  MPanel* m_page;
  PaintManager* m_manager;
};

class Page {
 public:
  virtual ~Page() = default;
  virtual void Build(PageBuilder& b) = 0;
  // A notification from a control of this page.
  virtual void OnNotify(unsigned id, unsigned code, unsigned long wParam) {
    (void)id;
    (void)code;
    (void)wParam;
  }
};

std::unique_ptr<Page> MakeButtonsPage();
std::unique_ptr<Page> MakeChecksPage();
std::unique_ptr<Page> MakeTextPage();
std::unique_ptr<Page> MakeProgressPage();
std::unique_ptr<Page> MakeTabsPage();
std::unique_ptr<Page> MakeDevicesPage();
std::unique_ptr<Page> MakeChoicesPage();
std::unique_ptr<Page> MakeStatesPage();

}  // namespace gallery
