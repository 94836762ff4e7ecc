// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QEvent;

namespace zorvan {

// Focus moves between applications or into a popup (a menu, a message box) are no focus
// changes to the operator: an entry keeps its flag and its text.
bool operator_focus_change(const QEvent* event);

} // namespace zorvan
