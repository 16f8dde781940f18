#pragma once
// Every setting and user-visible text of the program, one field per key of
// R57Software.ini, named as the key: the settings ([General], [Filters])
// and the text catalogue (the other sections), so that a part which only
// shows texts takes the catalogue alone. Filled once at start by LoadIniSettings
// and read-only afterwards; read on the GUI thread (copies may go anywhere).
// The compiled-in English defaults live in ini_defaults.cpp.
#include <array>
#include <cstdint>
#include <string>

namespace r57::config {

struct Settings {
    // [General]
    std::string Version;
    std::string Language;
    std::string Mode_Font;
    std::uint8_t Mode_Font_Size;    // low byte of the integer read
    std::uint8_t Mode_Font_Charset; // low byte of the integer read
    std::int32_t ConnectMethod;     // 0 automatic, 1 USB, 2 network
    std::int32_t SelectMonitor;
    std::int32_t SelectMark;
    std::string BoardIP;
    std::int32_t EditPortNum;
    std::int32_t CaptureWait; // milliseconds

    // [Filters]: 3x3 smoothing kernels, row by row, top left first.
    std::int32_t Filter0, Filter1, Filter2, Filter3, Filter4, Filter5, Filter6, Filter7, Filter8;
    std::int32_t FilterDiv; // used as 16 bits
    std::int32_t FilterL0, FilterL1, FilterL2, FilterL3, FilterL4, FilterL5, FilterL6, FilterL7,
        FilterL8;
    std::int32_t FilterLDiv; // used as 16 bits
};

struct TextCatalogue {
    // [MenuText]
    std::string MenuFile;
    std::string MenuHelp;
    std::string SubMenuOverWrite;
    std::string SubMenuSave;
    std::string SubMenuPrint;

    // [DialogCaption]
    std::string TabCapSettingCaption;
    std::string TabNetSettingCaption;
    std::string FrameGetImage;
    std::string FrameDisplay;
    std::string GroupConnectionMethodSelect;
    std::string GroupMonitorSelecct;
    std::string GroupPosColorSelect;
    std::string RadioConnectAuto;
    std::string RadioConnectUSB;
    std::string RadioConnectNetwork;
    std::string ComboColor1;
    std::string ComboColor2;
    std::string ComboColor3;
    std::string ComboColor4;
    std::string ComboColor5;
    std::string ComboDisplay1;
    std::string ComboDisplay2;
    std::string ComboDisplay3;
    std::string ComboDisplay4;
    std::string ComboDisplay5;
    std::string LabelProjectorUse;
    std::string LabelPasswordinput;
    std::string LabelBoardList;
    std::string LabelBoardConnect;
    std::string LabelPortConnect;
    std::string ButtonOK;
    std::string ButtonCancel;
    std::string ButtonYes;
    std::string ButtonNo;
    std::string HintScan;
    std::string HintMark;
    std::string HintSet;
    std::string HintMin;
    std::string HintHelp;
    std::string HintClose;
    std::string HintSave;
    std::string HintAspect;
    std::string HintActualSize;
    std::string HintYes;
    std::string HintNo;
    std::string HintPrint;
    std::string SpBtCloseHint;
    std::string SpBtMinimumHint;
    std::string SpBtHelpHint;
    std::string SpBtColorScanHint;
    std::string SpBtMonoScanHint;
    std::string SpBtFeedHint;
    std::string SpBtSetting;
    std::string FormSettingsCaption;
    std::string FormConfirmPassword;
    std::string ButtonCloseCaption;
    std::string ButtonShowPassword;
    std::string ButtonReloadBoardList;
    std::string btCancelCaption;
    std::string FormProgressCaption;
    std::string LabelR45;

    // [MessageText]
    std::string MsgUsbOpenErr;
    std::string MsgDetatchErr;
    std::string MsgWriteErr;
    std::string MsgNotUsbConnect;
    std::string MsgCmdErr;
    std::string MsgInitScanErr;
    std::string MsgExecScanErr;
    std::string MsgShowPasswordErr;
    std::string MsgFileSaveErr;
    std::string MsgConfirmation;
    std::string MsgUpdateFileErr;
    std::string MsgUsbReturnErr;
    std::string MsgCaptureErr;
    std::string MsgAutoDetectErr;
    std::string MsgPrintErr;
    std::string MsgBoardNotFound;
    std::string MsgIPNotFine;
    std::string MsgPortNotFine;
    std::string MsgPasswordNotFine;
    std::string MsgFileNotSave;
    std::string MsgFileNotSaveApp;
    std::string MsgStatusStandby;
    std::string MsgStatusFeed;
    std::string MsgStatusScanPC;
    std::string MsgComplete;
    std::string MsgErrorE1;
    std::string MsgErrorE2;
    std::string MsgErrorE3;
    std::string MsgErrorE4;
    std::string MsgErrorE5;
    std::string MsgErrorE6;
    std::string MsgErrorUS;
    std::string MsgErrorFL;
    std::string MsgErrorEL;
    std::string MsgErrorOTHER;
    std::string MsgStatusBusy;
    std::string MsgStatusTransImage;
    std::string MsgSelectedBoardNotFound;
};

struct IniSettings : Settings, TextCatalogue {
    // Every field takes its default.
    IniSettings();
};

// A 3x3 smoothing kernel as the settings give it: weights row by row, top
// left first, and the divisor cut to 16 bits.
struct FilterKernel {
    std::array<std::int32_t, 9> weights{};
    std::uint16_t divisor = 0;
};

// Filter0..Filter8 / FilterDiv: for projector images of at least 1024 x 768.
FilterKernel largeImageKernel(const IniSettings &settings);
// FilterL0..FilterL8 / FilterLDiv: for smaller ones.
FilterKernel smallImageKernel(const IniSettings &settings);
// The kernel for a projector image of width x height pixels.
FilterKernel kernelForImage(const IniSettings &settings, int width, int height);

} // namespace r57::config
