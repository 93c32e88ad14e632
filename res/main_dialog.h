// Dialog template 102: the main dialog's window and its 45 controls, in
// dialog units and in tab order, with the items of its four fixed lists
// (the type list ends with FreeType's two modes).
#pragma once

#include "res/translatable.h"

namespace res {

enum class Kind { kGroupBox, kEdit, kPushButton, kLabel, kComboBox, kTrackbar, kCheckBox, kStatic, kBitmap, kSpinBox };

// Styles beyond "child" and "visible" that the dialog acts on.
enum Style : unsigned {
  kTabStop = 1u << 0,
  kDisabled = 1u << 1,
  kDropDownList = 1u << 2,  // a list without an edit field
  kDropDown = 1u << 3,      // a list with an edit field
  kSorted = 1u << 4,
  kMultiLine = 1u << 5,
  kDefaultButton = 1u << 6,  // the dialog's default push button
};

struct DialogItem {
  int id;  // -1 for labels and frames nobody addresses
  Kind kind;
  int x, y, w, h;  // dialog units; a combo box's height is that of its open list
  unsigned styles;
  const char* text;  // UTF-8
};

inline constexpr const char* kMainDialogCaption = "Satin_demo";
inline constexpr const char* kMainDialogFont = "MS UI Gothic";
inline constexpr int kMainDialogFontPoints = 9;
inline constexpr int kMainDialogWidth = 339;
inline constexpr int kMainDialogHeight = 406;

// The text display: its client area is the control's (it has no border).
inline constexpr int kDisplayId = 1002;
// The magnified view's zoom level and its outline switch.
inline constexpr int kZoomLevelId = 1043;
inline constexpr int kOutlineId = 1044;
// The layout switch: one advance per character, or shaped.
inline constexpr int kLayoutId = 1045;

inline constexpr DialogItem kMainDialog[] = {
    {-1, Kind::kGroupBox, 3, 2, 270, 87, 0,
     SATIN_TRANSLATE_NOOP("CVelourDlg",
                          "テキスト(CTRL+ENTERで改行です、ENTERのみは表示を変更します。) (&E)")},
    {1000, Kind::kEdit, 8, 12, 223, 73, kTabStop | kMultiLine, ""},
    {1015, Kind::kPushButton, 283, 14, 50, 14, kTabStop,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "読込(&O)")},
    {1013, Kind::kPushButton, 283, 32, 50, 14, kTabStop,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "保存(&S)")},
    {1014, Kind::kPushButton, 283, 69, 50, 14, kTabStop,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "Default(&D)")},
    {-1, Kind::kLabel, 5, 274, 35, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "フォント名(&F)")},
    {1006, Kind::kComboBox, 11, 285, 75, 73, kTabStop | kDropDownList | kSorted, ""},
    {-1, Kind::kLabel, 5, 304, 35, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "スタイル(&I)")},
    {1040, Kind::kComboBox, 11, 315, 50, 73, kTabStop | kDropDownList, ""},
    {1041, Kind::kPushButton, 63, 314, 35, 14, kTabStop, SATIN_TRANSLATE_NOOP("CVelourDlg", "軸...(&X)")},
    {-1, Kind::kLabel, 5, 333, 44, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "フォントサイズ(&L)")},
    {1007, Kind::kComboBox, 11, 344, 42, 53, kTabStop | kDropDown, ""},
    // Beside the size: lines shaped by HarfBuzz (the layout setting).
    {kLayoutId, Kind::kCheckBox, 56, 345, 44, 10, kTabStop, SATIN_TRANSLATE_NOOP("CVelourDlg", "組版(&G)")},
    {-1, Kind::kLabel, 5, 362, 30, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "文字色(&T)")},
    {1008, Kind::kPushButton, 9, 373, 39, 14, kTabStop, "TXTCLR"},
    {-1, Kind::kLabel, 55, 362, 31, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "背景色(&B)")},
    {1009, Kind::kPushButton, 58, 373, 39, 14, kTabStop, "BGCLR"},
    {-1, Kind::kLabel, 107, 274, 59, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "アンチエリアス種類(&A)")},
    {1010, Kind::kComboBox, 113, 285, 75, 42, kTabStop | kDropDownList, ""},
    {-1, Kind::kLabel, 107, 304, 62, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "アンチエリアスレベル(&N)")},
    {1011, Kind::kComboBox, 113, 315, 75, 41, kTabStop | kDropDownList, ""},
    {-1, Kind::kLabel, 107, 333, 41, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "レンジタイプ(&R)")},
    {1012, Kind::kComboBox, 113, 344, 75, 45, kTabStop | kDropDownList, ""},
    {-1, Kind::kLabel, 192, 274, 71, 8, 0,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "ｵｰﾊﾞｰｻﾝﾌﾟﾘﾝｸﾞ倍数(&M)")},
    {1022, Kind::kComboBox, 200, 285, 47, 45, kTabStop | kDropDownList, ""},
    {1018, Kind::kLabel, 192, 304, 61, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "ブレンド(&B)")},
    {1016, Kind::kTrackbar, 196, 317, 64, 12, kTabStop, ""},
    {-1, Kind::kLabel, 192, 333, 73, 8, 0,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "StrokeFontラインレベル(&K)")},
    {1025, Kind::kComboBox, 200, 344, 47, 44, kTabStop | kDropDownList, ""},
    {1024, Kind::kCheckBox, 256, 287, 77, 10, kTabStop,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "アンチエイリアスモード(&P)")},
    {-1, Kind::kLabel, 263, 304, 70, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "Windows最適化処理(&W)")},
    {1017, Kind::kComboBox, 268, 315, 48, 46, kTabStop | kDropDownList, ""},
    {-1, Kind::kGroupBox, 276, 2, 63, 87, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "ｵﾌﾟｼｮﾝﾌｧｲﾙ関連")},
    {kDisplayId, Kind::kStatic, 5, 102, 272, 149, 0, ""},
    {1005, Kind::kStatic, 278, 102, 57, 118, 0, ""},
    {1023, Kind::kGroupBox, 3, 91, 335, 164, 0,
     SATIN_TRANSLATE_NOOP("CVelourDlg",
                          "TrueType/Stroke Font　(描画文字をダブルクリックすると WaterProof を作成します)")},
    {-1, Kind::kGroupBox, 104, 260, 233, 133, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "アンチエイリアス関連")},
    {-1, Kind::kGroupBox, 3, 260, 98, 133, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "フォント/色関連")},
    {1032, Kind::kBitmap, 284, 367, 49, 21, 0, ""},
    {1021, Kind::kPushButton, 234, 14, 35, 14, kTabStop,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "クリア(&C)")},
    {1003, Kind::kPushButton, 234, 69, 35, 14, kTabStop | kDisabled,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "確認(&V)")},
    // Under the magnified view: its zoom level and its outlines.
    {-1, Kind::kLabel, 278, 224, 30, 8, 0, SATIN_TRANSLATE_NOOP("CVelourDlg", "拡大(&Z)")},
    {kZoomLevelId, Kind::kSpinBox, 308, 222, 27, 12, kTabStop, ""},
    {kOutlineId, Kind::kCheckBox, 278, 238, 57, 10, kTabStop,
     SATIN_TRANSLATE_NOOP("CVelourDlg", "輪郭(&U)")},
    // The window's status line: what happened to the font files it watches.
    {1042, Kind::kLabel, 5, 395, 331, 9, 0, ""},
};

// Items the template adds to four unsorted lists, in order. The lists give
// their selections as values, never their texts, so a translation may word
// them as it likes.
struct ListItems {
  int id;
  const char* items[6];
  int count;
};

inline constexpr ListItems kMainDialogLists[] = {
    {1010,
     {"TYPE I", "TYPE II", "TYPE III", SATIN_TRANSLATE_NOOP("CVelourDlg", "FreeType グレー"),
      SATIN_TRANSLATE_NOOP("CVelourDlg", "FreeType LCD")},
     5},
    {1012, {"2x2", "3x3", "5x5"}, 3},
    {1022,
     {SATIN_TRANSLATE_NOOP("CVelourDlg", "２倍"), SATIN_TRANSLATE_NOOP("CVelourDlg", "４倍"),
      SATIN_TRANSLATE_NOOP("CVelourDlg", "８倍"), SATIN_TRANSLATE_NOOP("CVelourDlg", "16倍"),
      SATIN_TRANSLATE_NOOP("CVelourDlg", "32倍"), SATIN_TRANSLATE_NOOP("CVelourDlg", "64倍")},
     6},
    {1017, {"Off", "On"}, 2},
};

}  // namespace res
