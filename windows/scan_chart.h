// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan_types.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

namespace zorvan {

// "Bandbelegung": the level of each scanned channel as a bar over the channels in scan
// order, the last pass's level filled and the strongest level seen as a tick above it,
// busy channels in their own colour, the threshold as a line and the channel being
// listened to outlined. Channels are laid out by index, so an uneven station list gets
// evenly spaced bars. With more channels than pixel columns each column shows the
// strongest of its channels.
//
// A scan draws after every channel, so the plot is kept in a picture of its own and only
// the column of a new reading is drawn again.
class ScanChart : public QWidget {
    Q_OBJECT
public:
    static constexpr double lowest_level = 0.0;    // dBµV at the bottom edge
    static constexpr double highest_level = 126.0; // the top of the receiver's range

    explicit ScanChart(QWidget* parent = nullptr);

    // Starts over with these channels: every reading and the current channel are dropped.
    void set_channels(const std::vector<qint64>& frequencies_hz);
    void set_threshold(double dbuv);
    void show_reading(const ScanReading& reading);
    void set_current(int index); // -1: none

    int channel_count() const { return static_cast<int>(m_channels.size()); }
    // The channel under a point, -1 where there is none. Where a pixel column holds several
    // channels it is the one drawn there: the strongest of the last pass.
    int channel_at(QPoint pos) const;
    // What "Bild speichern …" saves: the chart as it is shown.
    QImage picture() const;
    bool save_picture(const QString& path, QString& error) const;

    QRect plot_area() const;
    int y_of(double level) const;
    // The pixel columns channel index is drawn in.
    int left_of(int index) const;
    int right_of(int index) const;

signals:
    void channel_clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Channel {
        qint64 frequency_hz = 0;
        std::optional<double> last;
        std::optional<double> strongest;
        bool busy = false;
    };
    // A run of pixel columns and the channels drawn in it: one channel a column or wider
    // when they fit, else every pixel column for the channels that fall on it.
    struct Column {
        int left = 0;   // in the plot area's own x, from 0
        int width = 0;
        int first = 0;  // channel index
        int end = 0;    // one past the last channel
    };

    int column_count() const;
    int column_of(int index) const;
    Column column(int number) const;
    QRect column_rect(int number) const;

    void draw(QPainter& painter) const;
    void bring_plot_up_to_date() const;
    void draw_whole_plot(QPainter& painter) const;
    void draw_column(QPainter& painter, int number) const;
    void draw_level_scale(QPainter& painter, const QRect& area) const;
    void draw_frequency_axis(QPainter& painter, const QRect& area) const;
    void draw_legend(QPainter& painter, const QRect& area) const;
    void draw_threshold(QPainter& painter, const QRect& area) const;
    void draw_current(QPainter& painter) const;
    void invalidate_plot();
    void update_column(int number);

    std::vector<Channel> m_channels;
    double m_threshold = 40.0;
    int m_current = -1;

    // The drawn plot, the scale and the axes; the threshold and the current channel go on
    // top of it at each drawing.
    mutable QImage m_plot;
    mutable bool m_plot_valid = false;
    mutable std::vector<int> m_stale_columns;
};

} // namespace zorvan
