// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zorvan {

class SerialPort;

// Where the settings file lies: beside the program, whatever the working directory.
QString ini_path(const QString& executable_dir);

// The installed program's shared files (the default Zorvan.ini, the example stations):
// share/zorvan-console beside the folder that holds the program.
QString shared_data_dir(const QString& executable_dir);

struct SettingsChoice {
    QString path;    // the file the console reads
    QString message; // the first-start file that was made, or why it could not be
};

// Which settings file the console reads: the one given with --ini; else Zorvan.ini beside
// the program (a build tree, a portable copy); else `config_home`/zorvan/Zorvan.ini, which
// is made from the installed default the first time. Without a default to copy (a program
// copied on its own) it stays the file beside the program, as before.
SettingsChoice choose_settings_file(const QString& ini_option, const QString& executable_dir,
                                    const QString& config_home);
// The same with the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
SettingsChoice find_settings_file(const QString& ini_option, const QString& executable_dir);

// A profile file of [sections] and key=value lines, read once when it is made. Only a
// regular file of at most 1 MiB is read: a directory, a pipe, a device or a larger file
// would hang the start or fill the memory, so it reads as empty and error() says why.
class SettingsFile {
public:
    static constexpr qint64 max_bytes = 1024 * 1024;

    explicit SettingsFile(QString path);

    const QString& path() const { return m_path; }
    // Why the file could not be used; empty when it was read or does not exist.
    const QString& error() const { return m_error; }

    // Looks one value up the way the desktop's profile reader does: section and key
    // names match without regard to case, blanks around "=" are trimmed, lines starting
    // with ";" are comments, one pair of quotes around a value is dropped. A missing
    // section or key gives nothing; values are cut to 2047 characters.
    std::optional<QString> read_setting(const QString& section, const QString& key) const;
    // The value, or an empty text where the key is missing: for the settings in which an
    // empty value means "none" as well.
    QString read_or_empty(const QString& section, const QString& key) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    void load();
    void parse(const QString& text);

    QString m_path;
    QString m_error;
    std::vector<Entry> m_entries;
};

struct PortSettings {
    QString caption;      // "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms"
    QStringList problems; // one line for each setting that could not be used
    std::chrono::milliseconds send_interval{}; // the transmitter's pacing, for the caller to apply
};

// The line "Device" of section "RS232" names: a network line when written as
// rfc2217://HOST:PORT or socket://HOST:PORT (a malformed one never opens and says why),
// else the local device, or the numbered port when it is empty.
std::unique_ptr<SerialPort> make_serial_port(const SettingsFile& settings);

// Applies "Baudrate", "COMMPORT" and "CTS" of section "RS232" to the port and reads "Interval",
// the transmitter's pacing, over `send_interval`, the pacing in force. A setting that is
// missing or unusable keeps the value in force and is named in `problems` (a missing
// "CTS" is no problem: CTS is waited for); a malformed network "Device" is named too; a file that
// could not be read keeps them all and is named once. The caption is read back from
// what the port holds and the pacing returned.
PortSettings load_port_settings(SerialPort& port, std::chrono::milliseconds send_interval,
                                const SettingsFile& settings);

} // namespace zorvan
