// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store_status.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

struct sqlite3;

namespace zorvan {

// The station store's file and its connection. It judges the file before SQLite touches
// it (missing, zero bytes, of another kind, cut short, read only), opens it, makes or
// carries forward the table "zorvantab", and knows why the file can take no changes.
// A file that is no database, is locked or cannot be opened is left exactly as it was.
class StoreFile {
public:
    // What open() does with a file of zero bytes: most likely a copy that went wrong, so
    // it is refused unless the operator said to make a new station file of it.
    enum class EmptyFile { Refuse, MakeNew };

    StoreFile();
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Judges the file and opens a connection to it, creating the file, or the table, when
    // missing. A read-only file, or one in a read-only folder, opens for reading; so does
    // one cut short, as damaged. What the table's rows hold is not looked at.
    StoreStatus open(const QString& path, EmptyFile empty);
    // Carries a table of the old layout forward to one with an identity never given
    // twice; once the rows are read, so that damage found there leaves the table as it is.
    void take_identity();
    // Takes note of an open that failed, here or in reading the rows, for open_error()
    // and open_reason(); they stay empty after an open that succeeds.
    void note_failed_open(const StoreStatus& status);
    void close();

    bool is_open() const { return m_db.isOpen(); }
    QString path() const { return m_path; }
    QSqlDatabase database() const { return m_db; }
    // The connection Qt's driver opened, for reading through SQLite itself.
    sqlite3* handle() const;

    bool is_read_only() const { return !m_read_only_reason.isEmpty() || is_damaged(); }
    QString open_error() const { return m_open_error; }
    QString open_reason() const { return m_open_reason; }
    bool found_empty_file() const { return m_found_empty; }
    bool is_damaged() const { return !m_damage.isEmpty(); }
    QString damage_message() const;
    // Takes note of damage: the file is read only from now on.
    void note_damage(const QString& what) const;
    // A failure naming the file when it cannot take changes (read-only, not open).
    StoreStatus check_writable() const;
    static StoreStatus not_open();

    // A failure naming the file, the reason in full and in short, and SQLite's own words.
    StoreStatus failure(const QString& reason, const QString& detail = {}) const;
    StoreStatus sql_failure(const QSqlError& error) const;
    // The same for one of SQLite's result codes.
    StoreStatus code_failure(int result_code, const QString& detail) const;
    StoreStatus begin_write();
    // Ends the transaction of a write: commits when the query ran, else (or when the
    // commit fails) rolls back and reports the query's error, or the commit's.
    StoreStatus end_write(QSqlQuery& query, bool ok);

private:
    StoreStatus check_file(const QString& path);
    StoreStatus take_empty_file(EmptyFile empty);
    StoreStatus create_file();
    StoreStatus open_connection(const QString& path);
    StoreStatus prepare_table();
    bool has_identity();
    StoreStatus carry_forward();

    QString m_connection_name;
    QSqlDatabase m_db;
    QString m_path;
    QString m_open_error;
    QString m_open_reason;
    // Why the file can take no changes; empty when it can.
    QString m_read_only_reason;
    bool m_found_empty = false;
    // What is known to be wrong with the file; empty while nothing is. A failed read of
    // a row, even for the grid, finds it.
    mutable QString m_damage;
};

} // namespace zorvan
