// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_chart.h"

#include "chart_style.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zorvan {

namespace {

// The main window's level scale: S1 at the foot of the bar, S9 at 34 dBµV, then 10 dB
// a step.
struct ScaleMark {
    double level;
    const char* label;
};
// Below S9 each S-unit is 4.25 dB, so S1 sits at 0 and S9 at 8 × 4.25 = 34; above S9 the marks
// step by 10 dB up to +60 at 94, still under highest_level. draw_scale reads each label's second
// character to thin out the S-unit labels.
constexpr std::array<ScaleMark, 15> scale_marks{{
    {0.0, "S1"}, {4.25, "S2"}, {8.5, "S3"}, {12.75, "S4"}, {17.0, "S5"}, {21.25, "S6"}, {25.5, "S7"},
    {29.75, "S8"}, {34.0, "S9"}, {44.0, "+10"}, {54.0, "+20"}, {64.0, "+30"}, {74.0, "+40"}, {84.0, "+50"},
    {94.0, "+60"},
}};

// The left margin holds the right-aligned scale labels, drawn in a box left_margin − 4 pixels
// wide.
constexpr int left_margin = 40;
constexpr int right_margin = 10;
constexpr int top_margin = 20;    // the change marks' labels
constexpr int bottom_margin = 20; // the time axis
// Six steps give seven time labels, both ends included, so the span is cut into sixths.
constexpr int time_ticks = 6;
// Two change labels closer than this many pixels count as overlapping; label_lines is how many
// lines such labels alternate over.
constexpr int label_gap = 4;
constexpr int label_lines = 2;

// Columns further apart than this are not joined: the port was closed or the poll paused.
constexpr std::chrono::milliseconds longest_joined_gap{2000};

using chart_colour::background;
using chart_colour::grid;
using chart_colour::peak;
using chart_colour::text;
using chart_colour::trace;
const QColor& s9_grid = chart_colour::strong_grid;
const QColor& change = chart_colour::mark;

// Formatted in UTC, so the chart reads the same whatever the desktop's time zone.
QString utc_time(qint64 utc_ms, const QString& format)
{
    return QDateTime::fromMSecsSinceEpoch(utc_ms, Qt::UTC).toString(format);
}

} // namespace

// The history is held by reference and must outlive the chart; the clock is asked on each use, so
// every paint and hover works on the span ending at that moment.
LevelChart::LevelChart(const LevelHistory& history, UtcClock clock, QWidget* parent)
    : QWidget(parent), m_history(history), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("Pegelkurve"));
    setAccessibleName(QStringLiteral("Pegelverlauf"));
    setAccessibleDescription(QStringLiteral("Feldstärke über der Zeit, Minimum und Maximum je Bildpunkt"));
    // Move events without a pressed button are needed for the hover line.
    setMouseTracking(true);
    setMinimumSize(360, 200);
    // paintEvent fills the whole widget with the background first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelChart::set_span(std::chrono::minutes span)
{
    m_span = span;
    update();
}

QRect LevelChart::plot_area() const
{
    // With the minimum size of 360 × 200 the plot area is 310 × 160.
    return rect().adjusted(left_margin, top_margin, -right_margin, -bottom_margin);
}

int LevelChart::y_of(double level) const
{
    return chart_row_of(plot_area(), level, lowest_level, highest_level);
}

qint64 LevelChart::span_start() const
{
    // Ten minutes become 600000 ms before the clock's current reading.
    return span_end() - std::chrono::duration_cast<std::chrono::milliseconds>(m_span).count();
}

int LevelChart::x_of(qint64 utc_ms) const
{
    const QRect area = plot_area();
    // Share 0 is the span's start, 1 its end; e.g. span 600000 ms over 600 px is 1000 ms a column,
    // so a time 2500 ms after the start floors to column 2.
    const double share = static_cast<double>(utc_ms - span_start()) / static_cast<double>(span_end() - span_start());
    return area.left() + static_cast<int>(std::floor(share * area.width()));
}

qint64 LevelChart::time_at(int x) const
{
    const QRect area = plot_area();
    // The 0.5 takes the middle of pixel column x: with 600 px over 600000 ms, column 2 gives 2.5 /
    // 600 of the span, start + 2500 ms, which x_of maps back to column 2.
    const double share = (x - area.left() + 0.5) / area.width();
    return span_start() + static_cast<qint64>(std::llround(share * static_cast<double>(span_end() - span_start())));
}

QString LevelChart::describe_at(int x) const
{
    const qint64 at = time_at(x);
    // One column's time; the max(1, …) keeps a collapsed plot from dividing by zero.
    const qint64 column_ms = (span_end() - span_start()) / std::max(1, plot_area().width());
    // The search window is one column's time but never under a second; e.g. 1 min over 600 px is
    // 100 ms, raised to 1000.
    const auto reading = m_history.nearest(at, std::max<qint64>(column_ms, 1000));
    if (!reading)
        return QStringLiteral("%1 UTC: keine Messung").arg(utc_time(at, QStringLiteral("HH:mm:ss")));
    // A negative frequency_10hz stands for an unknown frequency, as in the log window.
    const QString frequency = reading->frequency_10hz < 0
                                  ? QStringLiteral("Frequenz unbekannt")
                                  : frequency_khz_text(reading->frequency_10hz, u',') + QStringLiteral(" kHz");
    return QStringLiteral("%1 UTC   %2 dBµV   %3")
        .arg(utc_time(reading->utc_ms, QStringLiteral("HH:mm:ss.zzz")), QString::number(reading->level), frequency);
}

void LevelChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill comes before the size check, so even a widget too small for a plot is painted over,
    // as WA_OpaquePaintEvent needs.
    painter.fillRect(rect(), background);
    const QRect area = plot_area();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // start and end are read once and handed to columns, the time axis and changes_between, so
    // these agree on one span; x_of still asks the clock itself.
    const qint64 end = span_end();
    const qint64 start = span_start();
    // One column per pixel of plot width; draw_levels puts column c at area.left() + c.
    const auto columns = m_history.columns(start, end, area.width());
    draw_scale(painter, area);
    draw_time_axis(painter, area, start, end);
    // Change marks go down first, so the peak line and the trace lie over them.
    draw_changes(painter, area, start, end);
    // The trace goes over the peak line, which it touches at its highest point.
    draw_peak(painter, area, columns);
    draw_levels(painter, area, columns);
}

void LevelChart::draw_scale(QPainter& painter, const QRect& area) const
{
    const QFontMetrics metrics(font());
    for (const ScaleMark& mark : scale_marks) {
        const int y = y_of(mark.level);
        // The S9 line stands out in the stronger grey.
        painter.setPen(mark.level == 34.0 ? s9_grid : grid);
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(text);
        const QString label = QString::fromLatin1(mark.label);
        // The crowded S-units below S9 are labelled every other step.
        if (mark.level < 34.0 && (mark.label[1] - '1') % 2 != 0)
            continue;
        // The test above skips S2, S4, S6 and S8 ('2' − '1' = 1 is odd); S9 and the + marks, at 34
        // and above, always get a label, centred on the grid row just left of the plot.
        painter.drawText(QRect(0, y - metrics.height() / 2, left_margin - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void LevelChart::draw_time_axis(QPainter& painter, const QRect& area, qint64 start, qint64 end) const
{
    painter.setPen(text);
    const QFontMetrics metrics(font());
    for (int tick = 0; tick <= time_ticks; ++tick) {
        // Multiplying before dividing makes the last tick land exactly on end; e.g. a 600000 ms
        // span puts tick 1 at start + 100000.
        const qint64 at = start + (end - start) * tick / time_ticks;
        const int x = area.left() + area.width() * tick / time_ticks;
        const QString label = utc_time(at, QStringLiteral("HH:mm:ss"));
        const int width = metrics.horizontalAdvance(label);
        // The label is centred on its tick but kept inside the widget; max(0, …) keeps the upper
        // bound from dropping below the lower one when a label is wider than the widget, which
        // std::clamp requires.
        const int left = std::clamp(x - width / 2, 0, std::max(0, this->width() - width));
        // The baseline is 4 px below the plot's bottom row plus the font's ascent, so the text
        // hangs in the bottom margin.
        painter.drawText(left, area.bottom() + 4 + metrics.ascent(), label);
    }
    painter.setPen(grid);
    // Shrunk by one pixel so the frame's right and bottom lines fall on the plot's last column and
    // row.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void LevelChart::draw_levels(QPainter& painter, const QRect& area, const std::vector<LevelColumn>& columns) const
{
    painter.setPen(trace);
    const double column_ms = static_cast<double>(m_span / std::chrono::milliseconds(1)) / area.width();
    // How many columns the 2 s gap spans, at least 1: 10 min over 600 px is 1000 ms a column, so
    // columns up to 2 apart are joined; 60 min over 600 px is 6000 ms a column, so only neighbours
    // are.
    const auto joined_columns = static_cast<std::size_t>(std::max(1.0, longest_joined_gap.count() / column_ms));
    // columns.size() means no column drawn yet, so the first filled column gets no joining line.
    std::size_t previous = columns.size();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const LevelColumn& column = columns[c];
        if (column.empty)
            continue;
        const int x = area.left() + static_cast<int>(c);
        // The joining line runs from the previous drawn column's last level to this one's first,
        // keeping the trace continuous; the vertical bar below shows the column's min–max spread.
        if (previous < columns.size() && c - previous <= joined_columns)
            painter.drawLine(area.left() + static_cast<int>(previous), y_of(columns[previous].last), x,
                             y_of(column.first));
        painter.drawLine(x, y_of(column.min), x, y_of(column.max));
        previous = c;
    }
}

void LevelChart::draw_peak(QPainter& painter, const QRect& area, const std::vector<LevelColumn>& columns) const
{
    const auto highest = std::max_element(columns.begin(), columns.end(), [](const LevelColumn& a, const LevelColumn& b) {
        // Empty columns count as −1 so a filled column wins over them; among equal maxima
        // max_element keeps the first.
        return (a.empty ? -1.0F : a.max) < (b.empty ? -1.0F : b.max);
    });
    // Nothing is drawn when there are no columns or every column is empty.
    if (highest == columns.end() || highest->empty)
        return;
    const int y = y_of(highest->max);
    painter.setPen(QPen(peak, 1, Qt::DashLine));
    painter.drawLine(area.left(), y, area.right(), y);
    painter.setPen(peak);
    // The label sits 3 px above the dashed line at the plot's left edge.
    painter.drawText(area.left() + 4, y - 3, QStringLiteral("Max %1 dBµV").arg(QString::number(highest->max)));
}

void LevelChart::draw_changes(QPainter& painter, const QRect& area, qint64 start, qint64 end) const
{
    const QFontMetrics metrics(font());
    // Labels of marks close together go on alternate lines instead of over each other.
    int previous_right = std::numeric_limits<int>::min();
    int line = 0;
    for (const SettingChange& mark : m_history.changes_between(start, end)) {
        const int x = x_of(mark.utc_ms);
        painter.setPen(change);
        painter.drawLine(x, area.top(), x, area.bottom());
        const QString label = frequency_khz_text(mark.frequency_10hz, u',');
        const int width = metrics.horizontalAdvance(label);
        const int left = std::clamp(x - width / 2, 0, std::max(0, this->width() - width));
        line = left <= previous_right + label_gap ? (line + 1) % label_lines : 0;
        painter.drawText(left, area.top() - 5 + line * metrics.height(), label);
        previous_right = left + width;
    }
}

void LevelChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Outside the plot, the tooltip and hover line keep their last text until the pointer leaves
    // the widget.
    if (!plot_area().contains(at))
        return;
    const QString description = describe_at(at.x());
    QToolTip::showText(event->globalPosition().toPoint(), description, this);
    // The same text goes to the tooltip and out through hovered, which the plot window shows in
    // its label.
    emit hovered(description);
}

void LevelChart::leaveEvent(QEvent*)
{
    // An empty text clears the hover line once the pointer leaves.
    emit hovered(QString());
}

} // namespace zorvan
