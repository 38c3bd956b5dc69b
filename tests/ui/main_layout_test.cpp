#include <gtest/gtest.h>

#include "ui/MainLayout.h"

namespace {

using DUI::CRect;
using tavrick::ui::ComputeMainLayout;
using tavrick::ui::MainLayout;
using tavrick::ui::MainLayoutInput;

struct Place {
  const char* name;
  CRect MainLayout::*member;
  CRect at1300x788;
  CRect at1920x1040;  // maximised on a 1920 × 1080 screen with a 40-pixel panel
};

// Expected rectangles written out from the window's design: edges measured from the
// client's sides, so a maximised window keeps its strips and buttons at the edges.
const Place kPlaces[] = {
    {"background", &MainLayout::background, {0, 0, 1300, 788}, {0, 0, 1920, 1040}},
    {"caption strip", &MainLayout::captionStrip, {1, 1, 1299, 50}, {1, 1, 1919, 50}},
    {"bottom strip", &MainLayout::bottomStrip, {1, 738, 1299, 787}, {1, 990, 1919, 1039}},
    {"close", &MainLayout::close, {1250, 10, 1280, 40}, {1870, 10, 1900, 40}},
    {"minimise", &MainLayout::minimise, {1218, 10, 1248, 40}, {1838, 10, 1868, 40}},
    {"settings", &MainLayout::settings, {1186, 10, 1216, 40}, {1806, 10, 1836, 40}},
    {"title", &MainLayout::title, {520, 10, 780, 40}, {830, 10, 1090, 40}},
    {"version", &MainLayout::version, {25, 750, 225, 776}, {25, 1002, 225, 1028}},
    {"link", &MainLayout::link, {250, 750, 1050, 776}, {560, 1002, 1360, 1028}},
    {"battery", &MainLayout::battery, {1170, 50, 1265, 80}, {1790, 50, 1885, 80}},
    {"state", &MainLayout::state, {25, 11, 245, 38}, {25, 11, 245, 38}},
    {"profile", &MainLayout::profile, {1130, 750, 1280, 776}, {1750, 1002, 1900, 1028}},
    {"tab background", &MainLayout::tabBackground, {1, 50, 201, 738}, {1, 50, 201, 990}},
    {"tab strip", &MainLayout::tabStrip, {1, 120, 191, 485}, {1, 120, 191, 485}},
    {"pages", &MainLayout::pages, {200, 80, 1280, 738}, {200, 80, 1900, 990}},
    {"home", &MainLayout::home, {20, 80, 1280, 738}, {20, 80, 1900, 990}},
    {"application settings", &MainLayout::appSettings, {1, 50, 1299, 748}, {1, 50, 1919, 1000}},
    {"cards", &MainLayout::cards, {200, 200, 1100, 688}, {200, 200, 1720, 940}},
    {"no-device picture", &MainLayout::noDevicePicture, {400, 200, 900, 280}, {630, 264, 1290, 370}},
    {"mouse picture", &MainLayout::mousePicture, {700, 135, 1150, 435}, {1320, 135, 1770, 435}},
    {"logo", &MainLayout::logo, {10, 70, 130, 100}, {10, 70, 130, 100}},
};

TEST(MainLayout, FramePlacesForTheDesignSizeAndMaximised) {
  for (const bool maximised : {false, true}) {
    MainLayoutInput input;
    input.client = maximised ? CRect(0, 0, 1920, 1040) : CRect(0, 0, 1300, 788);
    input.logo = {120, 30};
    input.mousePicture = {450, 300};
    const MainLayout m = ComputeMainLayout(input);
    for (const auto& p : kPlaces) {
      EXPECT_EQ(m.*p.member, maximised ? p.at1920x1040 : p.at1300x788)
          << p.name << (maximised ? " maximised" : "");
    }
  }
}

TEST(MainLayout, SixTabItemsFitTheStripAndNothingOverlapsTheButtons) {
  const MainLayout m = ComputeMainLayout({});
  EXPECT_GE(m.tabStrip.bottom - m.tabStrip.top, 6 * 60 + 5);
  EXPECT_DOUBLE_EQ(m.scale, 1.0);
  // The caption buttons do not overlap one another or the title.
  const CRect buttons[] = {m.close, m.minimise, m.settings, m.maximise};
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = i + 1; j < 4; ++j) {
      const bool apart = buttons[i].right <= buttons[j].left || buttons[j].right <= buttons[i].left;
      EXPECT_TRUE(apart) << i << " " << j;
    }
    EXPECT_GE(buttons[i].left, m.title.right) << i;
  }
  // The restore-defaults button sits in the bottom strip left of the profile selector.
  EXPECT_LE(m.restoreDefaults.right, m.profile.left);
  EXPECT_GE(m.restoreDefaults.top, m.bottomStrip.top);
  // The card arrows stay inside the home container, beside the cards.
  EXPECT_GE(m.previousCard.left, m.home.left);
  EXPECT_LE(m.previousCard.right, m.cards.left);
  EXPECT_GE(m.nextCard.left, m.cards.right);
  EXPECT_LE(m.nextCard.right, m.home.right);
}

}  // namespace
