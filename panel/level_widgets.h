// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kept_faces.h"

#include <QLabel>

namespace zorvan {

inline QString readout_key(const QLabel& label) { return label.text(); }

// The level readout: a label that keeps its faces.
using LevelReadout = KeptFaces<QLabel, &readout_key>;

} // namespace zorvan
