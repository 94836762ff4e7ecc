// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QString>

namespace zorvan {

// A widget that shows a few faces over and over (the level readout, many times a
// second) keeps each face as its own painting made it, and shows it again
// as a copy: the style's drawing and the text layout run once per face, not once per
// reading. A face not kept yet is painted as usual and kept right after the paint (a
// widget cannot render itself while it paints). Every change of what the painting
// depends on besides the key (size, palette, font, style, enabled or active state)
// drops the kept faces; what changes without telling the widget (a label's alignment,
// a bar's range) must be settled before it first paints.
//
// Base is the Qt widget class; `key` names what the face shows. Without Q_OBJECT the
// widget still presents itself as a Base.
template <class Base, QString (*key)(const Base&)>
class KeptFaces : public Base {
public:
    using Base::Base;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QPixmap* face = m_drawing ? nullptr : kept_face();
        if (!face) {
            Base::paintEvent(event);
            keep_face_later();
            return;
        }
        QPainter painter(this);
        painter.drawPixmap(QPoint(), *face);
    }

    void changeEvent(QEvent* event) override
    {
        m_faces.clear();
        Base::changeEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        m_faces.clear();
        Base::resizeEvent(event);
    }

private:
    const QPixmap* kept_face()
    {
        if (this->devicePixelRatioF() != m_ratio) {
            m_faces.clear();
            m_ratio = this->devicePixelRatioF();
        }
        const auto kept = m_faces.constFind(key(*this));
        return kept == m_faces.cend() ? nullptr : &*kept;
    }

    void keep_face_later()
    {
        if (m_keeping || m_drawing)
            return;
        m_keeping = true;
        QMetaObject::invokeMethod(this, [this] { keep_face(); }, Qt::QueuedConnection);
    }

    // Keeps the face shown now, as Base paints it over the background Qt paints beneath.
    // A widget whose paints are held (a reading's changes not yet shown) keeps nothing
    // until it paints again.
    void keep_face()
    {
        m_keeping = false;
        const QString shown = key(*this);
        if (m_faces.contains(shown) || this->size().isEmpty() || !this->updatesEnabled())
            return;
        QPixmap pixmap(this->size() * m_ratio);
        pixmap.setDevicePixelRatio(m_ratio);
        pixmap.fill(Qt::transparent);
        m_drawing = true;
        this->render(&pixmap);
        m_drawing = false;
        m_faces.insert(shown, pixmap);
    }

    QHash<QString, QPixmap> m_faces;
    qreal m_ratio = 0.0;
    bool m_drawing = false;
    bool m_keeping = false;
};

} // namespace zorvan
