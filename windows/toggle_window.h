// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

namespace zorvan {

// A window of the console's own beside the main window (its parent), opened and closed by
// one function key, both there and in the window itself.
class ToggleWindow : public QWidget {
    Q_OBJECT
public:
    ToggleWindow(Qt::Key key, QWidget* parent);

    // Shows a hidden window, hides a shown one. It opens beside the main window, wholly on
    // that window's screen and never exactly over another side window shown (see
    // place_beside), unless the operator has moved it: then it opens where it was put.
    void toggle();

protected:
    // Asked before the window's key hides it; a window holding unsaved input may refuse.
    virtual bool may_hide() { return true; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place_beside_main_window();
    // The frames of the main window's other side windows that are shown.
    QList<QRect> open_side_windows(const QWidget& main) const;

    Qt::Key m_key;
    std::optional<QPoint> m_placed_at; // where it was last put beside the main window
};

} // namespace zorvan
