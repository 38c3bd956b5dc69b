// The numeric steppers and the combo box of a check group, through injected input.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/NumberEdit.h"

namespace wtest {
namespace {

// Scancodes handed to Headless::KeyPress by Key(); the Enter code commits a typed value, and Down
// and Up step the focused stepper by one.
constexpr int kScanEnter = 40, kScanDown = 81, kScanUp = 82;

// Every test gets one 400x200 dialog, made fresh in SetUp, and the helpers below all act on it
// through d.
class StepperTest : public WidgetTest {
 public:
  void SetUp() override {
    WidgetTest::SetUp();
    d = &MakeDialog(400, 200);
  }
  template <class T>
  T* Stepper(unsigned id, int y) {
    // Each stepper is 100x24 at x 20, and y is its top edge. The tests space them 40 pixels apart
    // so they never overlap.
    return Add<T>(*d, id, CRect(20, y, 120, y + 24), 1);
  }
  // Centre of button 20 (+) and 21 (-) of a stepper.
  static CPoint Plus(NumberEdit* n) { return n->GetControl(NumberEdit::kAddId)->GetRect().CenterPoint(); }
  // Both helpers read the current rect of the stepper's own button, so a click lands on that
  // button wherever the stepper sits.
  static CPoint Minus(NumberEdit* n) { return n->GetControl(NumberEdit::kSubtractId)->GetRect().CenterPoint(); }
  void ClickAt(CPoint pt) {
    // The headless clock moves 600 ms ahead before every click, so the clicks of a case loop are
    // spaced in time rather than arriving together.
    Headless::AdvanceClock(600);
    Click(*d, pt);
  }
  void Key(int scancode) {
    Headless::KeyPress(scancode);
    // Pump lets the dialog handle the queued key before the caller checks the result.
    Pump(*d);
  }
  // Filters the dialog's notes down to those of one control, keeping their order, so notifications
  // from the other steppers don't count.
  std::vector<unsigned> Codes(unsigned id) const {
    std::vector<unsigned> out;
    for (const Note& n : d->notes)
      if (n.id == id) out.push_back(n.code);
    return out;
  }
  TestDialog* d = nullptr;
};

// Defaults are 0..20 for NumberEdit and a minimum of 1 for NumberEdit2. For ranged, "2" plus gives
// 5: it is clamped to 4, then stepped up. "2" minus gives 4: it is clamped to 4, and 3 falls below
// the range. It still notifies because the text changed. "x" plus gives "1", and a stepper already
// at a limit stays there silently.
TEST_F(StepperTest, ButtonsStepWithinTheRangeAndNotifyOnlyChanges) {
  auto* one = Stepper<NumberEdit>(50, 20);
  auto* two = Stepper<NumberEdit2>(51, 60);
  auto* ranged = Stepper<NumberEdit>(52, 100);
  ranged->SetRange(4, 20);
  EXPECT_EQ(one->GetMin(), 0);
  EXPECT_EQ(two->GetMin(), 1);
  EXPECT_EQ(one->GetMax(), 20);
  struct Case {
    NumberEdit* stepper;
    std::string start;
    bool plus;
    std::string after;
    bool notified;
  };
  const std::vector<Case> cases = {
      {one, "20", true, "20", false},   {one, "0", false, "0", false},   {one, "7", true, "8", true},
      {one, "7", false, "6", true},     {two, "1", false, "1", false},   {two, "2", false, "1", true},
      {ranged, "4", false, "4", false}, {ranged, "2", true, "5", true},  {ranged, "2", false, "4", true},
      {one, "25", true, "20", true},    {one, "-3", false, "0", true},   {one, "x", true, "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + (c.plus ? " +" : " -"));
    c.stepper->SetEditText(c.start);
    // Clears the notes so Codes() sees only the notifications of this click.
    d->notes.clear();
    ClickAt(c.plus ? Plus(c.stepper) : Minus(c.stepper));
    EXPECT_EQ(c.stepper->GetEditText(), c.after);
    EXPECT_EQ(c.stepper->GetTitle(), c.after);
    const unsigned id = c.stepper->GetControlID();
    // A click that changes the text reports exactly one NOTIFY_CLICK; one that changes nothing
    // reports none.
    EXPECT_EQ(Codes(id), c.notified ? std::vector<unsigned>{NOTIFY_CLICK} : std::vector<unsigned>{});
  }
}

// Typed text is clamped on Enter: "2" becomes 4, "25" becomes 20, and "1a9" keeps its digits as
// 19. Each commit yields a single NOTIFY_EDITCLOSE and no click code.
TEST_F(StepperTest, TypedValueIsClampedWrittenBackAndReportedOnce) {
  auto* ranged = Stepper<NumberEdit>(52, 100);
  ranged->SetRange(4, 20);
  ranged->SetEditText("10");
  struct Case {
    std::string typed, after;
  };
  for (const Case& c : std::vector<Case>{{"2", "4"}, {"25", "20"}, {"12", "12"}, {"1a9", "19"}}) {
    SCOPED_TRACE(c.typed);
    d->notes.clear();
    ClickAt(ranged->GetEdit()->GetRect().CenterPoint());
    // Without edit focus the typed text would go elsewhere, so the loop stops here.
    ASSERT_TRUE(ranged->GetEdit()->IsEditFocused());
    // Selecting everything makes the typed text replace the previous value instead of being
    // inserted into it.
    ranged->GetEdit()->GetEditor().SelectAll();
    Headless::Text(c.typed);
    Pump(*d);
    Key(kScanEnter);
    EXPECT_EQ(ranged->GetEditText(), c.after);
    EXPECT_EQ(ranged->GetTitle(), c.after);
    EXPECT_EQ(Codes(52), std::vector<unsigned>{NOTIFY_EDITCLOSE});
  }
  // Up and Down step while it has the focus, typing or not; Up at the top stays.
  d->notes.clear();
  ClickAt(ranged->GetEdit()->GetRect().CenterPoint());
  Key(kScanUp);
  EXPECT_EQ(ranged->GetEditText(), "20");  // from the 19 typed last
  Key(kScanUp);
  EXPECT_EQ(ranged->GetEditText(), "20");
  Key(kScanDown);
  Key(kScanDown);
  EXPECT_EQ(ranged->GetEditText(), "18");
  const std::vector<unsigned> codes = Codes(52);
  // The steps run 19 to 20, then 20 to 20 with no change, then 20 to 19 to 18. Only the three real
  // changes notify.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NOTIFY_CLICK), 3);
}

TEST_F(StepperTest, ComboBox2JoinsTheGroupOfItsButtons) {
  auto* a = Add<MButton2>(*d, 60u, CRect(20, 20, 100, 50), 1, 1);
  auto* b = Add<MComboBox2>(*d, 61u, CRect(120, 20, 260, 50), "", 1, 1);
  auto* other = Add<MComboBox2>(*d, 62u, CRect(120, 80, 260, 110), "", 1, 1);
  other->SetGroupName("Elsewhere");
  EXPECT_STREQ(b->GetClassNameW(), "MComboBox2");
  // A new MComboBox2 belongs to the "MouseFunction" group; other is moved out of it, so it takes
  // no part in the exchange below.
  EXPECT_EQ(b->GetGroupName(), "MouseFunction");
  for (auto* c : {b, other}) {
    c->AddItem("First", 1);
    c->AddItem("Second", 2);
  }
  a->SetCheck(1);
  other->SetCheck(1);
  // A release on the combo checks it, unchecks the button of its group, and opens the list.
  ClickAt(CPoint(190, 35));
  EXPECT_EQ(b->GetCheck(), 1);
  EXPECT_EQ(a->GetCheck(), 0);
  EXPECT_EQ(other->GetCheck(), 1);
  EXPECT_TRUE(b->IsDropped());
  EXPECT_EQ(b->GetDrawState(), 2);
  Key(kScanEsc);
  EXPECT_FALSE(b->IsDropped());
  EXPECT_EQ(b->GetDrawState(), 2);  // still checked
  // A click on the button takes the check back.
  ClickAt(CPoint(60, 35));
  EXPECT_EQ(a->GetCheck(), 1);
  EXPECT_EQ(b->GetCheck(), 0);
  EXPECT_NE(b->GetDrawState(), 2);
  // Checking b from code returns 1 and takes the check from a again, just as the click did.
  EXPECT_EQ(b->SetControlCheck(1), 1);
  EXPECT_EQ(a->GetCheck(), 0);
}

}  // namespace
}  // namespace wtest
