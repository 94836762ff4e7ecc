// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "level_history.h"

#include <QWidget>

#include <chrono>
#include <functional>

namespace zorvan {

// The strip chart of the level: the last minutes of the history, one pixel column for
// each slice of time with its minimum and maximum, on the S-unit scale of the main
// window's level bar, with the highest level shown as a line and each change of
// frequency or mode as a labelled mark.
class LevelChart : public QWidget {
    Q_OBJECT
public:
    using UtcClock = std::function<qint64()>; // milliseconds since the epoch

    static constexpr double lowest_level = 0.0;   // dBµV at the bottom edge
    static constexpr double highest_level = 100.0; // above S9 + 60 dB

    LevelChart(const LevelHistory& history, UtcClock clock, QWidget* parent = nullptr);

    void set_span(std::chrono::minutes span);
    std::chrono::minutes span() const { return m_span; }

    // Where the readings are drawn, and how levels and times map onto it for the span
    // that ends now.
    QRect plot_area() const;
    int y_of(double level) const;
    int x_of(qint64 utc_ms) const;
    qint64 time_at(int x) const;
    qint64 span_start() const;
    qint64 span_end() const { return m_clock(); }
    // What the hover line says about the point under x.
    QString describe_at(int x) const;

signals:
    void hovered(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void draw_scale(QPainter& painter, const QRect& area) const;
    void draw_time_axis(QPainter& painter, const QRect& area, qint64 start, qint64 end) const;
    void draw_levels(QPainter& painter, const QRect& area, const std::vector<LevelColumn>& columns) const;
    void draw_peak(QPainter& painter, const QRect& area, const std::vector<LevelColumn>& columns) const;
    void draw_changes(QPainter& painter, const QRect& area, qint64 start, qint64 end) const;

    const LevelHistory& m_history;
    UtcClock m_clock;
    std::chrono::minutes m_span{10};
};

} // namespace zorvan
