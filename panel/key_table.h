#pragma once

#include <Qt>

namespace zorvan {

// The desktop's virtual key codes that the keyboard handler reads.
namespace vk {
constexpr int delete_key = 46;
constexpr int numpad0 = 96;
constexpr int numpad9 = 105;
constexpr int decimal = 110;
} // namespace vk

// The desktop's virtual key code of a key as Qt reports it; the keypad modifier tells
// the number pad from the main keys. 0 for a key without a code here.
int virtual_key_code(int qt_key, Qt::KeyboardModifiers modifiers);

// The control whose Click a command key runs, or nullptr.
const char* command_key_control(int code);

} // namespace zorvan
