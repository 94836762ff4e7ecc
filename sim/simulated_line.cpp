#include "simulated_line.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace zorvan {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

namespace {

// The rates a PC serial port offers.
constexpr std::array<int, 16> baud_rates{110,   300,   600,   1200,  2400,  4800,   9600,   14400,
                                         19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};

struct StopBits {
    const char* text;
    int halves;
};
constexpr std::array<StopBits, 3> stop_bits{{{"1", 2}, {"1.5", 3}, {"2", 4}}};

constexpr std::array<char, 5> parity_letters{'n', 'e', 'o', 'm', 's'};

// toInt() would let blanks and signs through; a line setting is bare digits.
bool is_number(const QString& field)
{
    return !field.isEmpty()
           && std::all_of(field.begin(), field.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Bits of one character on the wire, in halves (one and a half stop bits exist).
std::optional<int> frame_halves(const QStringList& fields)
{
    if (fields.size() != 4 || fields[1].size() != 1)
        return std::nullopt;
    const char parity = fields[1][0].toLower().toLatin1();
    if (std::find(parity_letters.begin(), parity_letters.end(), parity) == parity_letters.end())
        return std::nullopt;
    const int data = fields[2].toInt();
    if (!is_number(fields[2]) || data < 5 || data > 8)
        return std::nullopt;
    const auto stop = std::find_if(stop_bits.begin(), stop_bits.end(),
                                   [&](const StopBits& s) { return fields[3] == QLatin1String(s.text); });
    if (stop == stop_bits.end())
        return std::nullopt;
    const int parity_bit = parity == 'n' ? 0 : 1;
    return 2 * (1 + data + parity_bit) + stop->halves;
}

std::optional<nanoseconds> parse_char_time(const QString& settings)
{
    const QStringList fields = settings.split(u',');
    if (fields.size() != 4)
        return std::nullopt;
    const int baud = fields[0].toInt();
    if (!is_number(fields[0]) || std::find(baud_rates.begin(), baud_rates.end(), baud) == baud_rates.end())
        return std::nullopt;
    const auto halves = frame_halves(fields);
    if (!halves)
        return std::nullopt;
    // Rounded up: a character never arrives before its bits have gone out.
    const std::int64_t numerator = std::int64_t{*halves} * 1'000'000'000;
    const std::int64_t denominator = std::int64_t{2} * baud;
    return nanoseconds((numerator + denominator - 1) / denominator);
}

} // namespace

SimulatedLine::SimulatedLine(EventLoop& loop)
    : m_loop(loop),
      m_char_time(*parse_char_time(m_settings)),
      m_outgoing_timer(loop.create_timer(milliseconds(1))),
      m_incoming_timer(loop.create_timer(milliseconds(1)))
{
    m_outgoing_timer->set_single_shot(true);
    m_incoming_timer->set_single_shot(true);
    m_outgoing_timer->on_tick([this] { deliver_outgoing(); });
    m_incoming_timer->on_tick([this] { deliver_incoming(); });
}

SimulatedLine::~SimulatedLine() = default;

void SimulatedLine::set_port_number(std::int16_t number) { m_port_number = number; }

bool SimulatedLine::set_settings(const QString& settings)
{
    const auto time = parse_char_time(settings);
    if (!time)
        return false;
    m_settings = settings;
    m_char_time = *time;
    return true;
}

QString SimulatedLine::line_name() const { return QStringLiteral("COM%1").arg(m_port_number); }

bool SimulatedLine::set_open(bool open)
{
    if (open == m_open)
        return true;
    if (open && m_vanished)
        return false;
    // What arrived while the port was closed is lost, and so is the input on closing.
    drop_arrived();
    m_input.clear();
    m_open = open;
    if (!open) {
        m_outgoing.clear();
        m_outgoing_free = std::min(m_outgoing_free, m_loop.now());
        m_outgoing_timer->stop();
    }
    return true;
}

int SimulatedLine::waiting() const
{
    if (!m_open)
        return 0;
    const nanoseconds now = m_loop.now();
    const auto arrived = std::count_if(m_incoming.begin(), m_incoming.end(),
                                       [&](const InFlight& f) { return f.due <= now; });
    return static_cast<int>(m_input.size() + arrived);
}

void SimulatedLine::discard_input()
{
    if (!m_open)
        return;
    drop_arrived();
    m_input.clear();
}

void SimulatedLine::write(const QByteArray& data)
{
    if (!m_open)
        return;
    const bool idle = m_outgoing.empty();
    for (const char c : data) {
        m_sent.push_back({m_loop.now(), c});
        m_outgoing.push_back({next_slot(m_outgoing_free), c});
    }
    if (idle)
        arm(*m_outgoing_timer, m_outgoing);
}

QByteArray SimulatedLine::read_all()
{
    if (!m_open)
        return {};
    while (take_next_arrived()) {
    }
    return std::exchange(m_input, {});
}

void SimulatedLine::on_transmit(std::function<void(char)> receiver) { m_transmit = std::move(receiver); }

void SimulatedLine::send(const QByteArray& data)
{
    const bool idle = m_incoming.empty();
    for (const char c : data)
        m_incoming.push_back({next_slot(m_incoming_free), c});
    if (idle)
        arm(*m_incoming_timer, m_incoming);
}

void SimulatedLine::set_cts(bool held)
{
    const bool before = cts();
    m_cts_held = held;
    if (m_open && before != cts())
        raise(SerialEvent::CtsChanged);
}

QByteArray SimulatedLine::sent_text() const
{
    QByteArray text;
    for (const Sent& s : m_sent)
        text.append(s.c);
    return text;
}

void SimulatedLine::vanish()
{
    const bool was_open = m_open;
    set_open(false);
    m_vanished = true;
    // A device that is gone delivers nothing more.
    m_incoming.clear();
    m_incoming_timer->stop();
    if (was_open)
        raise(SerialEvent::CtsChanged);
}

void SimulatedLine::arm(Timer& timer, const std::deque<InFlight>& queue)
{
    timer.stop();
    if (queue.empty())
        return;
    // Timers count whole milliseconds: wake at the first one after the line time.
    const nanoseconds left = queue.front().due - m_loop.now();
    const auto wait = std::chrono::ceil<milliseconds>(left);
    timer.set_interval(std::max(wait, milliseconds(1)));
    timer.start();
}

void SimulatedLine::deliver_outgoing()
{
    const nanoseconds now = m_loop.now();
    while (!m_outgoing.empty() && m_outgoing.front().due <= now) {
        const char c = m_outgoing.front().c;
        m_outgoing.pop_front();
        arm(*m_outgoing_timer, m_outgoing);
        if (m_transmit)
            m_transmit(c);
    }
    arm(*m_outgoing_timer, m_outgoing);
}

void SimulatedLine::deliver_incoming()
{
    // Re-armed before every event: the handler may wait inside it (the pause after a
    // status frame) while the rest of the reply keeps arriving.
    while (take_next_arrived()) {
        arm(*m_incoming_timer, m_incoming);
        if (m_open && m_threshold > 0 && m_input.size() >= m_threshold)
            raise(SerialEvent::Receive);
    }
    arm(*m_incoming_timer, m_incoming);
}

bool SimulatedLine::take_next_arrived()
{
    if (m_incoming.empty() || m_incoming.front().due > m_loop.now())
        return false;
    const InFlight arrived = m_incoming.front();
    m_incoming.pop_front();
    if (m_open) {
        m_input.append(arrived.c);
        m_received.push_back({arrived.due, arrived.c});
    }
    return true;
}

void SimulatedLine::drop_arrived()
{
    const nanoseconds now = m_loop.now();
    while (!m_incoming.empty() && m_incoming.front().due <= now)
        m_incoming.pop_front();
}

nanoseconds SimulatedLine::next_slot(nanoseconds& wire_free) const
{
    const nanoseconds due = std::max(m_loop.now(), wire_free) + m_char_time;
    wire_free = due;
    return due;
}

} // namespace zorvan
