// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zorvan {

// What may wait to be written to a network serial server: a few hundred of the console's
// commands. More means the server stopped reading while it kept sending, and the
// connection is dropped rather than the console's memory grown.
inline constexpr qsizetype max_pending_output = 4096;

// Parity and stop bits in the codes the com port option puts on the wire.
enum class ComParity : std::uint8_t { none = 1, odd = 2, even = 3, mark = 4, space = 5 };
enum class ComStopBits : std::uint8_t { one = 1, two = 2, one_and_a_half = 3 };

// The line the client asks the server to set up.
struct ComLine {
    std::uint32_t baud = 2400;
    std::uint8_t data_bits = 7;
    ComParity parity = ComParity::even;
    ComStopBits stop_bits = ComStopBits::two;
};

// The line as the server acknowledged it, field by field, in its own codes; a field
// stays empty until the server answers that setting.
struct ComLineAnswer {
    std::optional<std::uint32_t> baud;
    std::optional<std::uint8_t> data_bits;
    std::optional<std::uint8_t> parity;
    std::optional<std::uint8_t> stop_bits;
};

// The client side of a telnet connection carrying a serial line (the com port option):
// bytes in, bytes out, no socket and no timer, so any server can be scripted byte by
// byte. Options are negotiated by the Q method (RFC 1143): a request for the state an
// option is in already goes unanswered, so no server can draw the client into endless
// negotiation, and a refusal still waiting to go out is not repeated. Binary
// transmission is offered both ways, so line ends pass untranslated. The line is set
// up once, as soon as the server takes the com port option. What the client keeps
// between calls is bounded whatever arrives: a subnegotiation is held up to
// max_subnegotiation bytes, and data and replies wait only until the caller takes them;
// answers beyond max_pending_output are not kept, and output_overflowed() says so.
class Rfc2217Client {
public:
    // A longer subnegotiation is dropped whole.
    static constexpr qsizetype max_subnegotiation = 256;

    explicit Rfc2217Client(const ComLine& line);

    // The offers to send on connecting: the com port option, binary transmission and
    // suppressed go-ahead. Empty once they went out.
    QByteArray greeting();

    // Feeds what came from the server; a sequence may be cut anywhere between calls.
    void receive(QByteArrayView bytes);
    // The serial data received so far, 0xFF bytes restored, telnet commands removed.
    QByteArray take_data();
    // Answers and settings to send to the server.
    QByteArray take_output();

    // The serial data to send, 0xFF doubled as telnet needs.
    static QByteArray encode(QByteArrayView data);
    // Asks the server to discard its receive buffer; empty while the com port option is off.
    QByteArray purge_input() const;

    bool com_port_accepted() const;
    // The server declined the com port option: no line can be set up over this connection.
    bool com_port_refused() const { return m_com_port_refused; }
    // Answers were left out since the server drew more than max_pending_output of them
    // before the caller took them; the connection is of no further use.
    bool output_overflowed() const { return m_output_overflowed; }
    const ComLineAnswer& acknowledged() const { return m_answer; }
    // Empty until the server first reports the modem lines.
    std::optional<bool> cts() const { return m_cts; }
    // True once after each report that changed cts() (the first report included).
    bool take_cts_changed();
    // What the client keeps of a subnegotiation still open; never above max_subnegotiation.
    qsizetype held_bytes() const { return m_subnegotiation.size(); }

private:
    // Where one side of an option stands (RFC 1143). The client never withdraws an
    // option it offered, so it never waits for a refusal.
    enum class OptionState : std::uint8_t { no, yes, want_yes };
    enum class Parse : std::uint8_t { data, command, option, subnegotiation, subnegotiation_command };

    void parse(std::uint8_t byte);
    void on_command(std::uint8_t byte);
    void on_subnegotiation(std::uint8_t byte);
    void keep_subnegotiation(std::uint8_t byte);
    void on_subnegotiation_command(std::uint8_t byte);
    void on_request(std::uint8_t verb, std::uint8_t option);
    // One side of every option: the server's (he does it) or ours (we do it).
    struct Side {
        std::array<OptionState, 256>& states;
        std::span<const std::uint8_t> taken; // the options this side agrees to
        std::uint8_t consent;                 // DO for his side, WILL for ours
        std::uint8_t refusal;                 // DONT or WONT
        std::array<bool, 256>& refusal_waiting;
    };
    // Returns true when the option just came on.
    bool negotiate(const Side& side, std::uint8_t option, bool enable);
    void refuse(const Side& side, std::uint8_t option);
    void on_subnegotiation_end();
    void on_com_port_answer(std::uint8_t code, QByteArrayView value);
    void send(std::uint8_t verb, std::uint8_t option);
    void send_line_settings();
    // Keeps `bytes` for the caller unless that would pass max_pending_output; from the
    // first answer left out on, none is kept.
    void put(const QByteArray& bytes);

    ComLine m_line;
    ComLineAnswer m_answer;
    std::optional<bool> m_cts;
    bool m_cts_changed = false;
    bool m_line_sent = false;
    bool m_com_port_refused = false;
    bool m_output_overflowed = false;

    // Whether the server does an option (his side) and whether we do (ours).
    std::array<OptionState, 256> m_his{};
    std::array<OptionState, 256> m_ours{};
    // A refusal that waits in the output already needs no second copy.
    std::array<bool, 256> m_dont_waiting{};
    std::array<bool, 256> m_wont_waiting{};

    Parse m_parse = Parse::data;
    std::uint8_t m_verb = 0;
    QByteArray m_subnegotiation;
    bool m_subnegotiation_too_long = false;

    QByteArray m_data;
    QByteArray m_output;
};

} // namespace zorvan
