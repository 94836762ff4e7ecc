// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_serial_port.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zorvan {

namespace {

// A change of CTS shows within this time; the receiver holds it for far longer.
constexpr auto line_poll_interval = std::chrono::milliseconds(10);

struct ParityLetter {
    char letter;
    QSerialPort::Parity parity;
};

constexpr std::array<ParityLetter, 5> parity_letters{{
    {'n', QSerialPort::NoParity},
    {'e', QSerialPort::EvenParity},
    {'o', QSerialPort::OddParity},
    {'m', QSerialPort::MarkParity},
    {'s', QSerialPort::SpaceParity},
}};

QSerialPort::Parity qt_parity(char letter)
{
    return std::find_if(parity_letters.begin(), parity_letters.end(),
                        [&](const ParityLetter& p) { return p.letter == letter; })
        ->parity;
}

QSerialPort::StopBits qt_stop_bits(StopBits bits)
{
    switch (bits) {
    case StopBits::One:
        return QSerialPort::OneStop;
    case StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case StopBits::Two:
        break;
    }
    return QSerialPort::TwoStop;
}

// termios has no 1.5 stop bits: QSerialPort would quietly send one stop bit instead.
#ifdef Q_OS_WIN
constexpr bool line_takes_one_and_half_stop_bits = true;
#else
constexpr bool line_takes_one_and_half_stop_bits = false;
#endif

// A device that is gone fails its modem-line query (ResourceError), reads end of file
// over and over (ReadError) or fails its writes (WriteError); each way the line is lost,
// and a port still shown open would fail every write.
constexpr std::array line_lost_errors{
    QSerialPort::ResourceError,
    QSerialPort::ReadError,
    QSerialPort::WriteError,
};

const QString in_use = QStringLiteral("belegt von einem anderen Programm");

QString numbered_device(std::int16_t number)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

} // namespace

QtSerialPort::QtSerialPort()
{
    m_line_poll.setTimerType(Qt::PreciseTimer);
    m_line_poll.setInterval(line_poll_interval);
    QObject::connect(&m_line_poll, &QTimer::timeout, &m_context, [this] { poll_lines(); });
    // A zero timer, not a posted call: the loop runs it on its next turn without being
    // woken, and what the handler posts in turn (the display's paint) wakes it once, not
    // twice, as it does when posted from inside the delivery of posted events.
    m_receive_timer.setSingleShot(true);
    m_receive_timer.setInterval(0);
    QObject::connect(&m_receive_timer, &QTimer::timeout, &m_context, [this] { raise_receive(); });
}

QtSerialPort::~QtSerialPort()
{
    if (m_port)
        close();
}

void QtSerialPort::set_device_path(const QString& path)
{
    m_device_path = path.trimmed();
}

QString QtSerialPort::device() const
{
    if (!m_device_path.isEmpty())
        return m_device_path;
    if (m_port_number < 1)
        return {};
    return numbered_device(m_port_number);
}

QString QtSerialPort::line_name() const
{
    if (!m_device_path.isEmpty())
        return m_device_path;
    return QStringLiteral("COM%1").arg(m_port_number);
}

std::optional<LineSettings> QtSerialPort::parse(const QString& text)
{
    const auto settings = LineSettings::parse(text);
    if (settings && settings->stop_bits == StopBits::OneAndHalf && !line_takes_one_and_half_stop_bits)
        return std::nullopt;
    return settings;
}

bool QtSerialPort::apply(QSerialPort& port, const LineSettings& settings)
{
    return port.setBaudRate(settings.baud) && port.setParity(qt_parity(settings.parity))
        && port.setDataBits(static_cast<QSerialPort::DataBits>(settings.data_bits))
        && port.setStopBits(qt_stop_bits(settings.stop_bits))
        && port.setFlowControl(QSerialPort::NoFlowControl);
}

bool QtSerialPort::set_settings(const QString& settings)
{
    const auto parsed = parse(settings);
    if (!parsed)
        return false;
    if (m_port && !apply(*m_port, *parsed)) {
        apply(*m_port, m_settings);
        return false;
    }
    m_settings = *parsed;
    return true;
}

QString QtSerialPort::settings() const { return m_settings.text(); }

bool QtSerialPort::set_open(bool open_it)
{
    if (open_it == is_open())
        return true;
    if (!open_it) {
        close();
        return true;
    }
    return open();
}

bool QtSerialPort::open()
{
    const QString name = device();
    m_open_error = device_problem(name);
    if (!m_open_error.isEmpty())
        return false;
    // Opened by the device's own name: the lock that keeps other programs off the line
    // is named after it, whichever link (/dev/serial/by-id/…) the settings give.
    PortHandle port(new QSerialPort(QFileInfo(name).canonicalFilePath()));
    if (!apply(*port, m_settings) || !port->open(QIODevice::ReadWrite)) {
        m_open_error = open_failure(*port, name);
        return false;
    }
    if (!claim(*port)) {
        m_open_error = in_use;
        return false;
    }

    ++m_opening;
    QObject::connect(port.get(), &QSerialPort::readyRead, &m_context, [this] { on_ready_read(); });
    QObject::connect(port.get(), &QSerialPort::errorOccurred, &m_context,
                     [this](QSerialPort::SerialPortError error) { on_error(error); });
    m_port = std::move(port);
    m_input.clear();
    // A line without modem lines (a pseudo-terminal) has nothing to poll; its loss
    // still shows as a read error.
    const std::optional<bool> cts = modem_cts();
    m_cts = cts.value_or(true);
    if (cts)
        m_line_poll.start();
    return true;
}

QString QtSerialPort::device_problem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("kein Gerät eingestellt");
#ifdef Q_OS_UNIX
    // A path that names something other than a device (a plain file, a folder) never
    // becomes a serial line, however often it is opened.
    struct stat status {};
    if (::stat(QFile::encodeName(name).constData(), &status) != 0)
        return QStringLiteral("nicht vorhanden");
    if (!S_ISCHR(status.st_mode))
        return QStringLiteral("keine serielle Schnittstelle");
#endif
    return {};
}

QString QtSerialPort::open_failure(const QSerialPort& port, const QString& name)
{
    if (port.error() != QSerialPort::PermissionError)
        return port.errorString();
#ifdef Q_OS_UNIX
    // Qt says the same for a device another program has locked and for one the user
    // may not open; only the second fails the access check.
    if (::access(QFile::encodeName(name).constData(), R_OK | W_OK) == 0)
        return in_use;
#endif
    return QStringLiteral("kein Zugriff: nicht in der Gruppe dialout");
}

bool QtSerialPort::claim(QSerialPort& port)
{
#ifdef Q_OS_UNIX
    // Qt's lock file and TIOCEXCL do not stop root, nor a program that reaches the device
    // by another name; an advisory lock on the device itself stops every other console.
    return ::flock(port.handle(), LOCK_EX | LOCK_NB) == 0;
#else
    Q_UNUSED(port);
    return true;
#endif
}

void QtSerialPort::close()
{
    m_line_poll.stop();
    QObject::disconnect(m_port.get(), nullptr, &m_context, nullptr);
    m_port->close();
    m_port.reset();
    m_cts = false;
    m_input.clear();
}

void QtSerialPort::discard_input()
{
    if (!m_port)
        return;
    m_input.clear();
    m_port->clear(QSerialPort::Input);
}

void QtSerialPort::write(const QByteArray& data)
{
    if (!m_port)
        return;
    const qint64 written = write_now(data);
    if (written < data.size())
        m_port->write(data.mid(written));
}

// QSerialPort writes only from a later turn of the loop, after waking it and polling for
// room: three turns for every request character. A command is a few characters and the
// driver has room for them, so they go to it at once; whatever it does not take (and any
// failure, which QSerialPort then reports as the line's loss) goes the usual way.
qint64 QtSerialPort::write_now(const QByteArray& data)
{
#ifdef Q_OS_UNIX
    if (m_port->bytesToWrite() > 0)
        return 0;
    for (;;) {
        const ssize_t written = ::write(m_port->handle(), data.constData(), static_cast<size_t>(data.size()));
        if (written >= 0)
            return written;
        if (errno != EINTR)
            return 0;
    }
#else
    Q_UNUSED(data);
    return 0;
#endif
}

QByteArray QtSerialPort::read_all()
{
    return std::exchange(m_input, {});
}

void QtSerialPort::on_ready_read()
{
    m_input += m_port->readAll();
    if (m_input.size() > input_limit)
        m_input.remove(0, m_input.size() - input_limit);
    if (!receive_due() || m_receive_timer.isActive())
        return;
    // QSerialPort holds back readyRead while its own handler runs: an event raised from
    // here would leave a handler that waits (the pause after a status frame) deaf to
    // the rest of the input. Raised from the loop instead, it can nest.
    m_receive_timer.start();
}

bool QtSerialPort::receive_due() const { return m_port && m_threshold > 0 && m_input.size() >= m_threshold; }

void QtSerialPort::raise_receive()
{
    if (receive_due())
        raise(SerialEvent::Receive);
}

void QtSerialPort::on_error(QSerialPort::SerialPortError error)
{
    if (std::find(line_lost_errors.begin(), line_lost_errors.end(), error) == line_lost_errors.end())
        return;
    if (m_lost_opening == m_opening)
        return;
    m_lost_opening = m_opening;
    // Closing is left until QSerialPort has finished reporting the error, and the event
    // is raised outside its call, where a handler may close or reopen freely.
    QMetaObject::invokeMethod(
        &m_context, [this, opening = m_opening] { lose_device(opening); }, Qt::QueuedConnection);
}

void QtSerialPort::lose_device(std::uint64_t opening)
{
    if (!m_port || opening != m_opening)
        return;
    close();
    raise(SerialEvent::CtsChanged);
}

std::optional<bool> QtSerialPort::modem_cts()
{
    m_port->clearError();
    const QSerialPort::PinoutSignals lines = m_port->pinoutSignals();
    if (m_port->error() != QSerialPort::NoError)
        return std::nullopt;
    return lines.testFlag(QSerialPort::ClearToSendSignal);
}

void QtSerialPort::poll_lines()
{
    const std::optional<bool> cts = modem_cts();
    if (!cts || *cts == m_cts)
        return;
    m_cts = *cts;
    if (cts_required())
        raise(SerialEvent::CtsChanged);
}

} // namespace zorvan
