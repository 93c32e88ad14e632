// Dialog template 130: the WaterProof dialog's window and its 7 controls, in
// dialog units and in template order.
#pragma once

#include "res/main_dialog.h"

namespace res {

inline constexpr const char* kWaterProofDialogCaption = "ZELK_demo(TrueType Font Ver)";
inline constexpr const char* kWaterProofDialogFont = "MS Shell Dlg";
inline constexpr int kWaterProofDialogFontPoints = 8;
inline constexpr int kWaterProofDialogWidth = 224;
inline constexpr int kWaterProofDialogHeight = 191;

// The control that shows the waterfall, and the dialog's OK button.
inline constexpr int kWaveProofId = 1028;
inline constexpr int kIdOk = 1;
// The waterfall's zoom level.
inline constexpr int kWaveZoomId = 1031;

inline constexpr DialogItem kWaterProofDialog[] = {
    {1030, Kind::kLabel, 5, 161, 114, 8, 0,
     SATIN_TRANSLATE_NOOP("CZelkDemoDlg", "表示開始フォントサイズ(&L)")},
    {1007, Kind::kComboBox, 15, 172, 87, 53, kTabStop | kDropDown, ""},
    {kIdOk, Kind::kPushButton, 170, 170, 50, 14, kTabStop | kDefaultButton,
     SATIN_TRANSLATE_NOOP("CZelkDemoDlg", "閉じる(&C)")},
    {-1, Kind::kBitmap, 0, 1, 224, 156, kDisabled, ""},
    {kWaveProofId, Kind::kStatic, 8, 22, 209, 113, 0, ""},
    // The waterfall's zoom level, beside the start size.
    {-1, Kind::kLabel, 110, 161, 50, 8, 0, SATIN_TRANSLATE_NOOP("CZelkDemoDlg", "拡大(&Z)")},
    {kWaveZoomId, Kind::kSpinBox, 112, 172, 44, 12, kTabStop, ""},
};

// Bitmap 131, the picture under the waterfall (336 x 254 pixels).
inline constexpr const char* kWaterProofBitmap = ":/res/waterproof131.png";

}  // namespace res
