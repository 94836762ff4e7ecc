// SPDX-License-Identifier: GPL-3.0-or-later
#include "rfc2217_client.h"

#include <algorithm>
#include <utility>

namespace zorvan {

namespace {

namespace telnet {
// Telnet command bytes: each command follows iac, and a subnegotiation runs from iac sb to iac se.
constexpr std::uint8_t se = 240;
constexpr std::uint8_t sb = 250;
constexpr std::uint8_t will = 251;
constexpr std::uint8_t wont = 252;
constexpr std::uint8_t do_ = 253;
constexpr std::uint8_t dont = 254;
constexpr std::uint8_t iac = 255;

// Option numbers that greeting() and the negotiation handle by name; any other option is refused.
constexpr std::uint8_t binary = 0;
constexpr std::uint8_t suppress_go_ahead = 3;
constexpr std::uint8_t com_port = 44;
} // namespace telnet

// What the client sends inside the com port option; the server answers with code + 100.
namespace com {
constexpr std::uint8_t set_baudrate = 1;
constexpr std::uint8_t set_datasize = 2;
constexpr std::uint8_t set_parity = 3;
constexpr std::uint8_t set_stopsize = 4;
constexpr std::uint8_t set_control = 5;
constexpr std::uint8_t set_modemstate_mask = 11;
constexpr std::uint8_t purge_data = 12;
// A server answer carries the client's code plus this offset, so set_baudrate (1) is answered as
// 101 and set_parity (3) as 103.
constexpr std::uint8_t server_offset = 100;
// The server's modem-state notice; on_com_port_answer reads only cts_bit from its one value byte.
constexpr std::uint8_t notify_modemstate = 107;

constexpr std::uint8_t no_flow_control = 1;
constexpr std::uint8_t purge_receive_buffer = 1;
// Serves both to read CTS from a modem-state notice and, sent as the modem-state mask, to ask the
// server to report only that line.
constexpr std::uint8_t cts_bit = 0x10;
} // namespace com

// The options the client takes up on each side; everything else it refuses. It has no
// use for the server's echo, and only it gives com port commands.
constexpr std::array<std::uint8_t, 3> our_options{telnet::com_port, telnet::binary, telnet::suppress_go_ahead};
// Echo is absent here, so a server's WILL ECHO gets DONT.
constexpr std::array<std::uint8_t, 2> his_options{telnet::binary, telnet::suppress_go_ahead};

// The one-byte settings the server echoes, and where their answer is kept.
struct ByteAnswer {
    std::uint8_t code;
    // Member pointer into ComLineAnswer, so one loop in on_com_port_answer stores each one-byte
    // answer in its field.
    std::optional<std::uint8_t> ComLineAnswer::*field;
};
constexpr std::array byte_answers{
    ByteAnswer{com::set_datasize + com::server_offset, &ComLineAnswer::data_bits},
    ByteAnswer{com::set_parity + com::server_offset, &ComLineAnswer::parity},
    ByteAnswer{com::set_stopsize + com::server_offset, &ComLineAnswer::stop_bits},
};

// Builds iac sb com_port code VALUE iac se; the value is escaped so that a 255 byte inside it (a
// baud byte, say) cannot end the subnegotiation early.
QByteArray com_port_command(std::uint8_t code, QByteArrayView value)
{
    QByteArray bytes;
    bytes.append(char(telnet::iac)).append(char(telnet::sb)).append(char(telnet::com_port)).append(char(code));
    bytes.append(Rfc2217Client::encode(value));
    bytes.append(char(telnet::iac)).append(char(telnet::se));
    return bytes;
}

QByteArray one_byte(std::uint8_t value) { return QByteArray(1, char(value)); }

} // namespace

Rfc2217Client::Rfc2217Client(const ComLine& line)
    : m_line(line)
{
}

// Asks only for options still off and marks them want_yes, so the server's consent moves them to
// yes without a reply; a second call adds nothing.
QByteArray Rfc2217Client::greeting()
{
    for (const std::uint8_t option : our_options) {
        if (m_ours[option] != OptionState::no)
            continue;
        m_ours[option] = OptionState::want_yes;
        send(telnet::will, option);
    }
    for (const std::uint8_t option : his_options) {
        if (m_his[option] != OptionState::no)
            continue;
        m_his[option] = OptionState::want_yes;
        send(telnet::do_, option);
    }
    return take_output();
}

void Rfc2217Client::receive(QByteArrayView bytes)
{
    // The parse state lives in the object, so a command split across two TCP segments is still
    // read whole.
    for (const char byte : bytes)
        parse(std::uint8_t(byte));
}

QByteArray Rfc2217Client::take_data() { return std::exchange(m_data, {}); }

// Once output is handed over, a refusal already on its way no longer stands for the next one: a
// repeated request is refused again.
QByteArray Rfc2217Client::take_output()
{
    m_dont_waiting.fill(false);
    m_wont_waiting.fill(false);
    return std::exchange(m_output, {});
}

// Doubles every 255 byte, e.g. 12 FF becomes 12 FF FF; reserve covers only the common case without
// 255 bytes.
QByteArray Rfc2217Client::encode(QByteArrayView data)
{
    QByteArray bytes;
    bytes.reserve(data.size());
    for (const char byte : data) {
        bytes.append(byte);
        if (std::uint8_t(byte) == telnet::iac)
            bytes.append(byte);
    }
    return bytes;
}

QByteArray Rfc2217Client::purge_input() const
{
    // Empty while the server has not accepted the com port option, so the caller sends nothing.
    if (!com_port_accepted())
        return {};
    return com_port_command(com::purge_data, one_byte(com::purge_receive_buffer));
}

bool Rfc2217Client::com_port_accepted() const { return m_ours[telnet::com_port] == OptionState::yes; }

bool Rfc2217Client::take_cts_changed() { return std::exchange(m_cts_changed, false); }

void Rfc2217Client::parse(std::uint8_t byte)
{
    switch (m_parse) {
    case Parse::data:
        if (byte == telnet::iac)
            m_parse = Parse::command;
        else
            m_data.append(char(byte));
        return;
    case Parse::command:
        on_command(byte);
        return;
    // The option byte completes a three-byte will/wont/do/dont request.
    case Parse::option:
        m_parse = Parse::data;
        on_request(m_verb, byte);
        return;
    case Parse::subnegotiation:
        on_subnegotiation(byte);
        return;
    case Parse::subnegotiation_command:
        on_subnegotiation_command(byte);
        return;
    }
}

void Rfc2217Client::on_command(std::uint8_t byte)
{
    m_parse = Parse::data;
    // A doubled iac is one literal 255 data byte.
    if (byte == telnet::iac) {
        m_data.append(char(byte));
        return;
    }
    if (byte == telnet::sb) {
        m_parse = Parse::subnegotiation;
        m_subnegotiation.clear();
        m_subnegotiation_too_long = false;
        return;
    }
    // will, wont, do and dont are 251 to 254, the only commands that take an option byte.
    if (byte >= telnet::will) {
        m_verb = byte;
        m_parse = Parse::option;
    }
    // Go-ahead, no-operation, the editing commands and any byte that is no command at
    // all mean nothing on a serial line: dropped.
}

void Rfc2217Client::on_subnegotiation(std::uint8_t byte)
{
    if (byte == telnet::iac) {
        m_parse = Parse::subnegotiation_command;
        return;
    }
    keep_subnegotiation(byte);
}

void Rfc2217Client::keep_subnegotiation(std::uint8_t byte)
{
    if (m_subnegotiation_too_long)
        return;
    // An oversized subnegotiation is emptied and flagged, so its remaining bytes are dropped and
    // its end is ignored; the next iac sb clears the flag.
    if (m_subnegotiation.size() == max_subnegotiation) {
        m_subnegotiation_too_long = true;
        m_subnegotiation.clear();
        return;
    }
    m_subnegotiation.append(char(byte));
}

void Rfc2217Client::on_subnegotiation_command(std::uint8_t byte)
{
    // Inside a subnegotiation, iac iac is one literal 255 byte of its content.
    if (byte == telnet::iac) {
        m_parse = Parse::subnegotiation;
        keep_subnegotiation(byte);
        return;
    }
    if (byte == telnet::se) {
        m_parse = Parse::data;
        on_subnegotiation_end();
        return;
    }
    // A command inside a subnegotiation means its end was lost: drop it and take the
    // command, so one missing end cannot swallow the rest of the connection.
    m_subnegotiation.clear();
    on_command(byte);
}

void Rfc2217Client::on_request(std::uint8_t verb, std::uint8_t option)
{
    // will and wont speak of the server's side, do and dont of ours.
    if (verb == telnet::will || verb == telnet::wont) {
        negotiate({m_his, his_options, telnet::do_, telnet::dont, m_dont_waiting}, option, verb == telnet::will);
        return;
    }
    const bool enabled =
        negotiate({m_ours, our_options, telnet::will, telnet::wont, m_wont_waiting}, option, verb == telnet::do_);
    if (option != telnet::com_port)
        return;
    // Follows the latest do or dont for the com port, so a later do clears the refusal.
    m_com_port_refused = verb == telnet::dont;
    // Line settings go out only when the com port becomes enabled; send_line_settings itself sends
    // them at most once per client.
    if (enabled)
        send_line_settings();
}

bool Rfc2217Client::negotiate(const Side& side, std::uint8_t option, bool enable)
{
    // Returns true only when the option turns on with this request; a request for a state already
    // held gets no reply, so the two sides never answer each other in a loop.
    OptionState& state = side.states[option];
    if (!enable) {
        // An option that was on is acknowledged off; a refused want_yes goes to no without a
        // reply.
        if (state == OptionState::yes)
            send(side.refusal, option);
        state = OptionState::no;
        return false;
    }
    if (state == OptionState::yes)
        return false;
    // A fresh request is granted only for an option in the side's list; a want_yes one is the
    // answer to our own request and needs none.
    if (state == OptionState::no) {
        if (std::find(side.taken.begin(), side.taken.end(), option) == side.taken.end()) {
            refuse(side, option);
            return false;
        }
        send(side.consent, option);
    }
    state = OptionState::yes;
    return true;
}

// Refusing leaves the option off, so a refusal still waiting in the output answers a
// repeated request as well.
void Rfc2217Client::refuse(const Side& side, std::uint8_t option)
{
    // Sends the refusal only if none for this option is already waiting in the output.
    if (std::exchange(side.refusal_waiting[option], true))
        return;
    send(side.refusal, option);
}

void Rfc2217Client::on_subnegotiation_end()
{
    const QByteArray subnegotiation = std::exchange(m_subnegotiation, {});
    // A com port answer needs at least the option byte and a code.
    if (m_subnegotiation_too_long || subnegotiation.size() < 2)
        return;
    // Answers arriving before the com port option is accepted are ignored.
    if (std::uint8_t(subnegotiation[0]) != telnet::com_port || !com_port_accepted())
        return;
    on_com_port_answer(std::uint8_t(subnegotiation[1]), QByteArrayView(subnegotiation).sliced(2));
}

void Rfc2217Client::on_com_port_answer(std::uint8_t code, QByteArrayView value)
{
    // Baud comes in four bytes, most significant first: 00 00 25 80 gives 9600.
    if (code == com::set_baudrate + com::server_offset && value.size() == 4) {
        std::uint32_t baud = 0;
        for (const char byte : value)
            baud = baud << 8 | std::uint8_t(byte);
        m_answer.baud = baud;
        return;
    }
    if (value.size() != 1)
        return;
    const auto byte = std::uint8_t(value[0]);
    if (code == com::notify_modemstate) {
        const bool cts = byte & com::cts_bit;
        // The change flag accumulates until take_cts_changed reads and clears it, so a change and
        // its reversal in one read still count as a change.
        m_cts_changed = m_cts_changed || m_cts != cts;
        m_cts = cts;
        return;
    }
    for (const ByteAnswer& answer : byte_answers) {
        // Matches the answer codes 102, 103 and 104; any other code with one byte is dropped.
        if (answer.code == code)
            m_answer.*answer.field = byte;
    }
}

void Rfc2217Client::send(std::uint8_t verb, std::uint8_t option)
{
    const char command[] = {char(telnet::iac), char(verb), char(option)};
    put(QByteArray(command, sizeof command));
}

void Rfc2217Client::put(const QByteArray& bytes)
{
    // Once a put would pass max_pending_output, it and every later put are dropped, as take_output
    // does not clear the flag.
    if (m_output_overflowed || m_output.size() + bytes.size() > max_pending_output) {
        m_output_overflowed = true;
        return;
    }
    m_output.append(bytes);
}

void Rfc2217Client::send_line_settings()
{
    // Only the first call sends; later acceptances of the com port keep what the server already
    // has.
    if (std::exchange(m_line_sent, true))
        return;
    const std::uint32_t baud = m_line.baud;
    // Network byte order: 115200 goes out as 00 01 C2 00.
    const char network_order[] = {char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
    put(com_port_command(com::set_baudrate, QByteArrayView(network_order, 4)));
    put(com_port_command(com::set_datasize, one_byte(m_line.data_bits)));
    put(com_port_command(com::set_parity, one_byte(std::uint8_t(m_line.parity))));
    put(com_port_command(com::set_stopsize, one_byte(std::uint8_t(m_line.stop_bits))));
    // Sent as a fixed value, so the server does no flow control whatever m_line holds.
    put(com_port_command(com::set_control, one_byte(com::no_flow_control)));
    put(com_port_command(com::set_modemstate_mask, one_byte(com::cts_bit)));
}

} // namespace zorvan
