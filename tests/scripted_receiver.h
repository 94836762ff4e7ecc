// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulated_line.h"

#include <QByteArray>

#include <deque>

namespace zorvan::testing {

// A receiver behind the simulated line that answers only with the bytes a test hands it:
// every status request (a text ending in "C01") with the status frame it was given, and
// each level request ("e") with the next reply in hand, once. With no reply in hand it
// stays silent until it gets one, so the test decides exactly which replies the console
// reads, odd ones included.
class ScriptedReceiver {
public:
    explicit ScriptedReceiver(SimulatedLine& line) : m_line(line)
    {
        line.on_transmit([this](char c) { hear(c); });
    }

    void answer_status_with(const QByteArray& frame) { m_status = frame; }

    void answer_next_level_with(const QByteArray& reply)
    {
        m_levels.push_back(reply);
        answer_level();
    }

    // The console asked for a level and has had no answer yet.
    bool level_awaited() const { return m_level_awaited; }

private:
    void hear(char c)
    {
        // Inside a command an "e" closes a value ("D01c12eC01"); on its own it asks for a level.
        if (c == 'e' && !m_heard.startsWith('D')) {
            m_heard.clear();
            m_level_awaited = true;
            answer_level();
            return;
        }
        m_heard.append(c);
        if (m_heard.endsWith("A01")) {
            m_heard.clear();
            return;
        }
        if (!m_heard.endsWith("C01"))
            return;
        m_heard.clear();
        // The console awaits the status frame now, no longer the level.
        m_level_awaited = false;
        m_line.send(m_status);
    }

    void answer_level()
    {
        if (!m_level_awaited || m_levels.empty())
            return;
        m_level_awaited = false;
        m_line.send(m_levels.front());
        m_levels.pop_front();
    }

    SimulatedLine& m_line;
    QByteArray m_heard;
    QByteArray m_status;
    std::deque<QByteArray> m_levels;
    bool m_level_awaited = false;
};

} // namespace zorvan::testing
