// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_table.h"

#include <algorithm>
#include <array>

namespace zorvan {

namespace {

// Maps one Qt key to the desktop's virtual key code.
struct KeyCode {
    int qt_key;
    int code;
};

// Keys of the number pad that differ from their twins on the main keys.
constexpr std::array keypad_codes{
    KeyCode{Qt::Key_0, 96},        KeyCode{Qt::Key_1, 97},     KeyCode{Qt::Key_2, 98},
    KeyCode{Qt::Key_3, 99},        KeyCode{Qt::Key_4, 100},    KeyCode{Qt::Key_5, 101},
    KeyCode{Qt::Key_6, 102},       KeyCode{Qt::Key_7, 103},    KeyCode{Qt::Key_8, 104},
    KeyCode{Qt::Key_9, 105},       KeyCode{Qt::Key_Asterisk, 106}, KeyCode{Qt::Key_Plus, 107},
    KeyCode{Qt::Key_Minus, 109},   KeyCode{Qt::Key_Period, 110}, KeyCode{Qt::Key_Comma, 110},
    KeyCode{Qt::Key_Slash, 111},
};

// Return and Enter both give 13.
constexpr std::array named_codes{
    KeyCode{Qt::Key_Backspace, 8}, KeyCode{Qt::Key_Tab, 9},      KeyCode{Qt::Key_Return, 13},
    KeyCode{Qt::Key_Enter, 13},    KeyCode{Qt::Key_Shift, 16},   KeyCode{Qt::Key_Control, 17},
    KeyCode{Qt::Key_Alt, 18},      KeyCode{Qt::Key_Escape, 27},  KeyCode{Qt::Key_Space, 32},
    KeyCode{Qt::Key_PageUp, 33},   KeyCode{Qt::Key_PageDown, 34}, KeyCode{Qt::Key_End, 35},
    KeyCode{Qt::Key_Home, 36},     KeyCode{Qt::Key_Left, 37},    KeyCode{Qt::Key_Up, 38},
    KeyCode{Qt::Key_Right, 39},    KeyCode{Qt::Key_Down, 40},    KeyCode{Qt::Key_Insert, 45},
    KeyCode{Qt::Key_Delete, 46},
};

struct CommandKeyRow {
    int code;
    CommandKey key;
};

using Group = CommandKey::Group;

// Maps a virtual key code to a panel key. The main-row digits 1 to 8 (Qt codes 49 to 56) pick a
// bandwidth, and F1 to F8 (112 to 119) pick a mode. The keypad keys *, +, − and / (106, 107, 109,
// 111) step or change channel. The codes 85, 76, 66 and 74 give second keys for bandwidths 7 and 8
// and for modes 5 and 4.
constexpr std::array command_keys{
    CommandKeyRow{49, {Group::Bandwidth, 1}}, CommandKeyRow{50, {Group::Bandwidth, 2}},
    CommandKeyRow{51, {Group::Bandwidth, 3}}, CommandKeyRow{52, {Group::Bandwidth, 4}},
    CommandKeyRow{53, {Group::Bandwidth, 5}}, CommandKeyRow{54, {Group::Bandwidth, 6}},
    CommandKeyRow{55, {Group::Bandwidth, 7}}, CommandKeyRow{85, {Group::Bandwidth, 7}},
    CommandKeyRow{56, {Group::Bandwidth, 8}}, CommandKeyRow{76, {Group::Bandwidth, 8}},
    CommandKeyRow{66, {Group::Mode, 5}},      CommandKeyRow{74, {Group::Mode, 4}},
    CommandKeyRow{106, {Group::StepUp}},      CommandKeyRow{107, {Group::ChannelUp}},
    CommandKeyRow{109, {Group::ChannelDown}}, CommandKeyRow{111, {Group::StepDown}},
    CommandKeyRow{112, {Group::Mode, 1}},     CommandKeyRow{113, {Group::Mode, 2}},
    CommandKeyRow{114, {Group::Mode, 3}},     CommandKeyRow{115, {Group::Mode, 4}},
    CommandKeyRow{116, {Group::Mode, 5}},     CommandKeyRow{117, {Group::Mode, 6}},
    CommandKeyRow{118, {Group::Mode, 7}},     CommandKeyRow{119, {Group::Mode, 8}},
};

// Linear search, and the first match wins. It returns 0 when nothing matches, which callers read
// as "no code".
template <std::size_t N>
int look_up(const std::array<KeyCode, N>& table, int qt_key)
{
    const auto found = std::find_if(table.begin(), table.end(), [&](const KeyCode& row) { return row.qt_key == qt_key; });
    return found == table.end() ? 0 : found->code;
}

// X key codes (evdev + 8) of the main-row digits 1..9, 0; Wayland reports the same.
constexpr quint32 x_digit_row_first = 10;
// Scan codes 10 to 19 are the keys 1 to 9, then 0.
constexpr quint32 x_digit_row_last = 19;

// X11 reports as "xcb"; any platform name starting with "wayland" counts too.
bool reports_x_key_codes(const QString& platform)
{
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

int code_from_symbol(int qt_key, Qt::KeyboardModifiers modifiers)
{
    // The keypad table is checked first, so keypad 5 gives 101, not 53. A keypad key missing from
    // the table falls through to the checks below.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (const int code = look_up(keypad_codes, qt_key))
            return code;
    }
    // Letters and main-row digits are their own upper-case characters.
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
        return qt_key;
    // F1 to F24 map to 112 to 135 through function_key_code.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return function_key_code(static_cast<Qt::Key>(qt_key));
    return look_up(named_codes, qt_key);
}

// The key under the finger, whatever symbol Shift or the layout put on it.
int code_from_physical_key(const KeyPress& key)
{
    // On Windows the native virtual key is already the wanted code.
    if (key.platform == QLatin1String("windows"))
        return static_cast<int>(key.native_virtual_key);
    // On X11 and Wayland only the main digit row can be recovered; every other key, and every
    // other platform, gives 0.
    if (!reports_x_key_codes(key.platform) || key.native_scan_code < x_digit_row_first
        || key.native_scan_code > x_digit_row_last)
        return 0;
    // Scan code 10 gives (0 + 1) % 10 = 1, so Qt::Key_1 (49); scan code 19 gives 10 % 10 = 0, so
    // Qt::Key_0.
    const auto digit = (key.native_scan_code - x_digit_row_first + 1) % 10;
    return Qt::Key_0 + static_cast<int>(digit);
}

} // namespace

int virtual_key_code(const KeyPress& key)
{
    // The physical key is read only when the symbol gives no code. Shift+1 yields '!', which maps
    // to 0, so the digit row gives 49.
    if (const int code = code_from_symbol(key.qt_key, key.modifiers))
        return code;
    return code_from_physical_key(key);
}

std::optional<CommandKey> command_key(int code)
{
    // Each code appears at most once in command_keys; a code missing from it gives nullopt.
    const auto found = std::find_if(command_keys.begin(), command_keys.end(),
                                    [&](const CommandKeyRow& row) { return row.code == code; });
    if (found == command_keys.end())
        return std::nullopt;
    return found->key;
}

} // namespace zorvan
