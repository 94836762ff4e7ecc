// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver_link.h"

#include <algorithm>
#include <utility>

namespace zorvan {

using namespace std::chrono_literals;

namespace {

constexpr auto totmann_interval = 1000ms;
// How often a line that is gone is looked for: an adapter plugged back in is found
// within a second, and the waiting costs next to nothing.
constexpr auto reconnect_interval = 1000ms;
constexpr int status_threshold = 10;
constexpr int level_threshold = 3;
constexpr int no_receive_events = 0;
constexpr int quiet_characters = 3;
// USB serial adapters deliver input in chunks up to 16 ms apart; less would cut frames.
constexpr auto shortest_frame_quiet_period = 20ms;
constexpr int design_baud = 2400;

int baud_of(const QString& settings)
{
    bool ok = false;
    const int baud = settings.section(u',', 0, 0).trimmed().toInt(&ok);
    return ok && baud > 0 ? baud : design_baud;
}

} // namespace

ReceiverLink::ReceiverLink(SerialPort& port, EventLoop& loop)
    : m_port(port), m_loop(loop),
      m_senden(loop.create_timer(design_send_interval)),
      m_totmann(loop.create_timer(totmann_interval)),
      m_frame_quiet(loop.create_timer(frame_quiet_period())),
      m_reconnect(loop.create_timer(reconnect_interval))
{
    m_reconnect->on_tick([this] { try_reopening(); });
    m_senden->on_tick([this] { senden_tick(); });
    m_totmann->on_tick([this] { totmann_tick(); });
    m_frame_quiet->set_single_shot(true);
    m_frame_quiet->on_tick([this] { frame_quiet_elapsed(); });
    m_port.on_event([this](SerialEvent event) { on_serial_event(event); });
    m_totmann->start();
}

ReceiverLink::~ReceiverLink() { m_port.on_event({}); }

void ReceiverLink::set_line_state(LineState state)
{
    if (state == m_line_state)
        return;
    m_line_state = state;
    m_line_state_since = QDateTime::currentDateTime();
    if (state != LineState::Open)
        m_last_frame.reset();
    emit line_state_changed(state);
}

QString ReceiverLink::line_words() const
{
    const QString device = m_port.line_name();
    QString words;
    switch (m_line_state) {
    case LineState::Closed:
        words = QStringLiteral("Schnittstelle %1 geschlossen").arg(device);
        break;
    case LineState::Waiting: {
        words = QStringLiteral("Verbindung getrennt – warte auf %1 …").arg(device);
        const QString reason = line_problem();
        if (!reason.isEmpty())
            words += QStringLiteral(" (%1)").arg(reason);
        break;
    }
    case LineState::Open: {
        words = QStringLiteral("Verbunden seit %1").arg(m_line_state_since.toString(QStringLiteral("HH:mm")));
        // A line may stand otherwise than asked (a network server's own setting).
        const QString note = line_problem();
        if (!note.isEmpty())
            words += QStringLiteral(" (%1)").arg(note);
        break;
    }
    }
    if (const auto since = since_last_reply()) {
        const QDateTime at = QDateTime::currentDateTime().addMSecs(
            -std::chrono::duration_cast<std::chrono::milliseconds>(*since).count());
        words += QStringLiteral(", letzte Antwort %1").arg(at.toString(QStringLiteral("HH:mm:ss")));
    }
    return words;
}

std::optional<std::chrono::nanoseconds> ReceiverLink::since_last_reply() const
{
    if (!m_last_reply)
        return std::nullopt;
    return m_loop.now() - *m_last_reply;
}

void ReceiverLink::set_switch_colour(SwitchColour colour)
{
    m_switch_colour = colour;
    emit switch_colour_changed(colour);
}

std::chrono::milliseconds ReceiverLink::frame_quiet_period() const
{
    const auto quiet = quiet_characters * character_time(baud_of(m_port.settings()));
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(quiet), shortest_frame_quiet_period);
}

void ReceiverLink::set_threshold(int threshold)
{
    // A new phase: whatever the quiet period waited for belongs to the old one.
    m_frame_quiet->stop();
    m_port.set_threshold(threshold);
}

void ReceiverLink::queue(const QString& command)
{
    m_state.next_command = command;
    mark_pending();
}

void ReceiverLink::mark_pending()
{
    m_state.command_pending = true;
    m_queued_since_sent = true;
    m_watchdog_fired_in_silence = false;
}

void ReceiverLink::restart_watchdog()
{
    // Keys restart the silence count rather than stop the watchdog, so a silent
    // receiver is still prodded.
    m_state.totman = 0;
    m_totmann->stop();
    m_totmann->start();
}

void ReceiverLink::start_senden() { m_senden->start(); }

void ReceiverLink::set_send_interval(std::chrono::milliseconds interval) { m_senden->set_interval(interval); }

void ReceiverLink::rs232_switch_click()
{
    // The switch says what the operator wants; a line that is gone or not there yet
    // is waited for until the operator says otherwise.
    m_wants_open = !m_port.is_open() && !m_reconnect->is_running();
    if (!m_wants_open) {
        m_reconnect->stop();
        m_port.set_open(false);
        set_switch_colour(SwitchColour::PortClosed);
        set_line_state(LineState::Closed);
        return;
    }
    if (!m_port.set_open(true)) {
        wait_for_line();
        return;
    }
    m_line_returned = false;
    begin_line();
    // Queued, not only set: should a level poll run first (the port reopened inside
    // the pause after a status frame), the status request follows its reply instead
    // of waiting for a watchdog that the replies keep restarting.
    queue(status_request);
}

void ReceiverLink::begin_line()
{
    // Whatever was under way belongs to the line as it was: none of it goes out on
    // the new one, and no reply is awaited until the status request has gone.
    m_senden->stop();
    m_state.sende.clear();
    m_poll_when_sent = false;
    set_threshold(no_receive_events);
    m_port.discard_input();
    set_switch_colour(SwitchColour::NoCts);
    set_line_state(LineState::Open);
    m_totmann->start();
}

void ReceiverLink::wait_for_line()
{
    set_switch_colour(SwitchColour::PortClosed);
    set_line_state(LineState::Waiting);
    m_reconnect->start();
}

void ReceiverLink::try_reopening()
{
    if (!m_port.set_open(true))
        return;
    m_reconnect->stop();
    begin_line();
    // Back by itself: what the operator queued meanwhile goes out after the status
    // request, so nothing typed while the line was gone is lost.
    m_line_returned = true;
    if (m_port.cts())
        ask_status_keeping_queue();
}

void ReceiverLink::ask_status_keeping_queue()
{
    send_command(status_request);
    emit line_ready();
}

void ReceiverLink::get_FST()
{
    m_totmann->start();
    if (m_senden->is_running()) {
        // A slow transmitter may still be sending "A01" when the pause ends; the level
        // poll follows its last character rather than never.
        if (m_port.threshold() == no_receive_events)
            m_poll_when_sent = true;
        return;
    }
    if (!m_port.cts()) {
        // A port closed during the pause after a status frame stays shown as closed.
        set_switch_colour(m_port.is_open() ? SwitchColour::Normal : SwitchColour::PortClosed);
        return;
    }
    // What comes before the request is out is discarded as it goes (senden_tick): a
    // discard here too would cost the driver a second flush in every poll cycle.
    set_threshold(level_threshold);
    m_state.sende = level_request;
    m_state.send_pos = 1;
    m_senden->start();
}

void ReceiverLink::get_FRQ()
{
    m_state.command_pending = false;
    m_queued_since_sent = false;
    send_command(m_state.next_command);
}

void ReceiverLink::send_command(const QString& command)
{
    m_totmann->start();
    m_senden->stop();
    m_poll_when_sent = false;
    if (!m_port.cts())
        return;
    set_switch_colour(SwitchColour::Active);
    set_threshold(status_threshold);
    m_port.discard_input();
    m_state.sende = command;
    m_state.send_pos = 1;
    m_command_answered = false;
    m_last_sent = command;
    // The silence is counted from this request: ticks counted while the line was gone
    // or without CTS would give up on its answer before it could come.
    m_state.totman = 0;
    m_senden->start();
    emit command_started(command);
}

void ReceiverLink::show_FRQ()
{
    // A key pressed while this frame was awaited keeps its command queued.
    if (!m_queued_since_sent)
        m_state.command_pending = false;
    m_command_answered = true;
    m_line_returned = false;
    m_senden->stop();
    m_last_frame = decode_status(m_state.Buffer);
    // A copy: a client that closes the line meanwhile makes the link forget its frame.
    const StatusFrame frame = *m_last_frame;
    emit status_arrived(frame);
    emit status_decoded(frame);
    m_state.sende = mode1_request;
    set_threshold(no_receive_events);
    m_state.send_pos = 1;
    m_senden->start();
    pause_seconds(std::chrono::duration<double>(status_pause).count());
    m_port.discard_input();
    get_FST();
}

void ReceiverLink::show_FST()
{
    const double level = decode_level(m_state.Buffer).level;
    m_last_level = level;
    emit level_read(level);
    if (m_state.command_pending)
        get_FRQ();
    else
        get_FST();
}

void ReceiverLink::pause_seconds(double seconds)
{
    const auto length = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
    const auto started = m_loop.now();
    for (;;) {
        const auto elapsed = m_loop.now() - started;
        if (elapsed >= length)
            return;
        m_loop.wait_for_events(std::chrono::ceil<std::chrono::milliseconds>(length - elapsed));
        if (!m_port.is_open())
            return;
    }
}

void ReceiverLink::on_serial_event(SerialEvent event)
{
    switch (event) {
    case SerialEvent::Receive:
        on_receive();
        return;
    case SerialEvent::CtsChanged:
        on_cts_changed();
        return;
    }
}

bool ReceiverLink::text_under_way() const
{
    return m_senden->is_running() && !m_state.sende.isEmpty() && m_port.is_open();
}

void ReceiverLink::on_receive()
{
    // Nothing that comes before the request is out can be its reply; the last character
    // discards it.
    if (text_under_way())
        return;
    const int threshold = m_port.threshold();
    if (threshold == level_threshold) {
        read_level_reply();
        return;
    }
    if (threshold < status_threshold)
        return;
    // A status frame is read only when whole: at its full length, or once the line has
    // fallen quiet after a shorter one. Reading part of it would show wrong fields.
    if (m_port.waiting() >= full_frame_length) {
        read_status_frame();
        return;
    }
    m_frame_quiet->stop();
    m_frame_quiet->set_interval(frame_quiet_period());
    m_frame_quiet->start();
}

void ReceiverLink::frame_quiet_elapsed()
{
    if (!m_port.is_open() || m_port.threshold() < status_threshold || m_port.waiting() < m_port.threshold())
        return;
    read_status_frame();
}

void ReceiverLink::reply_arrived()
{
    // Any reply shows the receiver alive: silences apart from each other never add up.
    m_last_reply = m_loop.now();
    m_totmann->stop();
    m_state.totman = 0;
    m_watchdog_fired_in_silence = false;
    m_state.Buffer = QString::fromLatin1(m_port.read_all());
}

void ReceiverLink::read_status_frame()
{
    m_frame_quiet->stop();
    reply_arrived();
    show_FRQ();
}

void ReceiverLink::read_level_reply()
{
    reply_arrived();
    show_FST();
}

void ReceiverLink::on_cts_changed()
{
    if (m_port.cts() && m_line_returned) {
        ask_status_keeping_queue();
        return;
    }
    if (m_port.cts()) {
        set_switch_colour(SwitchColour::Active);
        m_state.sende.clear();
        m_state.next_command = status_request;
        get_FRQ();
        emit line_ready();
        return;
    }
    if (m_port.is_open()) {
        set_switch_colour(SwitchColour::NoCts);
        return;
    }
    // The device vanished and closed the port: shown closed, and waited for.
    m_senden->stop();
    if (m_wants_open)
        wait_for_line();
    else
        set_switch_colour(SwitchColour::PortClosed);
}

void ReceiverLink::senden_tick()
{
    auto& sende = m_state.sende;
    if (sende.isEmpty() || !m_port.is_open())
        return;
    const qsizetype index = m_state.send_pos - 1;
    if (index < 0 || index >= sende.size()) {
        // Nothing sensible left to send from a position outside the text.
        sende.clear();
        m_senden->stop();
        return;
    }
    if (sende[index] == u',')
        sende[index] = u'.';
    const bool last = m_state.send_pos >= sende.size();
    // Until the last character is out the receiver cannot have answered: what came
    // so far is noise, not the reply.
    if (last && m_port.threshold() > no_receive_events) {
        m_frame_quiet->stop();
        m_port.discard_input();
    }
    // A character the line cannot carry goes out as '?', never as a NUL.
    m_port.write(QStringView(&sende[index], 1).toLatin1());
    if (!last) {
        ++m_state.send_pos;
        return;
    }
    sende.clear();
    m_senden->stop();
    if (std::exchange(m_poll_when_sent, false))
        get_FST();
}

void ReceiverLink::totmann_tick()
{
    // Silence counts once the request is out: at slow pacing a command takes longer to
    // send than the watchdog waits, and firing would restart it for ever.
    if (text_under_way())
        return;
    ++m_state.totman;
    if (m_state.totman <= 1 || !m_port.cts())
        return;
    m_state.totman = 0;
    // A queued command goes out, and the one sent without an answer is repeated once
    // (the status request of a returned line repeats as itself, never as the command
    // before it); else the receiver is only asked for its status, so a step or store it
    // has already obeyed is never repeated. The status request leaves the operator's
    // command alone.
    const bool repeat = !m_command_answered && !m_watchdog_fired_in_silence;
    m_watchdog_fired_in_silence = true;
    if (m_state.command_pending)
        get_FRQ();
    else
        send_command(repeat ? m_last_sent : status_request);
}

} // namespace zorvan
