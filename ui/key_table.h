// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace zorvan {

// The desktop's virtual key codes that the keyboard handler reads.
namespace vk {
constexpr int delete_key = 46;
constexpr int numpad0 = 96;
constexpr int numpad9 = 105;
constexpr int decimal = 110;
constexpr int f1 = 112;
} // namespace vk

// The function keys that open and close the side windows, in the main window and in the
// window itself.
inline constexpr Qt::Key plot_window_key = Qt::Key_F9;
inline constexpr Qt::Key log_window_key = Qt::Key_F10;
inline constexpr Qt::Key schedule_window_key = Qt::Key_F11;
inline constexpr Qt::Key scan_window_key = Qt::Key_F12;

// With Ctrl held these letters are the console's own commands, anywhere in the console,
// and never reach the receiver's keys: Ctrl+L makes a log entry.
inline constexpr Qt::Key log_entry_letter = Qt::Key_L;

// The desktop's virtual key code of a function key.
constexpr int function_key_code(Qt::Key key) { return vk::f1 + (key - Qt::Key_F1); }

// A key press as the desktop reports it: Qt's key (the symbol the layout and Shift give),
// the modifiers, and the platform's own codes of the physical key.
struct KeyPress {
    int qt_key = 0;
    Qt::KeyboardModifiers modifiers;
    quint32 native_scan_code = 0;
    quint32 native_virtual_key = 0;
    // QGuiApplication::platformName(): how to read the native codes.
    QString platform;
};

// The desktop's virtual key code of a key; the keypad modifier tells the number pad from
// the main keys. A main-row digit keeps its code under Shift ('!' is still 1), read from
// the physical key. 0 for a key without a code here.
int virtual_key_code(const KeyPress& key);

// The panel key whose Click a command key runs: a mode or bandwidth key by its digit
// (1 ... 8), or one of the step and channel keys.
struct CommandKey {
    enum class Group { Mode, Bandwidth, StepUp, StepDown, ChannelUp, ChannelDown };
    Group group;
    int digit = 0;
};

std::optional<CommandKey> command_key(int code);

} // namespace zorvan
