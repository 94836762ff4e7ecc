// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QProgressBar>
#include <QRect>

#include <optional>

namespace zorvan {

// The level bar, many times a second: a progress bar that shows each value as the style
// draws it, made of two kept faces, the full bar left of where the value's chunks end and
// the empty bar right of it. The style draws each face once (again after a change of
// size, palette, font, style or state), and a new value repaints only the columns between
// its end and the old one's. Without Q_OBJECT it presents itself as a progress bar.
class LevelBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

    // The part of the bar that differs between the faces of two values.
    QRect changed_part(int from, int to) const;

    // No text while the bar shows none: a progress bar formats its percentage for every
    // new value, to decide whether to repaint, and for every face. A screen reader is
    // told the value itself, not this text.
    QString text() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the chunks the style draws for `value` end, as the style lays them out: whole
    // chunks from the left, the last one cut short where the bar ends.
    int fill_end(int value) const;
    QPixmap face(int value) const;
    void drop_faces();

    // Where the style puts the chunks: asked once, as the faces are made.
    struct Chunks {
        int left = 0;
        int width = 0; // of the room for them
        int chunk = 1;
    };
    Chunks chunks() const;

    QPixmap m_empty;
    QPixmap m_full;
    mutable std::optional<Chunks> m_chunks;
};

} // namespace zorvan
