// Device cards, the battery gauge and the caption control, by layout, input and pixels.
#include <string>
#include <thread>
#include <vector>

#include "WidgetFixture.h"
#include "platform/gui/Surface.h"
#include "tests/support/TempFolder.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/core/Manager.h"

namespace wtest {
namespace {

// Battery images with colours a pixel check can tell apart: the value image is 4 s + 6 wide
// (s = 10) and 12 high, each column's green channel telling its x.
constexpr ARGB kBkg = 0xFF303030;
// kCharge fills the whole charge image, so any pixel of it marks the charging sign. kRed appears
// in no image; it is the colour a single low segment is expected to take.
constexpr ARGB kCharge = 0xFFFFFF00;
constexpr ARGB kRed = 0xFFFF0000;
// The blue channel is fixed at 0xC0 and the green channel is x × 5, so each of the 46 columns gets
// its own colour. Column 45 gives green 225, which still fits in a byte; column 1 gives
// 0xFF0005C0.
ARGB ValueColumn(int x) { return 0xFF0000C0u | (static_cast<ARGB>(x * 5) << 8); }

class DeviceListTest : public WidgetTest {
 public:
  // SetUp writes four images to the temporary folder. Among them, the 200 × 100 blue picture is
  // 2:1, which the picture test depends on. The list, id 57, fills the whole 1000 × 600 dialog.
  void SetUp() override {
    WidgetTest::SetUp();
    Surface bkg, value, charge, picture;
    ASSERT_TRUE(bkg.Create(60, 20) && value.Create(46, 12) && charge.Create(10, 20) && picture.Create(200, 100));
    bkg.Clear(kBkg);
    for (int x = 0; x < 46; ++x) value.Fill(CRect(x, 0, x + 1, 12), ValueColumn(x));
    charge.Clear(kCharge);
    picture.Clear(0xFF0000FF);
    ASSERT_TRUE(bkg.WritePng(folder.File("bkg.png")) && value.WritePng(folder.File("value.png")) &&
                charge.WritePng(folder.File("charge.png")) && picture.WritePng(folder.File("mouse.png")));
    d = &MakeDialog(1000, 600);
    list = Add<CDeviceList>(*d, 57u, CRect(0, 0, 1000, 600), 1);
  }
  // Only the tests that read battery pixels load these images. Layout and selection run without
  // them.
  void Images() {
    list->SetBatteryBkg(folder.File("bkg.png"));
    list->SetBatteryIcon(folder.File("value.png"), folder.File("charge.png"));
  }
  // AddDevice alone leaves a device in state 0, as GetDeviceState(5) shows. Setting state 1 is
  // what makes the device count as online and get a card.
  void AddOnline(int key, const std::string& name = "Mouse") {
    list->AddDevice(name, key, folder.File("mouse.png"));
    list->SetDeviceState(key, 0, 1);
  }
  // Invalidates the whole dialog before pumping, so the pixels read next come from a fresh paint.
  void Paint() {
    d->GetPaintManager().Invalidate();
    Pump(*d);
  }

  tavrick::test::TempFolder folder;
  TestDialog* d = nullptr;
  CDeviceList* list = nullptr;
};

TEST_F(DeviceListTest, CardsAreLaidOutByOnlineCount) {
  struct Case {
    int online;
    int width;
    std::vector<int> lefts;
  };
  // The offline device 99 counts toward the item count but gets no card. The expected numbers fit
  // a width of (1000 - 30(n - 1)) / n rounded down, with 20-pixel gaps and the row centred. For
  // four cards: 910 / 4 = 227, 4 × 227 + 3 × 20 = 968, (1000 - 968) / 2 = 16. A single card is
  // held at 770 wide, centred at 115.
  const std::vector<Case> cases = {
      {1, 770, {115}},
      {2, 485, {5, 510}},
      {3, 313, {10, 343, 676}},
      {4, 227, {16, 263, 510, 757}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.online);
    list->ClearList();
    list->AddDevice("offline", 99, "");
    for (int i = 0; i < c.online; ++i) AddOnline(i + 1);
    ASSERT_EQ(list->GetOnlineDevCount(), c.online);
    EXPECT_EQ(list->GetItemCount(), c.online + 1);
    const std::vector<CRect> cards = list->GetCardRects();
    ASSERT_EQ(cards.size(), c.lefts.size());
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i].left, c.lefts[i]);
      EXPECT_EQ(cards[i].Width(), c.width);
      EXPECT_EQ(cards[i].top, 65);
      EXPECT_EQ(cards[i].Height(), 470);
    }
  }
}

TEST_F(DeviceListTest, SelectionFallsBackWrapsAndFollowsItsDevice) {
  list->AddDevice("off", 5, "");
  AddOnline(10);
  AddOnline(20);
  AddOnline(30);
  EXPECT_EQ(list->GetDeviceState(5), 0);
  EXPECT_EQ(list->GetDeviceState(10), 1);
  // Item indices count online devices only. Item 0 is device 10, even though offline device 5 was
  // added first.
  list->SetSelectDevice(5);  // offline: the first online one instead
  EXPECT_EQ(list->GetSelectItem(), 0);
  EXPECT_EQ(list->GetSelectDevice(), 10);
  struct Step {
    int delta, item, key;
  };
  // SetSelectIndex moves by the given delta and wraps at both ends. From item 0, -1 lands on 2,
  // and +1 from 2 lands back on 0.
  for (const Step& s : std::vector<Step>{{-1, 2, 30}, {1, 0, 10}, {1, 1, 20}, {1, 2, 30}, {1, 0, 10}}) {
    list->SetSelectIndex(s.delta);
    EXPECT_EQ(list->GetSelectItem(), s.item);
    EXPECT_EQ(list->GetSelectDevice(), s.key);
  }
  // Reports the key of the device at the given online index, and 0 for any index outside the
  // online items.
  EXPECT_EQ(list->GetItemDeviceType(1), 20);
  EXPECT_EQ(list->GetItemDeviceType(3), 0);
  EXPECT_EQ(list->GetItemDeviceType(-1), 0);
  list->SetSelectItem(7);  // ignored
  EXPECT_EQ(list->GetSelectItem(), 0);
  list->SetSelectDevice(30);
  // The selected device's neighbour goes offline: the selection stays on the same device.
  list->SetDeviceState(10, 0, 0);
  EXPECT_EQ(list->GetSelectItem(), 1);
  EXPECT_EQ(list->GetSelectDevice(), 30);
  // The selected device itself goes offline: clamped to what is left.
  list->SetDeviceState(30, 0, 0);
  EXPECT_EQ(list->GetSelectItem(), 0);
  EXPECT_EQ(list->GetSelectDevice(), 20);
  // With no device online there is no item to select (-1 and key 0). Stepping the selection then
  // changes nothing.
  list->SetAllDeviceState(0);
  EXPECT_EQ(list->GetSelectItem(), -1);
  EXPECT_EQ(list->GetSelectDevice(), 0);
  list->SetSelectIndex(1);
  EXPECT_EQ(list->GetSelectItem(), -1);
}

TEST_F(DeviceListTest, ClickSelectsTheCardUnderThePointerEvenBeforeARepaint) {
  AddOnline(10);
  AddOnline(20);
  AddOnline(30);
  Paint();
  // Three cards of 313 start at 10, 343 and 676, so x 500 falls in the middle one, device 20. The
  // note carries the list's id 57 and 0 in the third field.
  Click(*d, CPoint(500, 300));  // the middle card
  ASSERT_EQ(d->notes.size(), 1u);
  EXPECT_EQ(d->notes[0], (Note{57, NOTIFY_CLICK, 0, 0}));
  EXPECT_EQ(list->GetSelectDevice(), 20);
  // The first card goes offline; without a repaint, the cards already sit at their new places.
  list->SetDeviceState(10, 0, 0);
  // Two cards are left, at 5 and 510 with width 485. x 900 falls in the second, device 30, even
  // though nothing has been repainted since the state change.
  Click(*d, CPoint(900, 300));
  EXPECT_EQ(list->GetSelectDevice(), 30);
  // Gaps between cards, above and below them select nothing.
  d->notes.clear();
  // x 500 now lies in the 490..510 gap between the cards. y 30 is above the cards' top at 65, and
  // y 560 is below their bottom at 535.
  for (CPoint p : {CPoint(500, 300), CPoint(200, 30), CPoint(200, 560)}) Click(*d, p);
  EXPECT_TRUE(d->notes.empty());
  EXPECT_EQ(list->GetSelectDevice(), 30);
}

TEST_F(DeviceListTest, HoverOutlinesTheCardInTheAccent) {
  AddOnline(10);
  Paint();
  const CRect card = list->GetCardRects()[0];
  // Alpha is masked off on both sides, so only the RGB values are compared.
  const ARGB accent = Manager::GetSelectColor() & 0xFFFFFF;
  // A point 200 along the card's top edge is where the hover outline is expected to be drawn.
  const CPoint edge(card.left + 200, card.top);
  EXPECT_NE(Pixel(*d, edge.x, edge.y) & 0xFFFFFF, accent);
  Move(*d, CPoint(card.left + 100, card.top + 100));
  EXPECT_EQ(list->GetHoverItem(), 0);
  // Over a card the cursor becomes a hand. (5, 5) lies outside every card, so the hover falls back
  // to -1 there.
  EXPECT_EQ(Headless::CurrentCursor(), IDC_HAND);
  Pump(*d);
  EXPECT_EQ(Pixel(*d, edge.x, edge.y) & 0xFFFFFF, accent);
  Move(*d, CPoint(5, 5));
  EXPECT_EQ(list->GetHoverItem(), -1);
  Pump(*d);
  EXPECT_NE(Pixel(*d, edge.x, edge.y) & 0xFFFFFF, accent);
}

TEST_F(DeviceListTest, BatteryBandsOnCardsAndGaugeByPixels) {
  Images();
  AddOnline(10);
  auto* gauge = Add<BatteryCtrl>(*d, 43u, CRect(20, 560, 120, 590), "", 1, 1);
  gauge->SetImage(folder.File("bkg.png").c_str(), 0);
  gauge->SetBatteryIcon(folder.File("value.png"), folder.File("charge.png"));
  const CRect card = list->GetCardRects()[0];
  // The card's battery is placed from the card's right edge. The gauge's segments start 4 pixels
  // into the gauge, 12 apart, and each one is sampled 1 pixel in.
  const int a = card.right - 231;
  // Segment i of a card starts at a + 34 + 12 i, 24 below the card's top.
  auto cardSegment = [&](int i) { return Pixel(*d, a + 34 + 12 * i + 1, card.top + 26); };
  auto gaugeSegment = [&](int i) { return Pixel(*d, 20 + 4 + 12 * i + 1, 560 + 6); };
  struct Case {
    int level;
    int cardSegments;   // -1: one red segment
    int gaugeSegments;  // -1: one red segment
  };
  // The levels are banded: 75 and above light four segments, 50..74 three, 25..49 two, and 1..24
  // one red segment. At 0 the card draws nothing, while the gauge still shows one red segment. At
  // -1 both show none.
  const std::vector<Case> cases = {
      {100, 4, 4}, {75, 4, 4}, {74, 3, 3}, {60, 3, 3}, {50, 3, 3}, {49, 2, 2},
      {25, 2, 2},  {24, -1, -1}, {10, -1, -1}, {1, -1, -1}, {0, 0, -1}, {-1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    list->SetDeviceBattery(10, 0, c.level);
    gauge->SetBatteryInfo(c.level, 0);
    Paint();
    for (int i = 0; i < 4; ++i) {
      const bool red = (c.cardSegments == -1 && i == 0);
      const bool lit = i < c.cardSegments;
      const ARGB p = cardSegment(i);
      if (red)
        EXPECT_EQ(p, kRed) << i;
      else if (lit)
        EXPECT_EQ(p, ValueColumn(1)) << i;  // the value image's left columns
      else
        EXPECT_NE(p, ValueColumn(1)) << i;
      const ARGB g = gaugeSegment(i);
      if (c.gaugeSegments == -1 && i == 0)
        EXPECT_EQ(g, kRed) << i;
      else if (i < c.gaugeSegments)
        EXPECT_EQ(g, ValueColumn(i < 3 ? 4 + 12 * i + 1 : 3 * 12 - 1 + 1)) << i;  // the same columns
      else
        EXPECT_EQ(g, kBkg) << i;
    }
    // A card draws no battery at all without a level.
    EXPECT_EQ(Pixel(*d, a + 31, card.top + 21) == kBkg, c.level > 0);
  }
}

TEST_F(DeviceListTest, ChargingMarkAndConnectionOnTheCard) {
  Images();
  AddOnline(10, "Vela");
  list->SetDeviceBattery(10, 1, 80);
  Paint();
  const CRect card = list->GetCardRects()[0];
  const int a = card.right - 231;
  // The kCharge pixel appears only while the device's charging flag is 1.
  EXPECT_EQ(Pixel(*d, a + 60 + 35 + 2, card.top + 22), kCharge);
  list->SetDeviceBattery(10, 0, 80);
  Paint();
  EXPECT_NE(Pixel(*d, a + 60 + 35 + 2, card.top + 22), kCharge);

  auto* gauge = Add<BatteryCtrl>(*d, 43u, CRect(20, 560, 120, 590), "", 1, 1);
  gauge->SetImage(folder.File("bkg.png").c_str(), 0);
  gauge->SetBatteryIcon(folder.File("value.png"), folder.File("charge.png"));
  gauge->SetBatteryInfo(50, 1);
  Paint();
  // The gauge shows the same sign when charging. GetLevel and GetCharging return what
  // SetBatteryInfo was given.
  EXPECT_EQ(Pixel(*d, 20 + 61 + 2, 560 + 15), kCharge);
  EXPECT_EQ(gauge->GetLevel(), 50);
  EXPECT_EQ(gauge->GetCharging(), 1);
}

TEST_F(DeviceListTest, PictureFillsItsBoxAndClearListEmptiesTheControl) {
  AddOnline(10);
  Paint();
  const CRect card = list->GetCardRects()[0];
  // A 2:1 picture in a 670 x 400 box takes the box width: 670 x 335, centred.
  const int top = card.top + 50 + (400 - 335) / 2;
  EXPECT_EQ(Pixel(*d, card.left + 52, top + 10), 0xFF0000FFu);
  EXPECT_NE(Pixel(*d, card.left + 52, top - 10), 0xFF0000FFu);
  // x + 52 lies inside the picture and x + 48 lies just left of it. Together they show that the
  // picture starts at the box edge.
  EXPECT_NE(Pixel(*d, card.left + 48, top + 10), 0xFF0000FFu);
  // (5, 5) is outside any card, so it gives the colour of the empty control to compare against
  // after ClearList.
  const ARGB emptyFrame = Pixel(*d, 5, 5);
  list->ClearList();
  Paint();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetOnlineDevCount(), 0);
  EXPECT_EQ(list->GetSelectDevice(), 0);
  EXPECT_EQ(Pixel(*d, card.left + 52, top + 10), emptyFrame);
  EXPECT_EQ(Pixel(*d, card.left + 300, card.top + 1), emptyFrame);
}

TEST_F(DeviceListTest, NarrowCardsAndImagesDrawNothingOutside) {
  Surface narrow;
  ASSERT_TRUE(narrow.Create(4, 12));
  narrow.Clear(0xFF00FF00);
  ASSERT_TRUE(narrow.WritePng(folder.File("narrow.png")));
  list->SetBatteryBkg(folder.File("bkg.png"));
  list->SetBatteryIcon(folder.File("narrow.png"), folder.File("charge.png"));
  list->SetRect(CRect(0, 0, 240, 600));
  for (int k = 1; k <= 4; ++k) AddOnline(k);
  for (int k = 1; k <= 4; ++k) list->SetDeviceBattery(k, 1, 90);
  // The battery value image is only 4 pixels wide. Every card carries a charging battery at 90, so
  // the case with the most drawing is the one checked.
  Paint();
  // Four cards of (240 - 90) / 4 = 37 pixels: no picture box, no segment, nothing right of 240.
  for (const CRect& c : list->GetCardRects()) EXPECT_EQ(c.Width(), 37);
  const ARGB plain = Pixel(*d, 900, 300);
  // A sampled grid right of the list, 7 pixels apart vertically and 13 horizontally, must all
  // match the plain colour read at (900, 300).
  for (int y = 2; y < 598; y += 7)
    for (int x = 240; x < 998; x += 13) ASSERT_EQ(Pixel(*d, x, y), plain) << x << "," << y;
  bool drawn = false;
  // Something must still be drawn inside the 240-pixel list, so the check above cannot pass merely
  // because nothing was painted.
  for (int x = 0; x < 240; ++x) drawn = drawn || Pixel(*d, x, 300) != plain;
  EXPECT_TRUE(drawn);
}

TEST_F(DeviceListTest, SettersOffTheUiThreadChangeNothing) {
  AddOnline(10);
  auto* gauge = Add<BatteryCtrl>(*d, 43u, CRect(20, 560, 120, 590), "", 1, 1);
  // Every setter is called from another thread. All of them are expected to have no effect.
  std::thread worker([&] {
    list->AddDevice("other", 20, "");
    list->SetDeviceState(10, 0, 0);
    list->SetDeviceBattery(10, 1, 50);
    list->ClearList();
    gauge->SetBatteryInfo(20, 1);
  });
  worker.join();
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetOnlineDevCount(), 1);
  // The gauge keeps its starting values, level 100 and not charging, because SetBatteryInfo from
  // the worker is ignored.
  EXPECT_EQ(gauge->GetLevel(), 100);
  EXPECT_EQ(gauge->GetCharging(), 0);
}

TEST_F(DeviceListTest, DeviceStateCentresItsTitleOverItsPicture) {
  auto* state = Add<CDeviceState>(*d, 44u, CRect(300, 560, 500, 590), "", 1, 1);
  state->SetImage(folder.File("bkg.png").c_str(), 1);
  Paint();
  // The 60 × 20 background fills the control's corners at this 200 × 30 size.
  EXPECT_EQ(Pixel(*d, 301, 561), kBkg);
  EXPECT_EQ(Pixel(*d, 498, 588), kBkg);
  state->SetTitle("Connected");
  Paint();
  int bright = 0;
  // kBkg has a blue channel of 0x30, so any pixel with blue above 0xC0 comes from the text.
  for (int x = 300; x < 500; ++x)
    for (int y = 560; y < 590; ++y) bright += (Pixel(*d, x, y) & 0xFF) > 0xC0 ? 1 : 0;
  EXPECT_GT(bright, 10);
  // The text sits in the middle: the left and right fifths stay plain.
  for (int y = 560; y < 590; ++y) {
    // Columns 305 and 495 lie in the outer fifths of the control. They must stay background colour
    // at every row, so the title is drawn clear of both sides.
    EXPECT_EQ(Pixel(*d, 305, y), kBkg);
    EXPECT_EQ(Pixel(*d, 495, y), kBkg);
  }
}

}  // namespace
}  // namespace wtest
