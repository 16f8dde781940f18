/*
 * Holds one table entry per settings key, with two uses. iniKeys() hands the table out, and the
 * IniSettings constructor walks it to give each listed field its default. Each macro turns its
 * section and field arguments into the key's section and name strings and takes the member pointer
 * from the same field argument. Each macro also sets only the member pointer that matches its key
 * type, so the other two stay null. An entry therefore ties its section, its name in the file, the
 * member it fills and its default together in one line.
 */
#include "ini_defaults.h"

namespace r57::config {
namespace {

// The key's name is the field's name, so the table cannot drift from the record.
// clang-format off
#define R57_TEXT(sec, field, value) \
    IniKey{.section = #sec, .name = #field, .type = IniKeyType::Text, \
           .text = &IniSettings::field, .textDefault = (value)}
// Designated initializers must follow IniKey's declaration order. That is why integerDefault comes
// before integer here, while R57_TEXT names text before textDefault; naming them the other way
// round does not compile.
#define R57_INTEGER(sec, field, value) \
    IniKey{.section = #sec, .name = #field, .type = IniKeyType::Integer, \
           .integerDefault = (value), .integer = &IniSettings::field}
// A low-byte key keeps its default in the same int32 integerDefault as an integer key. Only the
// constructor narrows it, so this table accepts a default above 255 and the constructor then cuts
// it down.
#define R57_LOW_BYTE(sec, field, value) \
    IniKey{.section = #sec, .name = #field, .type = IniKeyType::LowByte, \
           .integerDefault = (value), .lowByte = &IniSettings::field}
// clang-format on

// The record's order; sections are General, Filters, MenuText, DialogCaption
// and MessageText.
const IniKey kKeys[] = {
    R57_TEXT(General, Version, "1.00"),
    R57_TEXT(General, Language, "ENGLISH"),
    R57_TEXT(General, Mode_Font, "MS Sans Serif"),
    R57_LOW_BYTE(General, Mode_Font_Size, 9),
    R57_LOW_BYTE(General, Mode_Font_Charset, 0),
    R57_INTEGER(General, ConnectMethod, 0),
    R57_INTEGER(General, SelectMonitor, 0),
    R57_INTEGER(General, SelectMark, 0),
    R57_TEXT(General, BoardIP, ""),
    R57_INTEGER(General, EditPortNum, 60001),
    R57_INTEGER(General, CaptureWait, 500),
    R57_INTEGER(Filters, Filter0, 1),
    R57_INTEGER(Filters, Filter1, 1),
    R57_INTEGER(Filters, Filter2, 1),
    R57_INTEGER(Filters, Filter3, 1),
    R57_INTEGER(Filters, Filter4, 1),
    R57_INTEGER(Filters, Filter5, 1),
    R57_INTEGER(Filters, Filter6, 1),
    R57_INTEGER(Filters, Filter7, 1),
    R57_INTEGER(Filters, Filter8, 1),
    R57_INTEGER(Filters, FilterDiv, 9),
    R57_INTEGER(Filters, FilterL0, 1),
    R57_INTEGER(Filters, FilterL1, 1),
    R57_INTEGER(Filters, FilterL2, 1),
    R57_INTEGER(Filters, FilterL3, 1),
    R57_INTEGER(Filters, FilterL4, 1),
    R57_INTEGER(Filters, FilterL5, 1),
    R57_INTEGER(Filters, FilterL6, 1),
    R57_INTEGER(Filters, FilterL7, 1),
    R57_INTEGER(Filters, FilterL8, 1),
    R57_INTEGER(Filters, FilterLDiv, 9),
    R57_TEXT(MenuText, MenuFile, "File (&F)"),
    R57_TEXT(MenuText, MenuHelp, "Help (&H)"),
    R57_TEXT(MenuText, SubMenuOverWrite, "Overwrite (&S)"),
    R57_TEXT(MenuText, SubMenuSave, "Save as (&A)"),
    R57_TEXT(MenuText, SubMenuPrint, "Print (&P)"),
    R57_TEXT(DialogCaption, TabCapSettingCaption, "Capture Settings"),
    R57_TEXT(DialogCaption, TabNetSettingCaption, "Network Settings"),
    R57_TEXT(DialogCaption, FrameGetImage, "Obtain annotated image"),
    R57_TEXT(DialogCaption, FrameDisplay, "Preview"),
    R57_TEXT(DialogCaption, GroupConnectionMethodSelect, "Select connection method"),
    R57_TEXT(DialogCaption, GroupMonitorSelecct, "Select image for projection"),
    R57_TEXT(DialogCaption, GroupPosColorSelect, "Select color for positioning"),
    R57_TEXT(DialogCaption, RadioConnectAuto, "Auto"),
    R57_TEXT(DialogCaption, RadioConnectUSB, "USB"),
    R57_TEXT(DialogCaption, RadioConnectNetwork, "Network"),
    R57_TEXT(DialogCaption, ComboColor1, "Default (No specific color selected)"),
    R57_TEXT(DialogCaption, ComboColor2, "Red"),
    R57_TEXT(DialogCaption, ComboColor3, "Green"),
    R57_TEXT(DialogCaption, ComboColor4, "Blue"),
    R57_TEXT(DialogCaption, ComboColor5, "Black"),
    R57_TEXT(DialogCaption, ComboDisplay1, "Display 1"),
    R57_TEXT(DialogCaption, ComboDisplay2, "Display 2"),
    R57_TEXT(DialogCaption, ComboDisplay3, "Display 3"),
    R57_TEXT(DialogCaption, ComboDisplay4, "Display 4"),
    R57_TEXT(DialogCaption, ComboDisplay5, "Display 5"),
    R57_TEXT(DialogCaption, LabelProjectorUse, "Obtain annotated images?"),
    R57_TEXT(DialogCaption, LabelPasswordinput, "Password Entry"),
    R57_TEXT(DialogCaption, LabelBoardList, "Board List"),
    R57_TEXT(DialogCaption, LabelBoardConnect, "Board to connect"),
    R57_TEXT(DialogCaption, LabelPortConnect, "Port(TCP)"),
    R57_TEXT(DialogCaption, ButtonOK, "OK"),
    R57_TEXT(DialogCaption, ButtonCancel, "Cancel"),
    R57_TEXT(DialogCaption, ButtonYes, "Yes (&Y)"),
    R57_TEXT(DialogCaption, ButtonNo, "No (&N)"),
    R57_TEXT(DialogCaption, HintScan, "Scan"),
    R57_TEXT(DialogCaption, HintMark, "Marking"),
    R57_TEXT(DialogCaption, HintSet, "Settings"),
    R57_TEXT(DialogCaption, HintMin, "Minimize"),
    R57_TEXT(DialogCaption, HintHelp, "Help"),
    R57_TEXT(DialogCaption, HintClose, "Close"),
    R57_TEXT(DialogCaption, HintSave, "Save"),
    R57_TEXT(DialogCaption, HintAspect, "Aspect ratio change"),
    R57_TEXT(DialogCaption, HintActualSize, "Full screen display"),
    R57_TEXT(DialogCaption, HintYes, "Capturing of projection and hand-written/drawn images."),
    R57_TEXT(DialogCaption, HintNo, "Capturing of hand-written/drawn image."),
    R57_TEXT(DialogCaption, HintPrint, "Print"),
    R57_TEXT(DialogCaption, SpBtCloseHint, "Close"),
    R57_TEXT(DialogCaption, SpBtMinimumHint, "Minimize"),
    R57_TEXT(DialogCaption, SpBtHelpHint, "Help"),
    R57_TEXT(DialogCaption, SpBtColorScanHint, "Obtain annotated image"),
    R57_TEXT(DialogCaption, SpBtMonoScanHint, "Mono Scan"),
    R57_TEXT(DialogCaption, SpBtFeedHint, "Feed/Stop"),
    R57_TEXT(DialogCaption, SpBtSetting, "Setup"),
    R57_TEXT(DialogCaption, FormSettingsCaption, "Setup"),
    R57_TEXT(DialogCaption, FormConfirmPassword, "Password Authentication"),
    R57_TEXT(DialogCaption, ButtonCloseCaption, "Close"),
    R57_TEXT(DialogCaption, ButtonShowPassword, "Show Password"),
    R57_TEXT(DialogCaption, ButtonReloadBoardList, "Reload Board List"),
    R57_TEXT(DialogCaption, btCancelCaption, "Cancel"),
    R57_TEXT(DialogCaption, FormProgressCaption, "Creating PDF file..."),
    R57_TEXT(DialogCaption, LabelR45, "Glyphboard"),
    R57_TEXT(MessageText, MsgUsbOpenErr, "USB device is not recognized."),
    R57_TEXT(MessageText, MsgDetatchErr, "Interrupted data communications."),
    R57_TEXT(MessageText, MsgWriteErr, "Packet Error. Please check USB connection again."),
    R57_TEXT(MessageText, MsgNotUsbConnect, "Please check USB connection."),
    R57_TEXT(MessageText, MsgCmdErr, "Packet Error. Please check USB connection again."),
    R57_TEXT(MessageText, MsgInitScanErr, "Initialization failed"),
    R57_TEXT(MessageText, MsgExecScanErr, "Scanning failed"),
    R57_TEXT(MessageText, MsgShowPasswordErr, "Password Error"),
    R57_TEXT(MessageText, MsgFileSaveErr, "Image file save failed"),
    R57_TEXT(MessageText, MsgConfirmation, "R-57 Software"),
    R57_TEXT(MessageText, MsgUpdateFileErr, "File format error"),
    R57_TEXT(MessageText, MsgUsbReturnErr, "Glyphboard is busy."),
    R57_TEXT(MessageText, MsgCaptureErr, "Obtaining annotated image failed."),
    R57_TEXT(MessageText, MsgAutoDetectErr, "Auto positioning failed"),
    R57_TEXT(MessageText, MsgPrintErr, "Printing failed"),
    R57_TEXT(MessageText, MsgBoardNotFound, "Board not found"),
    R57_TEXT(MessageText, MsgIPNotFine, "Incorrect IP Address"),
    R57_TEXT(MessageText, MsgPortNotFine, "Port Error"),
    R57_TEXT(MessageText, MsgPasswordNotFine, "The password you entered is incorrect"),
    R57_TEXT(MessageText, MsgFileNotSave, "The image is not saved. Would you like to delete it?"),
    R57_TEXT(MessageText, MsgFileNotSaveApp,
             "The image is not saved. Would you like to finish the application?"),
    R57_TEXT(MessageText, MsgStatusStandby, "Ready"),
    R57_TEXT(MessageText, MsgStatusFeed, "Sheet-scroll is in progress..."),
    R57_TEXT(MessageText, MsgStatusScanPC, "Acquiring image is in progress"),
    R57_TEXT(MessageText, MsgComplete, "Completed."),
    R57_TEXT(MessageText, MsgErrorE1, "(E1 ERROR)Printer error."),
    R57_TEXT(MessageText, MsgErrorE2, "(E2 ERROR)Cannot recognize the USB memory device."),
    R57_TEXT(MessageText, MsgErrorE3, "(E3 ERROR)Cannot save to the USB memory device."),
    R57_TEXT(MessageText, MsgErrorE4, "(E4 ERROR)Read error."),
    R57_TEXT(MessageText, MsgErrorE5, "(E5 ERROR)Internal error."),
    R57_TEXT(MessageText, MsgErrorE6, "(E6 ERROR)Cannot found page boundary."),
    R57_TEXT(MessageText, MsgErrorUS, "(US ERROR)No USB memory device."),
    R57_TEXT(MessageText, MsgErrorFL, "(FL ERROR)The USB memory device is full."),
    R57_TEXT(MessageText, MsgErrorEL, "(EL ERROR)This printer is not supported."),
    R57_TEXT(MessageText, MsgErrorOTHER, "ERROR"),
    R57_TEXT(MessageText, MsgStatusBusy, "Glyphboard is busy."),
    R57_TEXT(MessageText, MsgStatusTransImage, "Image transfer is in progress..."),
    R57_TEXT(MessageText, MsgSelectedBoardNotFound, "Connection Error"),
};

#undef R57_TEXT
#undef R57_INTEGER
#undef R57_LOW_BYTE

} // namespace

// The span views the namespace-scope array itself, so it stays valid for the whole program and
// lists the keys in table order.
std::span<const IniKey> iniKeys() {
    return kKeys;
}

// Each field named in the table gets its default here. A field the table does not list keeps
// whatever its own declaration gives it.
IniSettings::IniSettings() {
    // A new key of an existing type needs only a field and a table entry; a new IniKeyType also
    // needs a case in this switch.
    for (const IniKey &key : kKeys) {
        // key.type picks the one member pointer its macro set, so the pointer that is dereferenced
        // is never one of the null ones.
        switch (key.type) {
        case IniKeyType::Text:
            // textDefault views a string literal, so each object gets its own std::string copy of
            // it.
            this->*key.text = std::string(key.textDefault);
            break;
        case IniKeyType::Integer:
            this->*key.integer = key.integerDefault;
            break;
        case IniKeyType::LowByte:
            // Only the low eight bits survive: a default of 300 would become 44, while
            // Mode_Font_Size's 9 and Mode_Font_Charset's 0 pass unchanged.
            this->*key.lowByte = static_cast<std::uint8_t>(key.integerDefault & 0xFF);
            break;
        }
    }
}

} // namespace r57::config
