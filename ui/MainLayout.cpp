#include "ui/MainLayout.h"

#include <cmath>

namespace tavrick::ui {

using DUI::CRect;

MainLayout ComputeMainLayout(const MainLayoutInput& input) {
  const int l = input.client.left, t = input.client.top;
  const int r = input.client.right, b = input.client.bottom;
  MainLayout m;
  m.scale = (b - t) > 0 ? (b - t) / static_cast<double>(kMainHeight) : 1.0;
  m.background = input.client;
  m.captionStrip = CRect(l + 1, t + 1, r - 1, t + 50);
  m.bottomStrip = CRect(l + 1, b - 50, r - 1, b - 1);
  m.close = CRect(r - 50, t + 10, r - 20, t + 40);
  m.minimise = CRect(r - 82, t + 10, r - 52, t + 40);
  m.settings = CRect(r - 114, t + 10, r - 84, t + 40);
  // The maximise button sits left of the settings button with the same 2-pixel gap.
  m.maximise = CRect(r - 146, t + 10, r - 116, t + 40);
  const int centre = (l + r) / 2;
  m.title = CRect(centre - 130, t + 10, centre + 130, t + 40);
  m.version = CRect(l + 25, b - 38, l + 225, b - 12);
  m.link = CRect(centre - 400, b - 38, centre + 400, b - 12);
  m.battery = CRect(r - 130, t + 50, r - 35, t + 80);
  // Wide enough for "Connected (wireless)" in every shipped language at 14 px; 100 pixels
  // cut the English text in half.
  m.state = CRect(l + 25, t + 11, l + 245, t + 38);
  m.profile = CRect(r - 170, b - 38, r - 20, b - 12);
  // Restore defaults sits left of the profile selector, as wide.
  m.restoreDefaults = CRect(r - 330, b - 38, r - 180, b - 12);
  m.tabBackground = CRect(l + 1, t + 50, l + 201, b - 50);
  // Six items of 60 from y 120 need 365 pixels: the strip reaches to 485.
  m.tabStrip = CRect(l + 1, t + 120, l + 191, t + 485);
  m.pages = CRect(l + 200, t + 80, r - 20, b - 50);
  m.home = CRect(l + 20, t + 80, r - 20, b - 50);
  m.appSettings = CRect(l + 1, t + 50, r - 1, b - 40);
  m.cards = CRect(l + 200, t + 200, r - 200, b - 100);
  // The card arrows flank the card list, vertically centred on it.
  const int cardsMiddle = (m.cards.top + m.cards.bottom) / 2;
  m.previousCard = CRect(m.cards.left - 60, cardsMiddle - 20, m.cards.left - 20, cardsMiddle + 20);
  m.nextCard = CRect(m.cards.right + 20, cardsMiddle - 20, m.cards.right + 60, cardsMiddle + 20);
  const int noWidth = static_cast<int>(std::lround(500 * m.scale));
  const int noHeight = static_cast<int>(std::lround(80 * m.scale));
  const int noTop = t + static_cast<int>(std::lround(200 * m.scale));
  m.noDevicePicture = CRect(centre - noWidth / 2, noTop, centre - noWidth / 2 + noWidth, noTop + noHeight);
  m.noDeviceText = CRect(centre - noWidth / 2, noTop + noHeight, centre - noWidth / 2 + noWidth, noTop + 2 * noHeight);
  m.mousePicture = MousePictureRect(m.pages, input.mousePicture);
  m.logo = CRect(l + 10, t + 70, l + 10 + input.logo.cx, t + 70 + input.logo.cy);
  return m;
}

DUI::CRect MousePictureRect(const DUI::CRect& pages, DUI::CSize picture) {
  const int right = pages.right - 130, top = pages.top + 55;
  return DUI::CRect(right - picture.cx, top, right, top + picture.cy);
}

}  // namespace tavrick::ui
