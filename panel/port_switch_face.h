// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colours.h"
#include "event_loop.h"
#include "receiver_link.h"

#include <QObject>
#include <QString>

#include <memory>

class QPushButton;

namespace zorvan {

// The port switch's face, tip and description as the line stands. The link gives the
// colour; while it waits for a line that is gone, the face takes turns between the closed
// port's colour and the normal grey, a second each, so that it does not pass for a closed
// port, which a click would open.
class PortSwitchFace : public QObject {
    Q_OBJECT
public:
    // Lives as long as the button, as a child of it.
    PortSwitchFace(QPushButton& button, const ReceiverLink& link, const ColourSet& colours);

    // The description ends with the line's state in the link's words.
    void show_line_words(const QString& words);

private:
    bool waiting() const { return m_link.line_state() == LineState::Waiting; }
    // What a click does while the switch waits; the tip also names the line and why it is
    // not there.
    static QString click_ends_waiting();
    QString waiting_tip() const;
    void show_colour(SwitchColour colour);
    void show_line_state();
    void blink();

    QPushButton& m_button;
    const ReceiverLink& m_link;
    ColourSet m_colours;
    // The switch's own tip and description, for a switch that does not wait.
    QString m_tip;
    QString m_description;
    std::unique_ptr<Timer> m_blink;
    bool m_lit = false; // the blink shows the normal grey now
};

} // namespace zorvan
