#pragma once
// The table of every settings key: its section, its name, the field it fills
// and its compiled-in default, in the record's order.
#include "config/ini_settings.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace r57::config {

enum class IniKeyType { Text, Integer, LowByte };

struct IniKey {
    std::string_view section = {};
    std::string_view name = {};
    IniKeyType type = IniKeyType::Text;
    std::int32_t integerDefault = 0;
    std::string IniSettings::*text = nullptr;
    std::int32_t IniSettings::*integer = nullptr;
    std::uint8_t IniSettings::*lowByte = nullptr;
    std::string_view textDefault = {};
};

std::span<const IniKey> iniKeys();

} // namespace r57::config
