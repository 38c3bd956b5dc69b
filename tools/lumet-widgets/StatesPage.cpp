// The gallery's States page: each control with pre-rendered slices next to every slice of its
// own cache (normal, hover, pressed, disabled; the checked four of boxes and radios; unused,
// hover and selected of a tab strip), then the device controls in each of their states side by
// side (they draw one look at a time).
#include <cairo.h>

#include <string>

#include "tools/lumet-widgets/Gallery.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/NumberEdit.h"

namespace gallery {

namespace {

constexpr int kSliceGap = 4;

// Shows the slice cache of another control as it was last rendered, slice by slice. It is
// placed after its source in the page, so the source has refreshed its cache by the time the
// view is drawn.
class SliceView : public MControl {
 public:
  SliceView(MObject* parent, unsigned id, CRect rect, MControl* source)
      : MControl(parent, id, rect, 1, 0, 0), m_source(source) {}
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }

 protected:
  void DrawControl(HDC& dc, CRect) override {
    cairo_surface_t* cache = m_source->GetCacheSurface();
    if (!cache || !dc) return;
    const int w = m_source->GetRect().Width(), h = m_source->GetRect().Height();
    cairo_surface_flush(cache);
    for (int k = 0; k < m_source->GetCacheSliceCount(); ++k) {
      const int x = m_rect.left + k * (w + kSliceGap);
      cairo_save(dc);
      cairo_rectangle(dc, x, m_rect.top, w, h);
      cairo_clip(dc);
      cairo_set_source_surface(dc, cache, x - k * w, m_rect.top);
      cairo_paint(dc);
      cairo_restore(dc);
    }
  }

 private:
  MControl* m_source;
};

class StatesPage : public Page {
 public:
  void Build(PageBuilder& b) override {
    b.Label(1801, CRect(10, 44, 900, 62), "Each control live at the left, then every slice of its own cache", kLabelColor, 12);
    m_b = &b;
    auto* button = Row<MButton>("MButton", "MButton", 100, 32, "Apply");
    if (button) button->SetImage("img_button.png", 4);
    auto* check2 = Row<MButton2>("MButton2", "MButton2", 110, 36, "");
    if (check2) {
      check2->SetTitle("Left click");
      check2->SetImage("img_button2.png", 4);
    }
    auto* check3 = Row<MButton3>("MButton3", "MButton3", 110, 36, "");
    if (check3) {
      check3->SetTitle("Turbo");
      check3->SetImage("img_button2.png", 4);
    }
    if (auto* image = Row<CImageButton>("CImageButton", "CImageButton", 30, 30, "")) image->SetImage("sysbtn_close.png", 4);
    if (auto* icon = Row<CIconButton>("CIconButton", "CIconButton", 150, 30, "Record")) {
      icon->SetImage("img_recorditem_up.png", 4);
      icon->SetIconImage("icon/icon_rec.png", 4);
      icon->SetTextRect(CRect(40, 0, 140, 30), CRect(8, 0, 32, 30));
    }
    if (auto* text = Row<CTextButton>("CTextButton", "CTextButton", 120, 30, "Reset")) {
      text->SetTextColor(Color(kTextColor));
      text->SetTextButtonColor(Color(kTextColor), Color(kAccent), Color(0xFF2BB3A1), Color(0xFF808080));
    }
    if (auto* box = Row<CCheckButton>("CCheckButton", "CCheckButton", 90, 24, "Check", 8)) {
      box->SetImage("btn_checkbox.png", 8);
      box->SetTextColor(Color(kTextColor));
    }
    if (auto* radio = Row<CRadioButton>("CRadioButton", "CRadioButton", 90, 24, "Radio", 8)) {
      radio->SetImage("btn_radiobox.png", 8);
      radio->SetTextColor(Color(kTextColor));
      radio->SetGroupName("states");
    }
    if (auto* tabs = Row<MTabCtrl>("MTabCtrl", "MTabCtrl", 180, 36, "", 3)) {
      tabs->SetImage("img_tabitem_bkg.png", 3);
      tabs->SetTabCtrlHeight(36);
      tabs->SetTextColor(Color(0xFFFFFFFF));
      const char* names[] = {"Home", "Keys", "DPI"};
      const char* icons[] = {"icon/tab_home.png", "icon/tab_key.png", "icon/tab_dpi.png"};
      for (int i = 0; i < 3; ++i) tabs->InsertItem(1890 + i, names[i], icons[i], nullptr, 3, 60);
      tabs->SetSelectItem(1);
    }

    // Device controls: one look at a time, so one instance per state.
    int top = NextRowTop("MComboBox");
    for (int i = 0; i < 3; ++i) {
      auto* c = b.Make<MComboBox>("MComboBox", m_id++, CRect(130 + 170 * i, top, 290 + 170 * i, top + 32), "", i != 2);
      if (!c) continue;
      c->SetImage("img_combobox.png", 4);
      c->AddItem("1600 DPI", 1600);
      c->AddItem("3200 DPI", 3200);
      if (i > 0) c->SetCurSel(1);
    }
    top = NextRowTop("MEdit");
    const char* texts[] = {"", "Profile 1", "hunter2", "Locked"};
    for (int i = 0; i < 4; ++i) {
      auto* e = b.Make<MEdit>("MEdit", m_id++, CRect(130 + 170 * i, top, 290 + 170 * i, top + 32), "", i != 3);
      if (!e) continue;
      e->SetImage("img_edit.png", 4);
      e->SetTipInfo("Type a name");
      if (i == 2) e->EnablePassWord(1);
      e->SetEditText(texts[i]);
    }
    top = NextRowTop("NumberEdit");
    const char* values[] = {"0", "10", "20"};
    for (int i = 0; i < 3; ++i)
      if (auto* n = b.Make<NumberEdit>("NumberEdit", m_id++, CRect(130 + 130 * i, top + 2, 240 + 130 * i, top + 30)))
        n->SetEditText(values[i]);
    if (auto* n2 = b.Make<NumberEdit2>("NumberEdit2", m_id++, CRect(520, top + 2, 630, top + 30))) n2->SetEditText("1");
    top = NextRowTop("BatteryCtrl");
    const int levels[] = {100, 60, 10, 0, -1, 60};
    for (int i = 0; i < 6; ++i) {
      auto* g = b.Adopt(new BatteryCtrl(b.Page(), m_id++, b.At(130 + 100 * i, top + 6, 210 + 100 * i, top + 26), "", 1, 1));
      g->SetImage("icon/icon_battery_bkg.png", 1);
      g->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
      g->SetBatteryInfo(levels[i], i == 5 ? 1 : 0);
    }
  }

 private:
  static constexpr int kRowHeight = 41;

  int NextRowTop(const char* name) {
    const int top = 66 + kRowHeight * m_row++;
    m_b->Label(m_id++, CRect(10, top, 124, top + 36), name, kLabelColor, 12);
    return top;
  }

  // A labelled row: the control at the left, its slices to the right.
  template <class T>
  T* Row(const char* cls, const char* name, int w, int h, const char* title, int slices = 4) {
    const int top = NextRowTop(name);
    const int y = top + (36 - h) / 2;
    auto* control = m_b->Make<T>(cls, m_id++, CRect(130, y, 130 + w, y + h), title);
    if (!control) return nullptr;
    control->SetTextColor(Color(kTextColor));
    const int left = 130 + w + 24;
    m_b->Adopt(new SliceView(m_b->Page(), m_id++, m_b->At(left, y, left + slices * (w + kSliceGap), y + h), control));
    return control;
  }

  PageBuilder* m_b = nullptr;
  unsigned m_id = 1810;
  int m_row = 0;
};

}  // namespace

std::unique_ptr<Page> MakeStatesPage() { return std::make_unique<StatesPage>(); }

}  // namespace gallery
