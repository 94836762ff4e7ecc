// SPDX-License-Identifier: GPL-3.0-or-later
#include "network_serial_port.h"

#include <QStringList>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace zorvan {

namespace {

// Longer than any answer from a server on the same network takes, short enough that a
// dead host shows as such within a few reconnect attempts. The host's addresses share it.
constexpr auto connect_limit = std::chrono::seconds(5);
// A connection is dead once the server left what it was sent unacknowledged this long,
// or, on a quiet connection, left the kernel's probes unanswered as long.
constexpr auto dead_line_limit = std::chrono::seconds(10);
constexpr auto keepalive_idle = std::chrono::seconds(4);
constexpr auto keepalive_interval = std::chrono::seconds(2);
constexpr int keepalive_probes = 3;
static_assert(keepalive_idle + keepalive_probes * keepalive_interval == dead_line_limit);
// The socket reads no more ahead than this, whatever a server sends.
constexpr qint64 socket_read_ahead = 16 * input_limit;
// ser2net's refusal follows the connection at once; a raw line is used after this.
constexpr auto raw_settle_time = std::chrono::milliseconds(200);
// A server's own message is one line; more is cut off.
constexpr qsizetype longest_server_message = 200;

struct Scheme {
    const char* name;
    NetworkAddress::Protocol protocol;
};

constexpr std::array<Scheme, 2> schemes{{
    {"rfc2217", NetworkAddress::Protocol::Rfc2217},
    {"socket", NetworkAddress::Protocol::Raw},
}};

struct SocketFailure {
    QAbstractSocket::SocketError error;
    const char* reason;
};

constexpr std::array<SocketFailure, 4> socket_failures{{
    {QAbstractSocket::ConnectionRefusedError, "Verbindung abgelehnt"},
    {QAbstractSocket::SocketTimeoutError, "Zeitüberschreitung"},
    {QAbstractSocket::RemoteHostClosedError, "Gegenstelle hat getrennt"},
    {QAbstractSocket::HostNotFoundError, "Name unbekannt"},
}};

// What ser2net sends instead of the line when it cannot give the connection its device.
constexpr std::array server_refusals{
    QByteArrayView("Device open failure"),
    QByteArrayView("Port's device already in use"),
    QByteArrayView("Port already in use"),
};

const QString connecting = QStringLiteral("Verbindung wird aufgebaut");
const QString timed_out = QStringLiteral("Zeitüberschreitung");
const QString dead_line = QStringLiteral("Gegenstelle antwortet nicht mehr");
const QString not_reading = QStringLiteral("Gegenstelle nimmt nichts mehr an");
const QString com_port_refused = QStringLiteral("Gegenstelle lehnt die COM-Port-Option ab");

struct ParityCode {
    char letter;
    ComParity code;
};

constexpr std::array<ParityCode, 5> parity_codes{{
    {'n', ComParity::none},
    {'e', ComParity::even},
    {'o', ComParity::odd},
    {'m', ComParity::mark},
    {'s', ComParity::space},
}};

QString baud_words(std::uint32_t baud) { return QStringLiteral("%1 Baud").arg(baud); }

QString data_bits_words(std::uint32_t bits) { return QStringLiteral("%1 Datenbits").arg(bits); }

QString parity_words(std::uint32_t code)
{
    const auto known = std::find_if(parity_codes.begin(), parity_codes.end(),
                                    [&](const ParityCode& p) { return std::uint32_t(p.code) == code; });
    return QStringLiteral("Parität %1").arg(known == parity_codes.end() ? QString::number(code) : QChar(known->letter));
}

QString stop_bits_words(std::uint32_t code)
{
    switch (ComStopBits(code)) {
    case ComStopBits::one:
        return QStringLiteral("1 Stoppbit");
    case ComStopBits::two:
        return QStringLiteral("2 Stoppbits");
    case ComStopBits::one_and_a_half:
        return QStringLiteral("1,5 Stoppbits");
    }
    return QStringLiteral("Stoppbits %1").arg(code);
}

// Each setting the server acknowledged with another value than asked, as "what it set
// instead of what was asked"; empty when the line is as asked.
QString line_difference(const ComLine& asked, const ComLineAnswer& set)
{
    struct Setting {
        std::uint32_t asked;
        std::optional<std::uint32_t> set;
        QString (*words)(std::uint32_t);
    };
    const std::array<Setting, 4> settings{{
        {asked.baud, set.baud, baud_words},
        {asked.data_bits, set.data_bits, data_bits_words},
        {std::uint32_t(asked.parity), set.parity, parity_words},
        {std::uint32_t(asked.stop_bits), set.stop_bits, stop_bits_words},
    }};
    QStringList differences;
    for (const Setting& setting : settings) {
        if (setting.set && *setting.set != setting.asked)
            differences << QStringLiteral("%1 statt %2").arg(setting.words(*setting.set), setting.words(setting.asked));
    }
    if (differences.isEmpty())
        return {};
    return QStringLiteral("Gegenstelle setzt %1").arg(differences.join(QStringLiteral(", ")));
}

ComStopBits com_stop_bits(StopBits bits)
{
    switch (bits) {
    case StopBits::One:
        return ComStopBits::one;
    case StopBits::OneAndHalf:
        return ComStopBits::one_and_a_half;
    case StopBits::Two:
        break;
    }
    return ComStopBits::two;
}

// Whether `held` is, or begins as, one of the server's refusals.
bool begins_refusal(const QByteArray& held)
{
    return std::any_of(server_refusals.begin(), server_refusals.end(), [&](QByteArrayView refusal) {
        const qsizetype common = std::min(held.size(), refusal.size());
        return common > 0 && QByteArrayView(held).first(common) == refusal.first(common);
    });
}

QString server_message(const QByteArray& held)
{
    const QByteArray line = held.left(held.indexOf('\n')).left(longest_server_message).trimmed();
    return QStringLiteral("Gegenstelle meldet: %1").arg(QString::fromLatin1(line));
}

} // namespace

bool NetworkAddress::is_url(const QString& text) { return text.contains(QStringLiteral("://")); }

std::optional<NetworkAddress> NetworkAddress::parse(const QString& text, QString& problem)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const auto scheme = std::find_if(schemes.begin(), schemes.end(), [&](const Scheme& s) {
        return url.scheme().compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0;
    });
    if (!url.isValid() || scheme == schemes.end()) {
        problem = QStringLiteral("erwartet rfc2217://HOST:PORT oder socket://HOST:PORT");
        return std::nullopt;
    }
    if (url.host().isEmpty() || url.port() < 1 || !url.userInfo().isEmpty()
        || !(url.path().isEmpty() || url.path() == u'/') || url.hasQuery() || url.hasFragment()) {
        problem = QStringLiteral("erwartet %1://HOST:PORT mit Port 1 bis 65535").arg(QLatin1String(scheme->name));
        return std::nullopt;
    }
    return NetworkAddress{scheme->protocol, url.host(), static_cast<quint16>(url.port())};
}

void NetworkSerialPort::system_lookup(const QString& host, QObject& context,
                                      std::function<void(const QHostInfo&)> found)
{
    QHostInfo::lookupHost(host, &context, std::move(found));
}

NetworkSerialPort::NetworkSerialPort(const QString& url, HostLookup lookup)
    : m_url(url.trimmed()), m_address(NetworkAddress::parse(m_url, m_problem)), m_lookup(std::move(lookup))
{
    m_settle_timer.setSingleShot(true);
    m_settle_timer.setInterval(raw_settle_time);
    QObject::connect(&m_settle_timer, &QTimer::timeout, &m_context, [this] {
        m_settled = true;
        check_live();
    });
    m_connect_timer.setSingleShot(true);
    m_connect_timer.setInterval(connect_limit);
    QObject::connect(&m_connect_timer, &QTimer::timeout, &m_context, [this] { on_timeout(); });
    m_attempt_timer.setSingleShot(true);
    QObject::connect(&m_attempt_timer, &QTimer::timeout, &m_context, [this] { try_next_address(); });
    // As on a local line: a zero timer raises the receive event from the loop, never
    // from inside the socket's own signal, where a handler that waits would go deaf.
    m_receive_timer.setSingleShot(true);
    m_receive_timer.setInterval(0);
    QObject::connect(&m_receive_timer, &QTimer::timeout, &m_context, [this] { raise_receive(); });
    m_flush_timer.setSingleShot(true);
    m_flush_timer.setInterval(0);
    QObject::connect(&m_flush_timer, &QTimer::timeout, &m_context, [this] { send({}); });
}

NetworkSerialPort::~NetworkSerialPort() { close(); }

ComLine NetworkSerialPort::com_line(const LineSettings& settings)
{
    const auto parity = std::find_if(parity_codes.begin(), parity_codes.end(),
                                     [&](const ParityCode& p) { return p.letter == settings.parity; });
    return {static_cast<std::uint32_t>(settings.baud), static_cast<std::uint8_t>(settings.data_bits), parity->code,
            com_stop_bits(settings.stop_bits)};
}

bool NetworkSerialPort::set_settings(const QString& settings)
{
    const auto parsed = LineSettings::parse(settings);
    if (!parsed)
        return false;
    m_settings = *parsed;
    return true;
}

bool NetworkSerialPort::set_open(bool open_it)
{
    if (!open_it) {
        close();
        m_retrying = false;
        return true;
    }
    if (m_open)
        return true;
    if (!m_address) {
        m_open_error = m_problem;
        return false;
    }
    if (!m_socket) {
        connect_now();
        if (m_retrying)
            return false;
        // Open while it connects: this opening did not fail, whatever an earlier one did.
        m_open_error.clear();
        m_open = true;
        ++m_opening;
        return true;
    }
    if (!ready())
        return false;
    m_open = true;
    ++m_opening;
    go_live();
    return true;
}

void NetworkSerialPort::go_live()
{
    m_connect_timer.stop();
    // What the server sent before is no reply to anything the link asked.
    m_input.clear();
    // Nothing is known of the server's buffer yet: the first discard purges it.
    m_answered = false;
    m_live = true;
    m_open_error = m_telnet ? line_difference(com_line(m_settings), m_telnet->acknowledged()) : QString();
    m_line_cts = !m_telnet || m_telnet->cts().value_or(false);
}

void NetworkSerialPort::check_live()
{
    if (!m_open || m_live || !ready())
        return;
    go_live();
    if (cts())
        QMetaObject::invokeMethod(&m_context, [this] { raise(SerialEvent::CtsChanged); }, Qt::QueuedConnection);
}

void NetworkSerialPort::connect_now()
{
    if (m_open_error.isEmpty())
        m_open_error = connecting;
    m_input.clear();
    m_settled = false;
    m_connected = false;
    m_telnet.reset();
    if (m_address->protocol == NetworkAddress::Protocol::Rfc2217)
        m_telnet = std::make_unique<Rfc2217Client>(com_line(m_settings));
    m_socket.reset(new QTcpSocket);
    m_socket->setReadBufferSize(socket_read_ahead);
    QObject::connect(m_socket.get(), &QTcpSocket::connected, &m_context, [this] { on_connected(); });
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, &m_context, [this] { on_ready_read(); });
    QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, &m_context,
                     [this](QAbstractSocket::SocketError error) { on_error(error); });
    m_connect_timer.start();
    m_lookup(m_address->host, m_context, [this, connection = ++m_connection](const QHostInfo& host) {
        if (connection == m_connection && m_socket)
            on_found(host);
    });
}

void NetworkSerialPort::on_found(const QHostInfo& host)
{
    m_host_addresses = host.addresses();
    m_next_address = 0;
    if (host.error() != QHostInfo::NoError || m_host_addresses.isEmpty()) {
        end_connection(failure(QAbstractSocket::HostNotFoundError));
        return;
    }
    try_next_address();
}

void NetworkSerialPort::try_next_address()
{
    if (m_next_address == m_host_addresses.size()) {
        end_connection(m_attempt_failure);
        return;
    }
    // Qt waits half a minute on an address that swallows the attempt; the limit is shared.
    m_attempt_timer.start(std::chrono::milliseconds(connect_limit) / m_host_addresses.size());
    m_attempt_failure = timed_out;
    m_socket->abort();
    m_socket->connectToHost(m_host_addresses[m_next_address++], m_address->port);
}

bool NetworkSerialPort::ready() const
{
    if (m_socket->state() != QAbstractSocket::ConnectedState || failure_text_pending())
        return false;
    if (!m_telnet)
        return m_settled;
    // The server acknowledged the whole line: it has a working port.
    const ComLineAnswer& answer = m_telnet->acknowledged();
    return answer.baud && answer.data_bits && answer.parity && answer.stop_bits;
}

bool NetworkSerialPort::failure_text_pending() const { return !m_live && begins_refusal(m_input); }

void NetworkSerialPort::on_connected()
{
    m_attempt_timer.stop();
    m_connected = true;
    watch_for_dead_line();
    // A poll request is a few characters: each goes out at once, not after an ACK.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_telnet)
        send(m_telnet->greeting());
    else
        m_settle_timer.start();
}

// Without these a server gone without a word shows as connected until the kernel gives
// up retransmitting, a quarter of an hour later, and on a quiet connection never.
void NetworkSerialPort::watch_for_dead_line()
{
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    struct Option {
        int name;
        int value;
    };
    using std::chrono::seconds;
    const std::array<Option, 4> options{{
        {TCP_KEEPIDLE, int(seconds(keepalive_idle).count())},
        {TCP_KEEPINTVL, int(seconds(keepalive_interval).count())},
        {TCP_KEEPCNT, keepalive_probes},
        {TCP_USER_TIMEOUT, int(std::chrono::milliseconds(dead_line_limit).count())},
    }};
    const int socket = static_cast<int>(m_socket->socketDescriptor());
    for (const Option& option : options)
        ::setsockopt(socket, IPPROTO_TCP, option.name, &option.value, sizeof option.value);
#endif
}

// A server that holds back a reply's later characters until the first are acknowledged
// (Nagle's rule, ser2net's default) would otherwise wait out the delayed acknowledgement,
// some 40 ms, in every poll cycle. So while a reply is still awaited, what came is
// acknowledged at once; the kernel clears the flag again by itself. Once the reply is in,
// the acknowledgement rides on the next request instead of costing a segment of its own.
void NetworkSerialPort::acknowledge_if_awaiting()
{
#ifdef Q_OS_LINUX
    const bool awaiting = !m_live || (m_threshold > 0 && m_input.size() < m_threshold);
    if (!awaiting)
        return;
    const int on = 1;
    ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

bool NetworkSerialPort::send(const QByteArray& bytes)
{
    m_flush_timer.stop();
    const QByteArray out = std::exchange(m_held_output, {}) + bytes;
    if (!out.isEmpty()) {
        const qint64 sent = send_now(out);
        if (sent < out.size())
            m_socket->write(out.mid(sent));
    }
    if (m_socket->bytesToWrite() <= max_pending_output && !(m_telnet && m_telnet->output_overflowed()))
        return true;
    end_connection(not_reading);
    return false;
}

// Every segment costs both ends a trip through the network stack, and the link discards
// input right before each poll.
void NetworkSerialPort::send_with_next(const QByteArray& command)
{
    m_held_output += command;
    if (!m_flush_timer.isActive())
        m_flush_timer.start();
}

// A poll request is a character at a time: each goes to the kernel at once, not through
// the socket's buffer and a later turn of the loop. What the kernel does not take (and
// any failure, which the socket then reports) goes the usual way.
qint64 NetworkSerialPort::send_now(const QByteArray& bytes)
{
#ifdef Q_OS_LINUX
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->bytesToWrite() > 0)
        return 0;
    const ssize_t sent = ::send(static_cast<int>(m_socket->socketDescriptor()), bytes.constData(),
                                static_cast<size_t>(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    return std::max<ssize_t>(sent, 0);
#else
    Q_UNUSED(bytes);
    return 0;
#endif
}

void NetworkSerialPort::on_ready_read()
{
    receive(m_socket->readAll());
    // The connection may have ended over what came.
    if (m_socket)
        acknowledge_if_awaiting();
}

void NetworkSerialPort::receive(const QByteArray& bytes)
{
    if (!m_telnet) {
        take_input(bytes);
        return;
    }
    m_telnet->receive(bytes);
    if (m_telnet->com_port_refused()) {
        end_connection(com_port_refused);
        return;
    }
    if (!send(m_telnet->take_output()))
        return;
    take_input(m_telnet->take_data());
    if (!m_live) {
        check_live();
        return;
    }
    if (!m_telnet->take_cts_changed())
        return;
    const bool was = cts();
    m_line_cts = m_telnet->cts().value_or(false);
    if (cts() != was)
        QMetaObject::invokeMethod(&m_context, [this] { raise(SerialEvent::CtsChanged); }, Qt::QueuedConnection);
}

void NetworkSerialPort::take_input(const QByteArray& data)
{
    if (!data.isEmpty())
        m_answered = true;
    m_input += data;
    if (m_input.size() > input_limit)
        m_input.remove(0, m_input.size() - input_limit);
    if (receive_due() && !m_receive_timer.isActive())
        m_receive_timer.start();
}

void NetworkSerialPort::on_error(QAbstractSocket::SocketError error)
{
    // A server's last words may still wait in the socket when it reports the close.
    if (m_socket->bytesAvailable() > 0)
        on_ready_read();
    if (!m_socket)
        return;
    if (!m_live && begins_refusal(m_input)) {
        end_connection(server_message(m_input));
        return;
    }
    if (m_connected) {
        end_connection(failure(error));
        return;
    }
    // This address failed: the next one is tried from the loop, where the socket may
    // connect again.
    m_attempt_failure = failure(error);
    m_attempt_timer.start(0);
}

QString NetworkSerialPort::failure(QAbstractSocket::SocketError error) const
{
    // The kernel gave up on a connection that stood: the server left it unanswered.
    if (m_connected && error == QAbstractSocket::SocketTimeoutError)
        return dead_line;
    const auto known = std::find_if(socket_failures.begin(), socket_failures.end(),
                                    [&](const SocketFailure& f) { return f.error == error; });
    return known == socket_failures.end() ? m_socket->errorString() : QString::fromUtf8(known->reason);
}

void NetworkSerialPort::on_timeout() { end_connection(timed_out); }

void NetworkSerialPort::end_connection(const QString& reason)
{
    m_open_error = reason;
    m_retrying = true;
    if (!m_open) {
        drop_socket();
        m_input.clear();
        return;
    }
    // Closed from the loop, outside the socket's signal, where a handler may close or
    // reopen freely.
    QMetaObject::invokeMethod(
        &m_context, [this, opening = m_opening] { lose_line(opening); }, Qt::QueuedConnection);
}

void NetworkSerialPort::drop_socket()
{
    m_connect_timer.stop();
    m_attempt_timer.stop();
    m_settle_timer.stop();
    m_flush_timer.stop();
    m_held_output.clear();
    if (!m_socket)
        return;
    QObject::disconnect(m_socket.get(), nullptr, &m_context, nullptr);
    m_socket->abort();
    m_socket.reset();
    m_telnet.reset();
}

void NetworkSerialPort::close()
{
    drop_socket();
    m_open = false;
    m_live = false;
    m_line_cts = false;
    m_input.clear();
}

void NetworkSerialPort::lose_line(std::uint64_t opening)
{
    if (!m_open || opening != m_opening)
        return;
    close();
    raise(SerialEvent::CtsChanged);
}

// The server holds input only while the receiver is still sending: a reply not yet
// here, or more after what waits here. Once the last request was answered and nothing
// further came, its buffer is as empty as ours, and a purge would only add a round trip
// to every poll.
void NetworkSerialPort::discard_input()
{
    if (!m_open)
        return;
    const bool server_may_hold = !m_input.isEmpty() || !m_answered;
    m_input.clear();
    if (m_live && m_telnet && server_may_hold)
        send_with_next(m_telnet->purge_input());
}

void NetworkSerialPort::write(const QByteArray& data)
{
    if (!m_live)
        return;
    m_answered = false;
    send(m_telnet ? Rfc2217Client::encode(data) : data);
}

QByteArray NetworkSerialPort::read_all() { return m_live ? std::exchange(m_input, {}) : QByteArray(); }

bool NetworkSerialPort::receive_due() const { return m_live && m_threshold > 0 && m_input.size() >= m_threshold; }

void NetworkSerialPort::raise_receive()
{
    if (receive_due())
        raise(SerialEvent::Receive);
}

} // namespace zorvan
