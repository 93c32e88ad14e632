// The named colours of the colour popup, and the picker's automatic marker.
#pragma once

#include "platform/types.h"

// Stands for the picker's automatic colour; never a real colour.
constexpr plat::COLORREF CLR_AUTOMATIC = 0xFF000000u;

// Pairs each colour of a fixed palette with its English name, as compile-time data that every
// including file shares. The entry count is computed from the table, so adding or removing a row
// changes it without another edit. The message numbers below let a popup, its picker and the
// picker's parent tell their notifications apart.
struct ColourTableEntry {
  plat::COLORREF colour;
  const char* name;
};

// Red is in the low byte and blue in the third: 0x2068FF, "Orange", is red 0xFF, green 0x68, blue
// 0x20. No entry sets the top byte, so none equals CLR_AUTOMATIC.
inline constexpr ColourTableEntry colourTable[] = {
    {0x000000, "Black"},          {0x002AA5, "Brown"},          {0x404000, "Dark Olive Green"},
    {0x005500, "Dark Green"},     {0x5E0000, "Dark Teal"},      {0x8B0000, "Dark blue"},
    {0x82004B, "Indigo"},         {0x282828, "Dark grey"},      {0x00008B, "Dark red"},
    {0x2068FF, "Orange"},         {0x008B8B, "Dark yellow"},    {0x009300, "Green"},
    {0x8E8E38, "Teal"},           {0xFF0000, "Blue"},           {0xC07B7B, "Blue-grey"},
    {0x666666, "Grey - 40"},      {0x0000FF, "Red"},            {0x5BADFF, "Light orange"},
    {0x32CD32, "Lime"},           {0x71B33C, "Sea green"},      {0xD4FF7F, "Aqua"},
    {0xC09E7D, "Light blue"},     {0x800080, "Violet"},         {0x808080, "Grey - 50"},
    {0xCBC0FF, "Pink"},           {0x00D7FF, "Gold"},           {0x00FFFF, "Yellow"},
    {0x00FF00, "Bright green"},   {0xD0E040, "Turquoise"},      {0xFFFFC0, "Skyblue"},
    {0x480048, "Plum"},           {0xC0C0C0, "Light grey"},     {0xE1E4FF, "Rose"},
    {0x8CB4D2, "Tan"},            {0xE0FFFF, "Light yellow"},   {0x98FB98, "Pale green "},
    {0xEEEEAF, "Pale turquoise"}, {0x8B8368, "Pale blue"},      {0xFAE6E6, "Lavender"},
    {0xFFFFFF, "White"},
};
inline constexpr int kColourCount = static_cast<int>(sizeof colourTable / sizeof colourTable[0]);

// Notifications between a popup, its picker and the picker's parent.
constexpr int WM_USER = 0x0400;
// The five numbers run from 1024 + 1001 = 2025 to 2029.
constexpr int WM_PICKER_SELCHANGE = WM_USER + 1001;
constexpr int WM_PICKER_DROPDOWN = WM_USER + 1002;
constexpr int WM_PICKER_CLOSEUP = WM_USER + 1003;
constexpr int WM_PICKER_SELENDOK = WM_USER + 1004;
constexpr int WM_PICKER_SELENDCANCEL = WM_USER + 1005;
