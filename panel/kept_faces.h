// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstring>
#include <utility>

namespace zorvan {

// A widget that shows a few faces over and over (the level readout and the peak's frame,
// many times a second) keeps each face as its own painting made it, and shows the part
// asked for again as a copy: the style's drawing and the text layout run once per face,
// not once per reading. Its owner keeps a new face as it changes the key, before the
// paint (a widget cannot render itself while it paints); a face not kept is painted as
// usual. Every change of what the painting depends on besides the key (size, palette,
// font, style, enabled or active state) drops the kept faces; what changes without
// telling the widget (a label's alignment, whether it fills its background) must be
// settled before it first paints. A face holds the widget alone, not its children.
//
// Two kept faces also tell which pixels a change of key changes: a new reading repaints
// those alone, not the whole widget, so that little is painted, copied and sent to the
// display.
//
// Base is the Qt widget class; `key` names what the face shows. Without Q_OBJECT the
// widget still presents itself as a Base.
template <class Base, QString (*key)(const Base&)>
class KeptFaces : public Base {
public:
    using Base::Base;

    // Keeps the face the widget shows now, unless it is kept: called as the key changes,
    // before the paint, so that a new face is drawn once, not painted and then kept.
    void keep_face()
    {
        if (this->size().isEmpty() || kept_face())
            return;
        if (m_faces.size() >= most_faces)
            drop_faces();
        m_faces.insert(key(*this), draw_face());
        this->setAttribute(Qt::WA_OpaquePaintEvent, opaque());
    }

    // The part of the widget whose pixels differ between the face kept for `from` and the
    // face it shows now (empty: none); all of it unless both faces are kept. A level moves
    // between a few neighbouring values: each change is compared once and then kept.
    QRect changed_part(const QString& from)
    {
        const QPixmap* now = kept_face();
        const auto before = m_faces.constFind(from);
        if (!now || before == m_faces.cend())
            return this->rect();
        const std::pair change{from, key(*this)};
        if (const auto known = m_changes.constFind(change); known != m_changes.cend())
            return *known;
        if (m_changes.size() >= most_changes)
            m_changes.clear();
        const QRect pixels = differing_part(before->toImage(), now->toImage());
        return *m_changes.insert(
            change, QRectF(QPointF(pixels.topLeft()) / m_ratio, QSizeF(pixels.size()) / m_ratio).toAlignedRect());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QPixmap* face = m_drawing ? nullptr : kept_face();
        if (!face) {
            if (this->testAttribute(Qt::WA_OpaquePaintEvent))
                QPainter(this).fillRect(event->rect(), this->palette().brush(this->backgroundRole()));
            Base::paintEvent(event);
            return;
        }
        const QRect part = event->rect();
        QPainter painter(this);
        painter.drawPixmap(part, *face, QRectF(QPointF(part.topLeft()) * m_ratio, QSizeF(part.size()) * m_ratio));
    }

    void changeEvent(QEvent* event) override
    {
        drop_faces();
        this->setAttribute(Qt::WA_OpaquePaintEvent, this->testAttribute(Qt::WA_OpaquePaintEvent) && opaque());
        Base::changeEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        drop_faces();
        Base::resizeEvent(event);
    }

private:
    // More faces than a widget shows over and over: past them the kept ones are dropped.
    static constexpr qsizetype most_faces = 128;
    // Far more changes than a level makes between its values: past them the known ones
    // are dropped.
    static constexpr qsizetype most_changes = 1024;

    void drop_faces()
    {
        m_faces.clear();
        m_changes.clear();
    }

    const QPixmap* kept_face()
    {
        if (this->devicePixelRatioF() != m_ratio) {
            drop_faces();
            m_ratio = this->devicePixelRatioF();
        }
        const auto kept = m_faces.constFind(key(*this));
        return kept == m_faces.cend() ? nullptr : &*kept;
    }

    // A widget that fills its background with one opaque colour covers every pixel: its
    // face needs no alpha, and is copied faster. Once it keeps a face it says it paints
    // every pixel itself, so Qt fills no background beneath a copied face; painted as
    // usual, it fills the background itself.
    bool opaque() const
    {
        const QBrush brush = this->palette().brush(this->backgroundRole());
        return this->autoFillBackground() && brush.style() == Qt::SolidPattern && brush.isOpaque();
    }

    // The face as Base paints it over its background.
    QPixmap draw_face()
    {
        QPixmap pixmap(this->size() * m_ratio);
        pixmap.setDevicePixelRatio(m_ratio);
        if (!opaque())
            pixmap.fill(Qt::transparent);
        m_drawing = true;
        this->render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        m_drawing = false;
        return pixmap;
    }

    // The bounding rectangle of the pixels that differ between two images of one size: the
    // rows by whole lines first, then, in each row between, whether it differs beyond the
    // columns found so far, and only then where.
    static QRect differing_part(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32)
            return a.rect();
        const int width = a.width();
        const auto pixels = [](const QImage& image, int y) { return reinterpret_cast<const quint32*>(image.constScanLine(y)); };
        const auto same = [](const quint32* pa, const quint32* pb, int from, int to) {
            return std::memcmp(pa + from, pb + from, static_cast<std::size_t>(to - from) * sizeof(quint32)) == 0;
        };
        int top = 0;
        while (top < a.height() && same(pixels(a, top), pixels(b, top), 0, width))
            ++top;
        if (top == a.height())
            return {};
        int bottom = a.height() - 1;
        while (same(pixels(a, bottom), pixels(b, bottom), 0, width))
            --bottom;
        int left = width;
        int right = -1;
        for (int y = top; y <= bottom; ++y) {
            const quint32* pa = pixels(a, y);
            const quint32* pb = pixels(b, y);
            if (!same(pa, pb, 0, left)) {
                left = 0;
                while (pa[left] == pb[left])
                    ++left;
            }
            if (!same(pa, pb, right + 1, width)) {
                right = width - 1;
                while (pa[right] == pb[right])
                    --right;
            }
        }
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    QHash<QString, QPixmap> m_faces;
    // The changed part of each change of key compared so far, by the keys before and after.
    QHash<std::pair<QString, QString>, QRect> m_changes;
    qreal m_ratio = 0.0;
    bool m_drawing = false;
};

} // namespace zorvan
