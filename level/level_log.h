// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "level_history.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zorvan {

// The log file's first line, and one reading as a line of it (UTC time with
// milliseconds, frequency kHz, mode digit, bandwidth digit, level dBµV).
QByteArray level_csv_header();
QByteArray level_csv_line(const LevelReading& reading);

// Appends one CSV line per reading to a file. The lines gather in memory and a thread
// of the log's own writes them in batches, so the poll cycle never waits on the disk.
// A file that cannot be written is reported once through failed(); from then on the
// log takes nothing more and the console goes on without it.
class LevelLog : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_batch_interval{500};

    explicit LevelLog(QString path, std::chrono::milliseconds batch_interval = default_batch_interval);
    // Writes what is left before it goes.
    ~LevelLog() override;
    LevelLog(const LevelLog&) = delete;
    LevelLog& operator=(const LevelLog&) = delete;

    void append(const LevelReading& reading);
    // Waits until every line appended so far is written (or the log failed).
    void flush();

signals:
    // Sent from the writing thread; a receiver on the window thread gets it queued.
    void failed(const QString& message);

private:
    void run();
    void write(const QByteArray& lines);
    bool open_file();
    void fail(const QString& reason);

    QString m_path;
    std::chrono::milliseconds m_batch_interval;
    QFile m_file; // only the writing thread touches it
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    QByteArray m_pending;
    bool m_writing = false;
    bool m_flush_wanted = false;
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace zorvan
