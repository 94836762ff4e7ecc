#pragma once

#include <QString>
#include <QStringList>

namespace zorvan {

class SerialPort;
class Timer;

inline const QString setting_missing = QStringLiteral("oops...data not in file!");

// Where the settings file lies: beside the program, whatever the working directory.
QString ini_path(const QString& executable_dir);

// Reads one value of a profile file the way the desktop's profile reader does: section
// and key names match without regard to case, blanks around "=" are trimmed, lines
// starting with ";" are comments. A missing file, section or key gives `fallback`;
// values are cut to 2047 characters.
QString read_setting(const QString& section, const QString& key, const QString& fallback,
                     const QString& file);

struct PortSettings {
    QString caption;      // "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms"
    QStringList problems; // one line for each setting that could not be used
};

// Applies "Baudrate", "COMMPORT" and "Interval" of section "RS232" to the port and the
// transmit timer. A setting that is missing or unusable keeps the value in force and is
// named in `problems`; the caption is read back from what the port and timer hold.
PortSettings load_port_settings(SerialPort& port, Timer& senden, const QString& file);

} // namespace zorvan
