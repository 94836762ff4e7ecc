// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_chart.h"

#include "chart_style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zorvan {

namespace {

// The margins leave room around the plot area for the level scale on the left, the legend on top
// and the frequency labels at the bottom.
constexpr int left_margin = 40;
constexpr int right_margin = 12;
constexpr int top_margin = 22;    // the legend
constexpr int bottom_margin = 20; // the frequency axis
constexpr int label_gap = 12;
constexpr int widest_bar_gap = 4; // bars at least this wide keep a column free between them
// Grid lines and level labels fall every 20 dBµV.
constexpr double level_step = 20.0;

const QColor busy{255, 170, 0};
const QColor faded_peak{110, 28, 28};
const QColor current{255, 255, 255};
const QColor& threshold_colour = chart_colour::mark;

struct LegendEntry {
    QColor colour;
    QString caption;
};

// A frequency axis reads in kHz over a band and in MHz over the whole range, with as many
// decimals as the labelled channels need, up to the receiver's 10 Hz.
struct FrequencyUnit {
    const char* name;
    double hz;
    int most_decimals;
};
// Two decimals of kHz reach down to 10 Hz; four decimals of MHz reach down to 100 Hz.
constexpr FrequencyUnit kilohertz{"kHz", 1e3, 2};
constexpr FrequencyUnit megahertz{"MHz", 1e6, 4};
// A span of channels under 1 MHz is labelled in kHz, a wider one in MHz.
constexpr qint64 widest_kilohertz_axis_hz = 1'000'000;

// For each frequency, the unit is divided by ten until it divides the frequency or the decimal
// limit is reached, and the largest count is kept. Example: 6 005 500 Hz in kHz leaves 500 over
// 1000 but none over 100, so one decimal, shown as "6005,5".
int decimals_for(const std::vector<qint64>& frequencies_hz, const FrequencyUnit& unit)
{
    int decimals = 0;
    for (const qint64 hz : frequencies_hz) {
        auto whole = static_cast<qint64>(unit.hz);
        int needed = 0;
        while (needed < unit.most_decimals && hz % whole != 0) {
            whole /= 10;
            ++needed;
        }
        decimals = std::max(decimals, needed);
    }
    return decimals;
}

QString frequency_text(qint64 hz, const FrequencyUnit& unit, int decimals)
{
    // Labels use a decimal comma.
    return QString::number(static_cast<double>(hz) / unit.hz, 'f', decimals).replace(u'.', u',');
}

} // namespace

ScanChart::ScanChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Bandbelegung"));
    setAccessibleName(QStringLiteral("Bandbelegung"));
    setAccessibleDescription(
        QStringLiteral("Pegel je Kanal über der Frequenz: letzter Durchlauf, Maximum, belegte Kanäle und Schwelle"));
    setMinimumSize(360, 200);
    // Every paint covers the whole widget with the cached plot, whose first step fills the
    // background, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScanChart::set_channels(const std::vector<qint64>& frequencies_hz)
{
    // Every channel starts without readings, so the maximum of an earlier channel list is not
    // carried over.
    m_channels.assign(frequencies_hz.size(), Channel{});
    for (std::size_t k = 0; k < frequencies_hz.size(); ++k)
        m_channels[k].frequency_hz = frequencies_hz[k];
    m_current = -1;
    invalidate_plot();
}

void ScanChart::set_threshold(double dbuv)
{
    m_threshold = dbuv;
    // The threshold line is drawn fresh each paint, but its value also appears in the legend
    // inside the cached plot, so the whole cache is redrawn.
    invalidate_plot(); // the legend names it
}

void ScanChart::show_reading(const ScanReading& reading)
{
    if (reading.index < 0 || reading.index >= channel_count())
        return;
    Channel& channel = m_channels[static_cast<std::size_t>(reading.index)];
    channel.last = reading.level;
    // The first reading of a channel sets its maximum, and each later reading raises it only when
    // stronger.
    channel.strongest = std::max(reading.level, channel.strongest.value_or(reading.level));
    channel.busy = reading.busy;
    // Only the reading's column is redrawn in the cache and on screen.
    update_column(column_of(reading.index));
}

void ScanChart::set_current(int index)
{
    // An index out of range clears the marker. The old and new columns are both repainted one
    // pixel wider, since draw_current's outline starts one pixel left of the column.
    const int next = index >= 0 && index < channel_count() ? index : -1;
    if (next == m_current)
        return;
    const int previous = m_current;
    m_current = next;
    for (const int changed : {previous, next})
        if (changed >= 0)
            update(column_rect(column_of(changed)).adjusted(-1, 0, 1, 0));
}

QRect ScanChart::plot_area() const
{
    return rect().adjusted(left_margin, top_margin, -right_margin, -bottom_margin);
}

int ScanChart::y_of(double level) const
{
    return chart_row_of(plot_area(), level, lowest_level, highest_level);
}

int ScanChart::column_count() const
{
    // There is one column per channel while the channels fit the plot width, and otherwise one per
    // pixel.
    return std::min(channel_count(), std::max(0, plot_area().width()));
}

int ScanChart::column_of(int index) const
{
    const qint64 width = plot_area().width();
    // When the channels outnumber the pixels, several share a pixel. Example: 1000 channels over
    // 250 pixels put channel 7 in column 7*250/1000 = 1.
    if (channel_count() <= width)
        return index;
    return static_cast<int>(index * width / channel_count());
}

ScanChart::Column ScanChart::column(int number) const
{
    const qint64 width = plot_area().width();
    const qint64 channels = channel_count();
    if (channels <= width) {
        // With fewer channels than pixels, the pixels are split as evenly as integers allow.
        // Example: 3 channels over 10 pixels give columns at pixels 0, 3 and 6, with widths 3, 3
        // and 4.
        const auto left = static_cast<int>(number * width / channels);
        return {left, static_cast<int>((number + 1) * width / channels) - left, number, number + 1};
    }
    // Pixel number holds the channels from ceil(number*channels/width) up to, but not including,
    // ceil((number+1)*channels/width), the inverse of column_of's rounding down. Example: 1000
    // channels over 250 pixels give pixel 1 channels 4 to 7.
    return {number, 1, static_cast<int>((number * channels + width - 1) / width),
            static_cast<int>(((number + 1) * channels + width - 1) / width)};
}

QRect ScanChart::column_rect(int number) const
{
    const QRect area = plot_area();
    const Column c = column(number);
    return {area.left() + c.left, area.top(), c.width, area.height()};
}

int ScanChart::left_of(int index) const
{
    return column_rect(column_of(index)).left();
}

int ScanChart::right_of(int index) const
{
    return column_rect(column_of(index)).right();
}

int ScanChart::channel_at(QPoint pos) const
{
    const QRect area = plot_area();
    if (channel_count() == 0 || !area.contains(pos))
        return -1;
    const qint64 x = pos.x() - area.left();
    const qint64 width = area.width();
    const qint64 channels = channel_count();
    if (channels <= width)
        return static_cast<int>(((x + 1) * channels + width - 1) / width - 1);
    const Column c = column(static_cast<int>(x));
    // Of the channels sharing a pixel, a click picks the one with the highest last level, the one
    // whose bar draw_column shows. A channel without readings counts as -1.
    int shown = c.first;
    for (int k = c.first; k < c.end; ++k)
        if (m_channels[k].last.value_or(-1.0) > m_channels[shown].last.value_or(-1.0))
            shown = k;
    return shown;
}

QImage ScanChart::picture() const
{
    const qreal ratio = devicePixelRatioF();
    // The picture includes the threshold and current-channel overlays, as on screen, at the
    // screen's pixel ratio.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    draw(painter);
    return image;
}

bool ScanChart::save_picture(const QString& path, QString& error) const
{
    return save_chart_picture(picture(), path, error);
}

void ScanChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(painter);
}

void ScanChart::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = channel_at(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0)
        emit channel_clicked(index);
}

void ScanChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        invalidate_plot();
}

void ScanChart::invalidate_plot()
{
    m_plot_valid = false;
    // Queued columns are dropped because the whole plot will be redrawn anyway.
    m_stale_columns.clear();
    update();
}

void ScanChart::update_column(int number)
{
    // Columns are queued only while the cache is valid; an invalid cache is redrawn whole, which
    // covers them.
    if (m_plot_valid)
        m_stale_columns.push_back(number);
    update(column_rect(number).adjusted(-1, 0, 1, 0));
}

void ScanChart::draw(QPainter& painter) const
{
    // The cache holds the grid, bars, axis and legend. The threshold and the current-channel
    // outline are drawn over it on each paint, so moving the marker never touches the cache.
    bring_plot_up_to_date();
    painter.drawImage(0, 0, m_plot);
    const QRect area = plot_area();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    draw_threshold(painter, area);
    draw_current(painter);
}

void ScanChart::bring_plot_up_to_date() const
{
    const qreal ratio = devicePixelRatioF();
    // The cache is rebuilt whole when it was invalidated or when the widget's size or pixel ratio
    // no longer matches.
    if (!m_plot_valid || m_plot.size() != size() * ratio || m_plot.devicePixelRatio() != ratio) {
        m_plot = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_plot.setDevicePixelRatio(ratio);
        QPainter painter(&m_plot);
        draw_whole_plot(painter);
        m_plot_valid = true;
        m_stale_columns.clear();
        return;
    }
    if (m_stale_columns.empty())
        return;
    QPainter painter(&m_plot);
    for (const int number : m_stale_columns)
        draw_column(painter, number);
    m_stale_columns.clear();
}

void ScanChart::draw_whole_plot(QPainter& painter) const
{
    painter.fillRect(rect(), chart_colour::background);
    const QRect area = plot_area();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    draw_level_scale(painter, area);
    for (int number = 0; number < column_count(); ++number)
        draw_column(painter, number);
    draw_frequency_axis(painter, area);
    draw_legend(painter, area);
}

void ScanChart::draw_column(QPainter& painter, int number) const
{
    const QRect area = plot_area();
    const QRect pixels = column_rect(number);
    // The column is cleared and its grid lines redrawn first, so a lower new bar leaves no trace
    // of the old one.
    painter.fillRect(pixels, chart_colour::background);
    painter.setPen(chart_colour::grid);
    for (double level = level_step; level < highest_level; level += level_step)
        painter.drawLine(pixels.left(), y_of(level), pixels.right(), y_of(level));

    const Column c = column(number);
    std::optional<double> last;
    std::optional<double> strongest;
    bool any_busy = false;
    // A column shows the highest last level and the highest maximum of its channels, and shows as
    // busy if any of them is busy.
    for (int k = c.first; k < c.end; ++k) {
        const Channel& channel = m_channels[static_cast<std::size_t>(k)];
        if (!channel.last)
            continue;
        last = std::max(*channel.last, last.value_or(*channel.last));
        strongest = std::max(*channel.strongest, strongest.value_or(*channel.strongest));
        any_busy = any_busy || channel.busy;
    }
    // A column whose channels have no readings yet keeps only its grid.
    if (!last)
        return;
    const int bar_width = pixels.width() >= widest_bar_gap ? pixels.width() - 1 : pixels.width();
    const int top = y_of(*last);
    painter.fillRect(QRect(QPoint(pixels.left(), top), QPoint(pixels.left() + bar_width - 1, area.bottom())),
                     any_busy ? busy : chart_colour::trace);
    // Above the bar a dim column up to a bright tick: a tick alone is lost on a bar one
    // pixel wide.
    const int peak = y_of(*strongest);
    // A larger y is lower on screen, so nothing more is drawn unless the maximum lies above the
    // bar's top.
    if (peak >= top)
        return;
    const int right = pixels.left() + bar_width - 1;
    painter.fillRect(QRect(QPoint(pixels.left(), peak), QPoint(right, top - 1)), faded_peak);
    // The bright tick is two pixels tall, cut short so it never reaches into the bar.
    painter.fillRect(QRect(QPoint(pixels.left(), peak), QPoint(right, std::min(peak + 1, top - 1))), chart_colour::peak);
}

void ScanChart::draw_level_scale(QPainter& painter, const QRect& area) const
{
    const QFontMetrics metrics(font());
    painter.setPen(chart_colour::strong_grid);
    // The frame lies one pixel outside the plot area on the left and top.
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
    painter.setPen(chart_colour::text);
    for (double level = lowest_level; level < highest_level; level += level_step) {
        const int y = y_of(level);
        painter.drawText(QRect(0, y - metrics.height() / 2, left_margin - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(level));
    }
}

void ScanChart::draw_frequency_axis(QPainter& painter, const QRect& area) const
{
    if (m_channels.empty())
        return;
    const qint64 lowest = std::min_element(m_channels.begin(), m_channels.end(), [](const Channel& a, const Channel& b) {
                              return a.frequency_hz < b.frequency_hz;
                          })->frequency_hz;
    const qint64 highest = std::max_element(m_channels.begin(), m_channels.end(), [](const Channel& a, const Channel& b) {
                               return a.frequency_hz < b.frequency_hz;
                           })->frequency_hz;
    const FrequencyUnit& unit = highest - lowest < widest_kilohertz_axis_hz ? kilohertz : megahertz;

    // A label about every hundred pixels, on the channel there.
    const QFontMetrics metrics(font());
    // One label goes roughly every 100 pixels, on channel indices spread evenly from first to
    // last. Example: 5 channels over 400 pixels give indices 0 to 4. With one channel every tick
    // lands on index 0, and repeats are dropped.
    const int ticks = std::max(1, area.width() / 100);
    std::vector<int> labelled;
    for (int tick = 0; tick <= ticks; ++tick) {
        const int index = static_cast<int>(std::lround(static_cast<double>(tick) * (channel_count() - 1) / ticks));
        if (labelled.empty() || labelled.back() != index)
            labelled.push_back(index);
    }
    std::vector<qint64> labelled_hz;
    for (const int index : labelled)
        labelled_hz.push_back(m_channels[static_cast<std::size_t>(index)].frequency_hz);
    // All labels share one number of decimals, so they read alike.
    const int decimals = decimals_for(labelled_hz, unit);

    const int baseline = area.bottom() + 4 + metrics.ascent();
    int previous_right = std::numeric_limits<int>::min();
    for (std::size_t k = 0; k < labelled.size(); ++k) {
        const QRect pixels = column_rect(column_of(labelled[k]));
        const int x = pixels.left() + pixels.width() / 2;
        const QString label = frequency_text(labelled_hz[k], unit, decimals);
        const int width = metrics.horizontalAdvance(label);
        // A label is kept inside the widget's edges, and one that would come within label_gap of
        // the previous label is left out.
        const int left = std::clamp(x - width / 2, area.left(), std::max(area.left(), this->width() - width - 1));
        if (left <= previous_right + label_gap)
            continue;
        painter.setPen(chart_colour::strong_grid);
        painter.drawLine(x, area.bottom() + 1, x, area.bottom() + 3);
        painter.setPen(chart_colour::text);
        painter.drawText(left, baseline, label);
        previous_right = left + width;
    }
    // The unit name sits under the level scale, left of the axis.
    painter.drawText(QRect(0, area.bottom() + 4, left_margin - 4, metrics.height()), Qt::AlignRight | Qt::AlignTop,
                     QString::fromLatin1(unit.name));
}

void ScanChart::draw_legend(QPainter& painter, const QRect& area) const
{
    const QFontMetrics metrics(font());
    // The baseline centres a text line in the top margin.
    const int baseline = (area.top() - 1 + metrics.ascent() - metrics.descent()) / 2;
    painter.setPen(chart_colour::text);
    painter.drawText(QRect(0, 0, left_margin - 4, area.top() - 1), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("dBµV"));
    const std::array<LegendEntry, 4> entries{{
        {chart_colour::trace, QStringLiteral("letzter Durchlauf")},
        {chart_colour::peak, QStringLiteral("Maximum")},
        {busy, QStringLiteral("belegt")},
        {threshold_colour, QStringLiteral("Schwelle %1 dBµV").arg(QString::number(m_threshold))},
    }};
    const int swatch = metrics.ascent() - 2;
    int x = area.left();
    for (const LegendEntry& entry : entries) {
        const int width = swatch + 4 + metrics.horizontalAdvance(entry.caption);
        // The legend ends at the first entry that no longer fits, and later entries are left out.
        if (x + width > area.right())
            return;
        painter.fillRect(x, baseline - swatch, swatch, swatch, entry.colour);
        painter.setPen(chart_colour::text);
        painter.drawText(x + swatch + 4, baseline, entry.caption);
        x += width + label_gap;
    }
}

void ScanChart::draw_threshold(QPainter& painter, const QRect& area) const
{
    const int y = y_of(m_threshold);
    painter.setPen(threshold_colour);
    painter.drawLine(area.left(), y, area.right(), y);
}

void ScanChart::draw_current(QPainter& painter) const
{
    if (m_current < 0)
        return;
    const QRect pixels = column_rect(column_of(m_current));
    painter.setPen(current);
    painter.setBrush(Qt::NoBrush);
    // The outline runs from one pixel left of the column to its right edge, so it is visible even
    // around a column one pixel wide.
    painter.drawRect(pixels.adjusted(-1, 0, 0, -1));
}

} // namespace zorvan
