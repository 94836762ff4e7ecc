// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colours.h"
#include "event_loop.h"
#include "front_panel.h"
#include "protocol.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAccessibleEvent;
class QLabel;

namespace zorvan {

// What the receiver reports, as the operator sees it: the frequency display, the green
// mode and bandwidth keys, the level readout with its bar, and the peak hold shown in the
// caption of the peak frame.
//
// A level reading's changes land in the widgets at once, but reach the screen together
// in one deferred paint, at most once a frame, and only the few pixels that changed: at
// the link's poll rate, painting each change on its own, or whole widgets and frames,
// cost more than the link itself.
class StatusDisplay {
public:
    // The shortest time between two paints of the level widgets (about 30 a second).
    static constexpr std::chrono::milliseconds frame_interval{33};

    // The loop paces the paints of the level widgets.
    StatusDisplay(const StatusControls& controls, const ColourSet& colours, EventLoop& loop);

    void show_status(const StatusFrame& frame);
    void show_level(double level);
    // The click on the level readout: the next level that does not beat the peak resets it.
    void Feldstaerke_Click();

    // Where the display's and the readout's accessibility events go: to the screen reader
    // by default, to a recorder in a test (an off-screen run has no screen reader that
    // would take them).
    using AccessibilityNotifier = std::function<void(QAccessibleEvent*)>;
    void set_accessibility_notifier(AccessibilityNotifier notifier) { m_notify = std::move(notifier); }

private:
    void light_key(const PanelKeys& keys, const QString& digit, bool nine_greys_all);
    // Shows a new value in a display label and tells a screen reader its name changed.
    void show_value(QLabel& label, const QString& value);
    void show_level_values(double level);
    void show_level_text(const QString& text);
    // The peak hold: the maximum held, drawn as the frame's caption.
    void show_peak(double maximum, const QString& text);
    void show_bar(int value);
    // Notes the part of a widget that a reading changed; it is repainted with the others.
    void hold_paint(QWidget& widget, const QRect& part);
    // Lets the held parts paint, together: now when the last paint is a frame ago, else
    // once it is.
    void paint_when_due();
    void release_paints();

    StatusControls m_controls;
    const ColourSet& m_colours;
    int m_peak_age = 1;
    double m_level = 0.0;
    AccessibilityNotifier m_notify;
    EventLoop& m_loop;
    std::unique_ptr<Timer> m_frame;
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_held;
    std::optional<std::chrono::nanoseconds> m_last_release;
    std::optional<double> m_peak; // none before the first reading
};

} // namespace zorvan
