/*
 * Carries the values that configure the client menu, and the class names, as plain data with
 * defaults. The script block turns many of them into configuration rows, and the reuse key in
 * reused_output.cpp covers them all. A field added here therefore has to join keyOf, along with
 * the size checks there.
 */
#pragma once
// The settings that the page output reads, with their defaults.

#include <cstdint>
#include <string>

#include "platform/automation/value.h"

namespace tavrin::output {

struct OutputSettings {
  std::string jsPath;
  std::string imagesPath = "/Tavrin/Popup/Images/";
  std::string menuDirection = "HORIZONTAL";
  platform::TruthValue menuShowPopupOnClick = platform::kFalse;
  // Written as a client variable name and as the prefix of its rows, so it has to be a valid
  // script identifier.
  std::string name = "popupMenu1";
  std::int16_t menuChildOverLap = 0;
  std::int16_t menuChildOffset = 0;
  std::string menuIconRight;
  std::string menuIconLeft;
  std::string menuExpandedIcon;
  std::int16_t menuPadding = 0;
  std::int16_t menuSpacing = 0;
  std::int16_t menuBorder = 0;
  std::int16_t popupChildOverLap = 0;
  std::int16_t popupChildOffset = 0;
  // Narrowed to 16 bits when its row is written, so it has to stay within -32768 to 32767.
  double popupLostFocusTimeout = 500.0;
  std::string popupIconRight;
  std::string popupIconLeft;
  std::string popupExpandedIcon;
  std::int16_t popupPadding = 0;
  std::int16_t popupSpacing = 0;
  std::int16_t popupBorder = 0;
  std::string jsEventItemOnMouseover;
  std::string jsEventItemOnClick;
  std::string jsEventFolderOnMouseover;
  std::string jsEventFolderOnClick;
  std::string stylePrefix;
};

// The five class names fixed at creation.
struct FixedClassNames {
  std::string menu = "Menu";
  std::string menuItem = "MenuItem";
  std::string menuItemClick = "MenuItemClick";
  std::string menuItemDisable = "MenuItemDisable";
  std::string menuFolder = "MenuFolder";
};

}  // namespace tavrin::output
