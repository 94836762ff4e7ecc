// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_bar.h"

#include <QPaintEvent>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

#include <algorithm>

namespace zorvan {

QRect LevelBar::changed_part(int from, int to) const
{
    const auto [left, right] = std::minmax({fill_end(from), fill_end(to)});
    return {left, 0, right - left, height()};
}

QString LevelBar::text() const { return isTextVisible() ? QProgressBar::text() : QString(); }

LevelBar::Chunks LevelBar::chunks() const
{
    if (!m_chunks) {
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
        m_chunks = Chunks{contents.x(), contents.width(),
                          std::max(1, style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this))};
    }
    return *m_chunks;
}

int LevelBar::fill_end(int value) const
{
    const auto [left, width, chunk] = chunks();
    const qint64 room = chunk > 1 ? (width + chunk) / chunk : width;
    const qint64 steps = std::max(1, maximum() - minimum());
    const qint64 reached = (std::clamp(value, minimum(), maximum()) - minimum()) * room / steps;
    // A last chunk that does not fit whole is cut short at the end of the room.
    if (reached * chunk > width)
        return left + width;
    return left + static_cast<int>(reached) * chunk;
}

QPixmap LevelBar::face(int value) const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.progress = value;
    QStylePainter painter(&pixmap, const_cast<LevelBar*>(this));
    painter.drawControl(QStyle::CE_ProgressBar, option);
    return pixmap;
}

void LevelBar::paintEvent(QPaintEvent*)
{
    if (m_empty.isNull() || m_empty.devicePixelRatio() != devicePixelRatioF()) {
        m_empty = face(minimum());
        m_full = face(maximum());
    }
    const int end = fill_end(value());
    QPainter painter(this);
    const QRect full(0, 0, end, height());
    const QRect empty(end, 0, width() - end, height());
    painter.drawPixmap(full, m_full, QRectF(full.topLeft() * m_full.devicePixelRatio(), full.size() * m_full.devicePixelRatio()));
    painter.drawPixmap(empty, m_empty,
                       QRectF(empty.topLeft() * m_empty.devicePixelRatio(), empty.size() * m_empty.devicePixelRatio()));
}

void LevelBar::changeEvent(QEvent* event)
{
    drop_faces();
    QProgressBar::changeEvent(event);
}

void LevelBar::resizeEvent(QResizeEvent* event)
{
    drop_faces();
    QProgressBar::resizeEvent(event);
}

void LevelBar::drop_faces()
{
    m_empty = QPixmap();
    m_full = QPixmap();
    m_chunks.reset();
}

} // namespace zorvan
