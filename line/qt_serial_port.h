// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "line_settings.h"
#include "serial_port.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

namespace zorvan {

// The serial line over QSerialPort, for a real receiver or a pseudo-terminal.
// CTS is polled while the port is open, so a closed port costs no CPU. A device that
// cannot report its modem lines (a pseudo-terminal) counts as holding CTS and is not
// polled. A device
// that vanishes while open (USB unplugged, the other end of a pseudo-terminal closed)
// closes the port and raises one CTS-changed event.
class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    // A device path ("/dev/ttyUSB0") opened instead of the numbered port; empty: the
    // port number counts. Takes effect at the next opening.
    void set_device_path(const QString& path);
    QString device_path() const { return m_device_path; }
    // The device an opening uses: the device path, or the numbered port's device
    // (port n is /dev/ttyS{n-1} on Linux, COMn on Windows). Empty for a port number
    // below 1.
    QString device() const;

    void set_port_number(std::int16_t number) override { m_port_number = number; }
    std::int16_t port_number() const override { return m_port_number; }
    bool set_settings(const QString& settings) override;
    QString settings() const override;
    QString line_name() const override;

    bool set_open(bool open) override;
    QString open_error() const override { return m_open_error; }
    bool is_open() const override { return m_port != nullptr; }
    bool cts() const override { return is_open() && (m_cts || !cts_required()); }

    void set_threshold(int threshold) override { m_threshold = threshold; }
    int threshold() const override { return m_threshold; }
    int waiting() const override { return static_cast<int>(m_input.size()); }
    void discard_input() override;

    void write(const QByteArray& data) override;
    QByteArray read_all() override;

private:
    // A QSerialPort may be mid-signal when the port closes (a handler closed it from a
    // receive event), so it is never deleted on the spot.
    struct DeleteLater {
        void operator()(QSerialPort* port) const { port->deleteLater(); }
    };
    using PortHandle = std::unique_ptr<QSerialPort, DeleteLater>;

    static std::optional<LineSettings> parse(const QString& text);
    static bool apply(QSerialPort& port, const LineSettings& settings);

    bool open();
    // Hands the driver what it takes at once; returns how much that was.
    qint64 write_now(const QByteArray& data);
    // Why `name` cannot be a serial line, before QSerialPort is asked; empty if it may be.
    static QString device_problem(const QString& name);
    // Why an opening failed, in the operator's words.
    static QString open_failure(const QSerialPort& port, const QString& name);
    // Holds the device against every other console; false when one holds it already.
    static bool claim(QSerialPort& port);
    void close();
    void on_ready_read();
    bool receive_due() const;
    void raise_receive();
    void on_error(QSerialPort::SerialPortError error);
    void poll_lines();
    void lose_device(std::uint64_t opening);
    // CTS as the modem lines report it; empty when the device cannot report them.
    std::optional<bool> modem_cts();

    // Receiver of every connection, so none outlives this object.
    QObject m_context;
    std::int16_t m_port_number = 1;
    QString m_device_path;
    LineSettings m_settings;
    PortHandle m_port;
    // Counts openings, so a loss reported for one opening never closes the next.
    std::uint64_t m_opening = 0;
    std::uint64_t m_lost_opening = 0;
    QTimer m_line_poll;
    bool m_cts = false;
    int m_threshold = 0;
    QByteArray m_input;
    QTimer m_receive_timer;
    QString m_open_error;
};

} // namespace zorvan
