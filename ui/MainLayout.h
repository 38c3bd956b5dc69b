#pragma once
// Where the main window's frame widgets go for a client rectangle, as one pure function, so
// that the layout is checked without a window. Logical pixels throughout: the platform layer
// scales windows and drawing, the program never does. `scale` (client height ÷ 788) only
// sizes the no-device picture and text, which grow with the window.
#include "platform/gui/Types.h"

namespace tavrick::ui {

inline constexpr int kMainWidth = 1300;
inline constexpr int kMainHeight = 788;

struct MainLayoutInput {
  DUI::CRect client{0, 0, kMainWidth, kMainHeight};
  DUI::CSize logo;           // the logo image's own size
  DUI::CSize mousePicture;   // the selected mouse's picture, 0 × 0 when none
};

struct MainLayout {
  double scale = 1.0;
  DUI::CRect background, captionStrip, bottomStrip;
  DUI::CRect close, minimise, settings, maximise;
  DUI::CRect title, version, link;
  DUI::CRect battery, state, profile, restoreDefaults;
  DUI::CRect tabBackground, tabStrip;
  DUI::CRect pages;        // containers 50-55
  DUI::CRect home;         // container 49
  DUI::CRect appSettings;  // container 56
  DUI::CRect cards, previousCard, nextCard;
  DUI::CRect noDevicePicture, noDeviceText;
  DUI::CRect mousePicture, logo;
};

MainLayout ComputeMainLayout(const MainLayoutInput& input);

// Where the selected mouse's picture goes for the pages' rectangle. The main window places
// its picture with it and the button page its callouts, so that the points of a description
// file, taken from the picture's top-left corner, land on the drawn buttons.
DUI::CRect MousePictureRect(const DUI::CRect& pages, DUI::CSize picture);

}  // namespace tavrick::ui
