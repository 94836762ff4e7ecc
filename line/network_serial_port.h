// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "line_settings.h"
#include "rfc2217_client.h"
#include "serial_port.h"

#include <QHostInfo>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zorvan {

// Where a network line leads, written as serial tools write it: rfc2217://HOST:PORT for
// a port served by telnet COM-PORT-OPTION, socket://HOST:PORT for a raw TCP stream.
struct NetworkAddress {
    enum class Protocol { Rfc2217, Raw };

    Protocol protocol = Protocol::Raw;
    QString host;
    quint16 port = 0;

    // Whether `text` is written as a network line at all (SCHEME://…), good or not.
    static bool is_url(const QString& text);
    // Empty with the reason in `problem` when the text is no usable network line.
    static std::optional<NetworkAddress> parse(const QString& text, QString& problem);
};

// The serial line of a receiver behind a network serial server (ser2net): the same
// events, threshold, input limit and reconnect as a local line.
//
// Connecting never blocks. The operator's opening opens the line at once, without CTS,
// while the connection is made (is_open() true, cts() false, as a local line whose
// receiver is off); once the connection stands and the server shows a working port, CTS
// follows the server's modem state (RFC 2217) or counts as held (raw TCP), with a
// CTS-changed event. A refused, timed-out or dropped connection is a vanished device:
// the line closes, raises one CTS-changed event, and open_error() says why. Each later
// set_open(true), as the receiver link retries once a second, connects in the
// background and returns false until a connection stands ready; so a server that is
// gone never shows as open. set_open(false) ends that retrying.
//
// A server that cannot open its device (ser2net) says so as text and closes. What
// arrives before the line is ready is held back (a raw line waits a moment after
// connecting for it); text that begins as such a message keeps the line from becoming
// ready and becomes the reason, so it never reaches the link as a reply.
//
// Each address of the host gets its share of the connect limit, so a first address that
// swallows connection attempts never hides a second that answers. A connection that
// stands is watched by the kernel (keepalive, unacknowledged data): a server gone without
// a word (a pulled cable, a crashed host) is a device gone within seconds, as is a
// server that stops reading while it keeps sending. A server that sets the line otherwise
// than asked carries it, and open_error() names the difference while it stands.
class NetworkSerialPort : public SerialPort {
public:
    // Looks `host` up without blocking and calls `found` from the event loop with its
    // addresses, in the order they are to be tried; never once `context` is gone.
    using HostLookup =
        std::function<void(const QString& host, QObject& context, std::function<void(const QHostInfo&)> found)>;
    static void system_lookup(const QString& host, QObject& context, std::function<void(const QHostInfo&)> found);

    // `url` as the settings give it; a malformed one leaves a line that never opens and
    // names the fault as its opening error.
    explicit NetworkSerialPort(const QString& url, HostLookup lookup = system_lookup);
    ~NetworkSerialPort() override;
    NetworkSerialPort(const NetworkSerialPort&) = delete;
    NetworkSerialPort& operator=(const NetworkSerialPort&) = delete;

    void set_port_number(std::int16_t number) override { m_port_number = number; }
    std::int16_t port_number() const override { return m_port_number; }
    // Settings go to the server with each connection; a standing one keeps what it has.
    bool set_settings(const QString& settings) override;
    QString settings() const override { return m_settings.text(); }
    QString line_name() const override { return m_url; }

    bool set_open(bool open) override;
    QString open_error() const override { return m_open_error; }
    bool is_open() const override { return m_open; }
    bool cts() const override { return m_live && (m_line_cts || !cts_required()); }

    void set_threshold(int threshold) override { m_threshold = threshold; }
    int threshold() const override { return m_threshold; }
    // Held input is no line's input: nothing waits before the line is live.
    int waiting() const override { return m_live ? static_cast<int>(m_input.size()) : 0; }
    // Over RFC 2217 the server purges its buffer too, whenever it may hold input.
    void discard_input() override;

    void write(const QByteArray& data) override;
    QByteArray read_all() override;

private:
    // A socket may be mid-signal when the line closes (a handler closed it from a
    // receive event), so it is never deleted on the spot.
    struct DeleteLater {
        void operator()(QTcpSocket* socket) const { socket->deleteLater(); }
    };
    using SocketHandle = std::unique_ptr<QTcpSocket, DeleteLater>;

    static ComLine com_line(const LineSettings& settings);

    void connect_now();
    void on_found(const QHostInfo& host);
    // Connects to the next address of the host, or ends the connection with the last
    // attempt's failure once every address was tried.
    void try_next_address();
    void watch_for_dead_line();
    void go_live();
    // Makes an open line live once its connection is ready, with a CTS event if it holds.
    void check_live();
    // Returns false when the server took so little that the connection was ended.
    bool send(const QByteArray& bytes);
    // Holds a command until the loop turn ends, so that a poll written in the same turn
    // goes out with it in one segment.
    void send_with_next(const QByteArray& command);
    // Hands the kernel what it takes at once; returns how much that was.
    qint64 send_now(const QByteArray& bytes);
    bool ready() const;
    bool failure_text_pending() const;
    void on_connected();
    void on_ready_read();
    void receive(const QByteArray& bytes);
    void acknowledge_if_awaiting();
    void take_input(const QByteArray& data);
    void on_error(QAbstractSocket::SocketError error);
    QString failure(QAbstractSocket::SocketError error) const;
    void on_timeout();
    void end_connection(const QString& reason);
    void drop_socket();
    void close();
    bool receive_due() const;
    void raise_receive();
    void lose_line(std::uint64_t opening);

    // Receiver of every connection, so none outlives this object.
    QObject m_context;
    QString m_url;
    // Why the address is unusable; before m_address, which is parsed into it.
    QString m_problem;
    std::optional<NetworkAddress> m_address;
    HostLookup m_lookup;
    std::int16_t m_port_number = 1;
    LineSettings m_settings;
    SocketHandle m_socket;
    // The telnet side of an RFC 2217 connection; none on a raw one.
    std::unique_ptr<Rfc2217Client> m_telnet;
    QTimer m_connect_timer;
    // Counts connections, so a host lookup answering for one never starts the next.
    std::uint64_t m_connection = 0;
    QList<QHostAddress> m_host_addresses;
    qsizetype m_next_address = 0;
    // Bounds one address's attempt; restarted at zero to move on at once after a failure.
    QTimer m_attempt_timer;
    QString m_attempt_failure;
    bool m_connected = false;
    QTimer m_settle_timer;
    bool m_settled = false;
    bool m_open = false;
    // The connection carries the line: data and CTS reach the link.
    bool m_live = false;
    // A connection failed or was lost since the operator opened the line: openings
    // connect in the background until one stands ready.
    bool m_retrying = false;
    bool m_line_cts = false;
    // Counts openings, so a loss reported for one opening never closes the next.
    std::uint64_t m_opening = 0;
    int m_threshold = 0;
    QByteArray m_input;
    // Something came from the line since the last write: the request was answered.
    bool m_answered = false;
    QTimer m_receive_timer;
    QByteArray m_held_output;
    QTimer m_flush_timer;
    QString m_open_error;
};

} // namespace zorvan
