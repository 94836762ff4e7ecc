// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_log.h"

#include <QDateTime>

#include <utility>

namespace zorvan {

QByteArray level_csv_header() { return QByteArrayLiteral("utc,frequency_khz,mode,bandwidth,level_dbuv\n"); }

QByteArray level_csv_line(const LevelReading& reading)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(reading.utc_ms, Qt::UTC).toString(Qt::ISODateWithMs);
    return QStringLiteral("%1,%2,%3,%4,%5\n")
        .arg(time, frequency_khz_text(reading.frequency_10hz, u'.'), key_digit_text(reading.mode), key_digit_text(reading.bandwidth),
             QString::number(reading.level))
        .toUtf8();
}

// m_thread is declared last, so it starts only after every other member is initialised, and run()
// can use them at once.
LevelLog::LevelLog(QString path, std::chrono::milliseconds batch_interval)
    : m_path(std::move(path)), m_batch_interval(batch_interval), m_file(m_path), m_thread([this] { run(); })
{
}

LevelLog::~LevelLog()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker's wait predicate cannot miss it. The join then lets
        // run() write one last batch of pending lines before it returns.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void LevelLog::append(const LevelReading& reading)
{
    // Once the log has failed, readings are dropped before any formatting or locking. The flag is
    // atomic, so no lock is needed to read it.
    if (m_failed)
        return;
    // Formatting happens outside the lock, which keeps the writing thread's hold-ups short.
    const QByteArray line = level_csv_line(reading);
    const std::lock_guard lock(m_mutex);
    m_pending += line;
}

void LevelLog::flush()
{
    std::unique_lock lock(m_mutex);
    m_flush_wanted = true;
    m_wake.notify_one();
    // m_writing covers a batch already taken out of m_pending but not yet on disk. A failure also
    // ends the wait, since fail() clears the pending lines.
    m_written.wait(lock, [this] { return (m_pending.isEmpty() && !m_writing) || m_failed; });
}

void LevelLog::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The thread wakes after each batch interval, or sooner for a stop or a flush. Either way
        // it writes whatever has gathered, even nothing.
        m_wake.wait_for(lock, m_batch_interval, [this] { return m_stopping || m_flush_wanted; });
        const bool stopping = m_stopping;
        m_flush_wanted = false;
        // Taking the whole buffer lets append() go on filling a fresh one while this batch is
        // written unlocked.
        const QByteArray lines = std::exchange(m_pending, {});
        m_writing = true;
        lock.unlock();
        write(lines);
        lock.lock();
        m_writing = false;
        m_written.notify_all();
        // stopping was read before the batch was taken, so lines appended before the destructor's
        // stop are always written.
        if (stopping)
            return;
    }
}

void LevelLog::write(const QByteArray& lines)
{
    // An empty batch never opens the file, so the file is only created once a line arrives.
    if (lines.isEmpty() || m_failed)
        return;
    if (!m_file.isOpen() && !open_file())
        return;
    if (m_file.write(lines) != lines.size() || !m_file.flush())
        fail(m_file.errorString());
}

bool LevelLog::open_file()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(m_file.errorString());
        return false;
    }
    // The header goes only into an empty file, so a file appended to across runs keeps a single
    // header.
    if (m_file.size() > 0)
        return true;
    const QByteArray header = level_csv_header();
    if (m_file.write(header) == header.size())
        return true;
    fail(m_file.errorString());
    return false;
}

void LevelLog::fail(const QString& reason)
{
    // Set before the buffer is cleared, so append() stops adding lines that would never be
    // written.
    m_failed = true;
    m_file.close();
    {
        const std::lock_guard lock(m_mutex);
        m_pending.clear();
    }
    // This runs on the writing thread; fail() is reached only through write().
    emit failed(QStringLiteral("Pegel-Log %1 lässt sich nicht schreiben (%2); die Konsole läuft ohne Log weiter")
                    .arg(m_path, reason));
}

} // namespace zorvan
