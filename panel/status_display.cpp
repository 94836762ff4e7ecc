// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_display.h"

#include "frame_caption.h"
#include "level_bar.h"
#include "widget_colours.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zorvan {

namespace {

constexpr double tx_level = 126.0;       // the receiver's reply while it transmits
constexpr int bar_maximum = 126;
constexpr int peak_lifetime = 100;       // level replies a peak is held for
constexpr int peak_age_after_tx = 100;   // the next level below TX resets the peak
constexpr int peak_age_after_click = 201;

const QString peak_suffix = QStringLiteral(" dBµV Max");
// The reset's caption writes its zero as two digits.
const QString peak_reset = QStringLiteral("00");

// A level as the readout writes it: the shortest decimal text, point as separator, no
// trailing zeros ("62", "1.8", "-10").
QString level_text(double level)
{
    return QString::number(level, 'g', QLocale::FloatingPointShortest);
}

// Runs a change of a widget without the repaint the widget asks for itself, so that only
// the part that changed is repainted, and later. setUpdatesEnabled would mute the widget's
// children as well and repaint all of them and the widget when it is enabled again.
template <class Change>
void unpainted(QWidget& widget, Change change)
{
    const bool muted = widget.testAttribute(Qt::WA_UpdatesDisabled);
    widget.setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    widget.setAttribute(Qt::WA_UpdatesDisabled, muted);
}

} // namespace

StatusDisplay::StatusDisplay(const StatusControls& controls, const ColourSet& colours, EventLoop& loop)
    : m_controls(controls), m_colours(colours), m_notify(&QAccessible::updateAccessibility),
      m_loop(loop), m_frame(loop.create_timer(frame_interval))
{
    m_frame->set_single_shot(true);
    m_frame->on_tick([this] { release_paints(); });
}

void StatusDisplay::show_status(const StatusFrame& frame)
{
    show_value(*m_controls.frequency, frame.display_text);
    light_key(m_controls.mode_keys, frame.mode_digit, true);
    light_key(m_controls.bandwidth_keys, frame.bandwidth_digit, false);
}

void StatusDisplay::light_key(const PanelKeys& keys, const QString& digit, bool nine_greys_all)
{
    const bool key_digit = digit.size() == 1 && digit[0] >= u'1' && digit[0] <= u'8';
    const bool greys_all = nine_greys_all && digit == QStringLiteral("9");
    if (!greys_all && !key_digit)
        return;
    const int lit = greys_all ? -1 : digit.toInt() - 1;
    for (int k = 0; k < static_cast<int>(keys.size()); ++k)
        set_button_colour(*keys[k], k == lit ? m_colours.color_active : m_colours.color_normal);
}

void StatusDisplay::show_level(double level)
{
    show_level_values(level);
    paint_when_due();
}

void StatusDisplay::show_level_values(double level)
{
    ++m_peak_age;
    m_level = level;
    show_bar(std::clamp(static_cast<int>(std::lround(m_level)), 0, bar_maximum));
    if (m_level >= tx_level) {
        show_level_text(QStringLiteral("TX"));
        m_peak_age = peak_age_after_tx;
        return;
    }
    show_level_text(level_text(m_level));
    if (!m_peak || m_level > *m_peak) {
        show_peak(m_level, level_text(m_level));
        m_peak_age = 1;
    }
    if (m_peak_age > peak_lifetime) {
        m_peak_age = 1;
        show_peak(0.0, peak_reset);
    }
}

// A progress bar would repaint at once, all of it, for a new value.
void StatusDisplay::show_bar(int value)
{
    LevelBar& bar = *m_controls.bar;
    const int shown = bar.value();
    if (shown == value)
        return;
    unpainted(bar, [&] { bar.setValue(value); });
    hold_paint(bar, bar.changed_part(shown, value));
}

// The readout and the peak's caption repaint the pixels in which their kept faces for the
// old and the new text differ: a few digits, not the readout or the frame.
void StatusDisplay::show_level_text(const QString& text)
{
    LevelReadout& level = *m_controls.level;
    const QString before = level.text();
    if (before == text)
        return;
    unpainted(level, [&] { show_value(level, text); });
    level.keep_face();
    hold_paint(level, level.changed_part(before));
}

// The first caption moves the frame's top line down to its middle: with no face kept for
// the frame without a caption, that repaints the whole frame.
void StatusDisplay::show_peak(double maximum, const QString& text)
{
    m_peak = maximum;
    PeakFrame& peak = *m_controls.peak;
    const QString caption = text + peak_suffix;
    const QString before = peak.title();
    if (before == caption)
        return;
    unpainted(peak, [&] { set_frame_caption(peak, caption); });
    peak.keep_face();
    hold_paint(peak, peak.changed_part(before));
}

void StatusDisplay::hold_paint(QWidget& widget, const QRect& part)
{
    if (part.isEmpty())
        return;
    m_held.emplace_back(&widget, part);
}

void StatusDisplay::paint_when_due()
{
    if (m_held.empty() || m_frame->is_running())
        return;
    const auto since = m_last_release ? m_loop.now() - *m_last_release : std::chrono::nanoseconds(frame_interval);
    if (since >= frame_interval) {
        release_paints();
        return;
    }
    m_frame->set_interval(std::chrono::ceil<std::chrono::milliseconds>(frame_interval - since));
    m_frame->start();
}

void StatusDisplay::release_paints()
{
    for (const auto& [widget, part] : m_held) {
        if (widget)
            widget->update(part);
    }
    m_held.clear();
    m_last_release = m_loop.now();
}

void StatusDisplay::show_value(QLabel& label, const QString& value)
{
    if (label.text() == value)
        return;
    label.setText(value);
    QAccessibleEvent changed(&label, QAccessible::NameChanged);
    m_notify(&changed);
}

void StatusDisplay::Feldstaerke_Click() { m_peak_age = peak_age_after_click; }

} // namespace zorvan
