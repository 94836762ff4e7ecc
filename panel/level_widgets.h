// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kept_faces.h"

#include <QGroupBox>
#include <QLabel>

namespace zorvan {

inline QString readout_key(const QLabel& label) { return label.text(); }
inline QString caption_key(const QGroupBox& frame) { return frame.title(); }

// The level readout: a label that keeps its faces.
using LevelReadout = KeptFaces<QLabel, &readout_key>;

// The frame whose caption holds the peak level: a frame that keeps its faces, one for
// each caption, without the readout inside it.
using PeakFrame = KeptFaces<QGroupBox, &caption_key>;

} // namespace zorvan
