// The text field and its windowless editor, driven by injected pointer, keys and text.
#include <map>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "base/Text.h"
#include "platform/gui/Surface.h"
#include "tests/support/TempFolder.h"
#include "widgets/controls/MEdit.h"
#include "widgets/core/Manager.h"

namespace wtest {
namespace {

constexpr int kScanA = 4, kScanC = 6, kScanV = 25, kScanX = 27;
constexpr int kScanEnter = 40, kScanBackspace = 42, kScanSpace = 44;
constexpr int kScanInsert = 73, kScanHome = 74, kScanDelete = 76, kScanEnd = 77;
constexpr int kScanRight = 79, kScanLeft = 80, kScanDown = 81, kScanUp = 82;

class EditTest : public WidgetTest {
 public:
  void SetUp() override {
    WidgetTest::SetUp();
    d = &MakeDialog(400, 200);
    edit = Add<MEdit>(*d, 7u, CRect(20, 20, 220, 56), "", 1, 1);
    other = Add<MEdit>(*d, 8u, CRect(20, 100, 220, 136), "", 1, 1);
  }

  void Key(int scancode) {
    Headless::KeyPress(scancode);
    Pump(*d);
  }
  void Chord(int modifier, int scancode) {
    // Key states change as input arrives: each key is dispatched before the next one comes.
    Headless::KeyDown(modifier);
    Pump(*d);
    Headless::KeyPress(scancode);
    Pump(*d);
    Headless::KeyUp(modifier);
    Pump(*d);
  }
  void Type(const std::string& text) {
    Headless::Text(text);
    Pump(*d);
  }
  void ClickAt(CPoint pt) { Click(*d, pt); }
  void Open(MEdit* e) { Click(*d, CPoint(e->GetRect().left + 30, e->GetRect().top + 18)); }
  std::vector<unsigned> Codes(unsigned id) const {
    std::vector<unsigned> out;
    for (const Note& n : d->notes)
      if (n.id == id) out.push_back(n.code);
    return out;
  }
  size_t Count(unsigned id, unsigned code) const {
    size_t n = 0;
    for (const Note& note : d->notes) n += (note.id == id && note.code == code) ? 1 : 0;
    return n;
  }

  TestDialog* d = nullptr;
  MEdit* edit = nullptr;
  MEdit* other = nullptr;
};

TEST_F(EditTest, OpeningTypingAndEveryWayOfClosingSendOneCloseCode) {
  struct Case {
    const char* name;
    std::function<void(EditTest&)> close;
    std::string expectedTitle;
  };
  const std::vector<Case> cases = {
      {"enter", [](EditTest& t) { t.Key(kScanEnter); }, "ab"},
      {"tab", [](EditTest& t) { t.Key(kScanTab); }, "ab"},
      {"press elsewhere", [](EditTest& t) { t.ClickAt(CPoint(350, 180)); }, "ab"},
      {"press on another field", [](EditTest& t) { t.Open(t.other); }, "ab"},
      {"window loses focus", [](EditTest&) { Headless::SystemFocusLost(); }, "ab"},
      {"escape restores", [](EditTest& t) { t.Key(kScanEsc); }, "start"},
      {"hidden", [](EditTest& t) { t.edit->SetVisible(0); }, "ab"},
      {"HideEdit", [](EditTest& t) { t.edit->HideEdit(); }, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit->SetVisible(1);
    edit->SetEditText("start");
    Native::SetFocus(d->GetSafeHwnd());
    Pump(*d);
    d->notes.clear();
    Open(edit);
    ASSERT_TRUE(edit->IsEditFocused());
    Chord(kScanLCtrl, kScanA);
    Type("ab");
    EXPECT_EQ(edit->GetTitle(), "ab");
    c.close(*this);
    Pump(*d);
    EXPECT_FALSE(edit->IsEditFocused());
    EXPECT_EQ(edit->GetTitle(), c.expectedTitle);
    EXPECT_EQ(Count(7, NOTIFY_EDITCLOSE), 1u);
    const std::vector<unsigned> codes = Codes(7);
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], NOTIFY_EDITOPEN);
    EXPECT_EQ(codes[1], NOTIFY_PRESS);
    EXPECT_EQ(codes[2], NOTIFY_EDITCHANGE);
    EXPECT_EQ(codes[3], NOTIFY_EDITCHANGE);
    EXPECT_EQ(codes.back(), NOTIFY_EDITCLOSE);
    // Nothing more arrives from the closed field.
    Click(*d, CPoint(350, 180));
    EXPECT_EQ(Count(7, NOTIFY_EDITCLOSE), 1u);
    Headless::SystemFocus(d->GetSafeHwnd());
  }
}

TEST_F(EditTest, UnicodeTextIsWalkedAndDeletedByWholeCharacters) {
  Open(edit);
  Type("Grüße 世界 😀");
  EXPECT_EQ(edit->GetTitle(), "Grüße 世界 😀");
  struct Step {
    std::vector<std::pair<int, int>> keys;  // (modifier or 0, scancode)
    const char* title;
  };
  const std::vector<Step> steps = {
      {{{0, kScanLeft}, {0, kScanBackspace}}, "Grüße 世界😀"},
      {{{0, kScanHome}, {0, kScanDelete}}, "rüße 世界😀"},
      {{{0, kScanRight}, {0, kScanDelete}}, "rße 世界😀"},
      {{{0, kScanEnd}, {0, kScanBackspace}}, "rße 世界"},
      {{{0, kScanLeft}, {0, kScanBackspace}}, "rße 界"},
      {{{0, kScanEnd}, {kScanLCtrl, kScanLeft}, {kScanLShift, kScanEnd}, {0, kScanDelete}}, "rße "},
      {{{kScanLCtrl, kScanLeft}, {kScanLShift, kScanRight}, {0, kScanDelete}}, "ße "},
      {{{kScanLCtrl, kScanA}, {0, kScanBackspace}}, ""},
  };
  for (const Step& s : steps) {
    for (auto [mod, key] : s.keys) {
      if (mod)
        Chord(mod, key);
      else
        Key(key);
    }
    EXPECT_EQ(edit->GetTitle(), s.title);
    EXPECT_TRUE(base::IsValidUtf8(edit->GetTitle()));
    const size_t caret = edit->GetEditor().GetCaret();
    ASSERT_LE(caret, edit->GetTitle().size());
    if (caret < edit->GetTitle().size()) {
      EXPECT_NE(static_cast<unsigned char>(edit->GetTitle()[caret]) & 0xC0, 0x80);
    }
  }
}

TEST_F(EditTest, ClipboardCopyCutAndPasteByBothKeySets) {
  Open(edit);
  Type("Tavrick Grüße");
  Chord(kScanLCtrl, kScanA);
  Chord(kScanLCtrl, kScanC);
  EXPECT_EQ(Native::GetClipboardText(), "Tavrick Grüße");
  Open(other);
  Chord(kScanLCtrl, kScanV);
  EXPECT_EQ(other->GetTitle(), "Tavrick Grüße");
  // Shift+Left selects the last character; Shift+Delete cuts it, Shift+Insert puts it back twice.
  Chord(kScanLShift, kScanLeft);
  Chord(kScanLShift, kScanDelete);
  EXPECT_EQ(Native::GetClipboardText(), "e");
  EXPECT_EQ(other->GetTitle(), "Tavrick Grüß");
  Chord(kScanLShift, kScanInsert);
  Chord(kScanLShift, kScanInsert);
  EXPECT_EQ(other->GetTitle(), "Tavrick Grüßee");
  Chord(kScanLCtrl, kScanA);
  Chord(kScanLCtrl, kScanX);
  EXPECT_EQ(Native::GetClipboardText(), "Tavrick Grüßee");
  EXPECT_EQ(other->GetTitle(), "");
  Type("x");
  Chord(kScanLShift, kScanLeft);
  Chord(kScanLCtrl, kScanInsert);
  EXPECT_EQ(Native::GetClipboardText(), "x");
}

TEST_F(EditTest, LimitCountsUtf16UnitsAndCutsAtCharacters) {
  struct Case {
    int limit;
    std::string start, typed, pasted, expected;
  };
  const std::vector<Case> cases = {
      {5, "", "ab😀cd", "", "ab😀c"},
      {5, "", "abcd😀", "", "abcd"},
      {5, "abcd", "", "x😀", "abcdx"},
      {5, "abc", "", "😀😀", "abc😀"},
      {3, "", "", "世界和平", "世界和"},
      {0, "", "", "no limit at all", "no limit at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + "|" + c.typed + "|" + c.pasted);
    edit->SetLimitText(c.limit);
    edit->SetEditText(c.start);
    Open(edit);
    Key(kScanEnd);
    Type(c.typed);
    if (!c.pasted.empty()) {
      Native::SetClipboardText(c.pasted);
      Chord(kScanLCtrl, kScanV);
    }
    EXPECT_EQ(edit->GetTitle(), c.expected);
    if (c.limit) {
      EXPECT_LE(base::Utf16Length(edit->GetTitle()), static_cast<size_t>(c.limit));
    }
    edit->HideEdit();
  }
}

TEST_F(EditTest, StylesFilterEveryKindOfInsertion) {
  struct Case {
    const char* name;
    std::function<void(MEdit*)> style;
    std::string start;
    std::string expected;  // after: type "1a2", paste "34", paste "5b", Backspace, Delete at 0, cut all
    std::string clipboardAfterCopyAll;
  };
  const std::vector<Case> cases = {
      {"plain", [](MEdit*) {}, "x", "", "x1a2345b"},
      {"number only", [](MEdit* e) { e->SetNumberOnly(1); }, "9", "", "91234"},
      {"read only", [](MEdit* e) { e->SetReadOnly(1); }, "keep", "keep", "keep"},
      {"character messages off", [](MEdit* e) { e->EnableCharMessage(0); }, "keep", "keep", "keep"},
      {"password", [](MEdit* e) { e->EnablePassWord(1); }, "pw", "", "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit->SetNumberOnly(0);
    edit->SetReadOnly(0);
    edit->EnableCharMessage(1);
    edit->EnablePassWord(0);
    c.style(edit);
    edit->SetEditText(c.start);
    Open(edit);
    Key(kScanEnd);
    Type("1a2");
    Native::SetClipboardText("34");
    Chord(kScanLCtrl, kScanV);
    Native::SetClipboardText("5b");
    Chord(kScanLCtrl, kScanV);
    Native::SetClipboardText("unchanged");
    Chord(kScanLCtrl, kScanA);
    Chord(kScanLCtrl, kScanC);
    EXPECT_EQ(Native::GetClipboardText(), c.clipboardAfterCopyAll);
    EXPECT_TRUE(base::IsValidUtf8(edit->GetTitle()));
    Chord(kScanLCtrl, kScanX);
    Key(kScanBackspace);
    Key(kScanHome);
    Key(kScanDelete);
    EXPECT_EQ(edit->GetTitle(), c.expected);
    edit->HideEdit();
  }
}

TEST_F(EditTest, PasswordFieldShowsOnlyMaskCharacters) {
  edit->EnablePassWord(1);
  edit->SetPassWordChar(U'*');
  edit->SetEditText("Grüße");
  EXPECT_EQ(edit->GetTitleEx(), "*****");
  EXPECT_EQ(edit->GetEditText(), "Grüße");
  Open(edit);
  EXPECT_EQ(edit->GetEditor().DisplayText(), "*****");
  edit->SetTipInfo("tip");
  edit->HideEdit();
  edit->SetEditText("");
  EXPECT_EQ(edit->GetTitleEx(), "tip");
  EXPECT_EQ(edit->GetEditText(), "");
}

TEST_F(EditTest, SetEditTextWhileOpenSurvivesTheClose) {
  Open(edit);
  Type("typed");
  edit->SetEditText("from the program");
  EXPECT_EQ(edit->GetEditText(), "from the program");
  Type("!");
  Key(kScanEnter);
  EXPECT_EQ(edit->GetTitle(), "from the program!");
}

TEST_F(EditTest, EachOpeningAppliesTheCurrentSettings) {
  Open(edit);
  Type("a1");
  Key(kScanEnter);
  EXPECT_EQ(edit->GetTitle(), "a1");
  edit->SetNumberOnly(1);
  edit->SetLimitText(4);
  Open(edit);
  // Later openings put the caret at the end.
  EXPECT_EQ(edit->GetEditor().GetCaret(), 2u);
  Type("b234");
  EXPECT_EQ(edit->GetTitle(), "a123");
  Key(kScanEnter);
  edit->SetNumberOnly(0);
  edit->SetLimitText(10);
  Open(edit);
  Type("xy");
  EXPECT_EQ(edit->GetTitle(), "a123xy");
}

TEST_F(EditTest, MultiLineBreaksOnEnterAndMovesByLine) {
  edit->SetRect(CRect(20, 20, 220, 90));
  edit->EnableMultLine(1);
  Open(edit);
  Type("one");
  Key(kScanEnter);
  Type("two");
  EXPECT_TRUE(edit->IsEditFocused());
  EXPECT_EQ(edit->GetTitle(), "one\ntwo");
  Key(kScanUp);
  Type("X");
  Key(kScanDown);
  Key(kScanEnd);
  Type("Y");
  EXPECT_EQ(edit->GetTitle(), "oneX\ntwoY");
  // A pasted break stays a break here, and ends the paste in a single line.
  Native::SetClipboardText("p\r\nq");
  Chord(kScanLCtrl, kScanV);
  const std::string title = edit->GetTitle();
  EXPECT_EQ(title, "oneX\ntwoYp\nq");
  edit->HideEdit();
  other->EnableMultLine(0);
  Open(other);
  Chord(kScanLCtrl, kScanV);
  EXPECT_EQ(other->GetTitle(), "p");
}

// Arabic in a left-aligned field: shown from the field's left edge, right to left; the arrows,
// the pointer and the selection go by what is on screen.
TEST_F(EditTest, ArabicIsEditedByWhatIsOnScreen) {
  const std::string alif = "\xD8\xA7", ba = "\xD8\xA8", ta = "\xD8\xAA";
  Open(edit);
  Type(alif + ba + ta);
  TextEditor& editor = edit->GetEditor();
  ASSERT_EQ(editor.GetCaret(), 6u);
  PaintManager& pm = d->GetPaintManager();
  const CRect text = edit->GetTextRect();
  std::map<size_t, int> caretX;  // where the caret stood at each offset
  struct Step {
    int modifier, key;
    size_t caret, anchor;
  };
  const Step steps[] = {
      {0, kScanRight, 4, 4}, {0, kScanRight, 2, 2}, {0, kScanRight, 0, 0},
      {0, kScanRight, 0, 0},                        // the right end is the start of the text
      {0, kScanLeft, 2, 2},  {kScanLShift, kScanLeft, 4, 2},  // ba selected
      {0, kScanRight, 2, 2},                        // to the selection's right end on screen
      {kScanLShift, kScanRight, 0, 2},              // alif selected
      {0, kScanLeft, 2, 2},                         // to its left end on screen
      {0, kScanEnd, 6, 6},   {0, kScanHome, 0, 0},
  };
  for (const Step& st : steps) {
    if (st.modifier)
      Chord(st.modifier, st.key);
    else
      Key(st.key);
    EXPECT_EQ(editor.GetCaret(), st.caret) << "key " << st.key;
    EXPECT_EQ(editor.GetAnchor(), st.anchor) << "key " << st.key;
    caretX[editor.GetCaret()] = pm.GetCaretRect().left;
  }
  ASSERT_EQ(caretX.size(), 4u);
  EXPECT_GT(caretX[0], caretX[2]);
  EXPECT_GT(caretX[2], caretX[4]);
  EXPECT_GT(caretX[4], caretX[6]);
  EXPECT_LE(caretX[6], text.left + 1) << "the text starts at the field's left edge";

  // The first letter selected: the accent behind the rightmost letter only.
  Chord(kScanLShift, kScanLeft);
  ASSERT_EQ(editor.GetSelectedText(), alif);
  Pump(*d);
  const ARGB accent = Manager::GetSelectColor() & 0xFFFFFF;
  int accentLeft = text.right, accentRight = text.left;
  for (int y = text.top; y < text.bottom; ++y)
    for (int x = text.left; x < text.right; ++x)
      if ((Pixel(*d, x, y) & 0xFFFFFF) == accent) {
        accentLeft = std::min(accentLeft, x);
        accentRight = std::max(accentRight, x + 1);
      }
  EXPECT_NEAR(accentLeft, caretX[2], 1);
  EXPECT_NEAR(accentRight, caretX[0], 1);

  // The pointer: the left end of the text is its end, right of the text its start.
  Headless::AdvanceClock(1000);
  Click(*d, CPoint(text.left, text.top + 5));
  EXPECT_EQ(editor.GetCaret(), 6u);
  Headless::AdvanceClock(1000);
  Click(*d, CPoint(caretX[0] + 20, text.top + 5));
  EXPECT_EQ(editor.GetCaret(), 0u);
}

// Across lines the arrows leave a line at its end on screen: an Arabic line's left end is its
// end in memory, its right end its start.
TEST_F(EditTest, ArrowsLeaveAnArabicLineAtItsEndsOnScreen) {
  const std::string arabic = "\xD8\xA7\xD8\xA8";  // alif, ba
  edit->SetRect(CRect(20, 20, 220, 90));
  edit->EnableMultLine(1);
  Open(edit);
  Type("ab");
  Key(kScanEnter);
  Type(arabic);
  Key(kScanEnter);
  Type("cd");
  ASSERT_EQ(edit->GetTitle(), "ab\n" + arabic + "\ncd");
  TextEditor& editor = edit->GetEditor();
  const struct {
    size_t from;
    int key;
    size_t to;
  } steps[] = {
      {3, kScanRight, 2},   // the Arabic line's start is its right end: over the break up
      {3, kScanLeft, 5},    // Left goes on through the Arabic line
      {7, kScanLeft, 8},    // its end is its left end: over the break down
      {8, kScanLeft, 7},    // the English line's start is its left end: back up to the end
      {2, kScanRight, 3},   // the English line's end: down to the start of the Arabic one
  };
  for (const auto& st : steps) {
    editor.SetSelection(st.from, st.from);
    Key(st.key);
    EXPECT_EQ(editor.GetCaret(), st.to) << "from " << st.from << " by key " << st.key;
  }
}

TEST_F(EditTest, PointerPlacesTheCaretDragsAndDoubleClickSelectsAWord) {
  edit->SetEditText("hello world");
  Open(edit);
  const CRect text = edit->GetTextRect();
  // A press far right of the text puts the caret at the end; at the left edge at the start.
  Click(*d, CPoint(text.right - 2, text.top + 5));
  EXPECT_EQ(edit->GetEditor().GetCaret(), 11u);
  EXPECT_EQ(edit->GetEditor().GetAnchor(), 11u);
  Click(*d, CPoint(text.left, text.top + 5));
  EXPECT_EQ(edit->GetEditor().GetCaret(), 0u);
  // Drag from the start to the end selects everything (late enough not to be a double click).
  Headless::AdvanceClock(1000);
  Down(*d, CPoint(text.left, text.top + 5));
  Move(*d, CPoint(text.right - 2, text.top + 5));
  Up(*d, CPoint(text.right - 2, text.top + 5));
  EXPECT_EQ(edit->GetEditor().GetSelectedText(), "hello world");
  EXPECT_TRUE(edit->IsEditFocused());
  Headless::AdvanceClock(1000);
  Click(*d, CPoint(text.left + 3, text.top + 5));
  Click(*d, CPoint(text.left + 3, text.top + 5));
  EXPECT_EQ(edit->GetEditor().GetSelectedText(), "hello");
  // Presses on the open field never close it.
  EXPECT_EQ(Count(7, NOTIFY_EDITCLOSE), 0u);
}

TEST_F(EditTest, SpaceOnAClosedFocusedFieldAndTheIconCodes) {
  tavrick::test::TempFolder folder;
  Surface icon;
  ASSERT_TRUE(icon.Create(16, 16));
  icon.Clear(0xFFFF8000);
  ASSERT_TRUE(icon.WritePng(folder.File("icon.png")));
  edit->SetIconImage(folder.File("icon.png").c_str(), 1);
  const CRect ir = edit->GetIconRect();
  ASSERT_EQ(ir.Width(), 16);
  EXPECT_EQ(ir.right, edit->GetRect().right - 6);
  EXPECT_LE(edit->GetTextRect().right, ir.left);

  Open(edit);
  Key(kScanEnter);  // closed, focus kept
  d->notes.clear();
  Key(kScanSpace);
  EXPECT_EQ(Codes(7), (std::vector<unsigned>{NOTIFY_PRESS, NOTIFY_CLICK}));

  Open(edit);
  d->notes.clear();
  Key(kScanSpace);  // typed into the open editor instead
  EXPECT_TRUE(Codes(7).empty() || Codes(7) == std::vector<unsigned>{NOTIFY_EDITCHANGE});

  const CPoint at(ir.left + 8, ir.top + 8);
  Move(*d, at);
  Down(*d, at);
  Up(*d, at);
  const std::vector<unsigned> codes = Codes(7);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[codes.size() - 3], NOTIFY_EDITCLOSE);
  EXPECT_EQ(codes[codes.size() - 2], NOTIFY_SECOND);
  EXPECT_EQ(codes.back(), NOTIFY_EDITCLICK);
  EXPECT_FALSE(edit->IsEditFocused());
}

TEST_F(EditTest, DrawsLightTextTipSelectionAndCaret) {
  edit->SetTipInfo("Type here");
  edit->SetEditBKColor(-1);
  d->GetPaintManager().Invalidate();
  Pump(*d);
  auto countColor = [&](auto pred) {
    int n = 0;
    const CRect r = edit->GetTextRect();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += pred(Pixel(*d, x, y)) ? 1 : 0;
    return n;
  };
  auto grey = [](ARGB p) { return (p & 0xFFFFFF) == 0x808080; };
  auto light = [](ARGB p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0; };
  const ARGB accent = Manager::GetSelectColor() & 0xFFFFFF;
  auto selected = [accent](ARGB p) { return (p & 0xFFFFFF) == accent; };
  EXPECT_GT(countColor(grey), 5);  // the tip
  Open(edit);
  Type("WWW");
  Pump(*d);
  EXPECT_EQ(countColor(grey), 0);
  EXPECT_GT(countColor(light), 5);
  EXPECT_EQ(countColor(selected), 0);
  Chord(kScanLCtrl, kScanA);
  Pump(*d);
  EXPECT_GT(countColor(selected), 20);
  // The caret: a one-pixel column in the text colour, blinking with the caret timer.
  Key(kScanEnd);
  Pump(*d);
  PaintManager& pm = d->GetPaintManager();
  EXPECT_EQ(pm.GetCurrentCaretObject(), edit);
  const CRect caret = pm.GetCaretRect();
  EXPECT_TRUE(edit->GetTextRect().PtInRect(caret.TopLeft()));
  EXPECT_TRUE(light(Pixel(*d, caret.left, caret.top + caret.Height() / 2)));
  EXPECT_TRUE(Native::IsTextInputActive());
  Key(kScanEnter);
  EXPECT_FALSE(Native::IsTextInputActive());
}

TEST_F(EditTest, AnOpenFieldInAScrolledPanelTakesKeysBeforeTheHoveredControl) {
  auto* panel = Add<MPanel>(*d, 30u, CRect(0, 60, 400, 200), 1);
  auto* inner = new MEdit(panel, 31, CRect(20, 220, 220, 256), "", 1, 1);
  panel->AddControl(inner);
  inner->SetManager(&d->GetPaintManager());
  inner->InitControl(&d->GetPaintManager());
  auto* probe = Add<Probe>(*d, 32u, CRect(300, 10, 390, 50));
  panel->SetRect(CRect(0, 60, 400, 200));
  panel->GetScrollVertical()->SetScrollFinalPos();
  const int offset = panel->GetOffsetY();
  ASSERT_GT(offset, 0);
  Click(*d, CPoint(100, 238 - offset));
  ASSERT_TRUE(inner->IsEditFocused());
  // The caret sits where the field is drawn, through the panel's scroll offset.
  EXPECT_EQ(d->GetPaintManager().GetCaretRect().top / 10, (220 - offset + 6) / 10);
  Move(*d, CPoint(340, 30));  // the probe is hovered now
  Type("abc");
  Key(kScanLeft);
  Key(kScanBackspace);
  EXPECT_EQ(inner->GetTitle(), "ac");
  EXPECT_EQ(probe->keys, 0);
  Key(kScanEnter);
  EXPECT_FALSE(inner->IsEditFocused());
  Key(kScanLeft);
  EXPECT_EQ(probe->keys, 1);  // closed, keys go the usual way again
}

}  // namespace
}  // namespace wtest
