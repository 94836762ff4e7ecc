// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_store.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zorvan {

namespace {

const QString table_sql = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS logbuch (id INTEGER PRIMARY KEY AUTOINCREMENT, beginn TEXT NOT NULL, ende TEXT, "
    "frequenz_10hz INTEGER, modus TEXT, bandbreite TEXT, pegel INTEGER, spitze INTEGER, station TEXT, sinpo TEXT, "
    "sprache TEXT, ziel TEXT, itu TEXT, bemerkung TEXT)");
const QString columns = QStringLiteral(
    "beginn, ende, frequenz_10hz, modus, bandbreite, pegel, spitze, station, sinpo, sprache, ziel, itu, bemerkung");
const QString insert_sql =
    QStringLiteral("INSERT INTO logbuch (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(columns);
const QString update_sql = QStringLiteral(
    "UPDATE logbuch SET beginn = ?, ende = ?, frequenz_10hz = ?, modus = ?, bandbreite = ?, pegel = ?, spitze = ?, "
    "station = ?, sinpo = ?, sprache = ?, ziel = ?, itu = ?, bemerkung = ? WHERE id = ?");
const QString select_sql = QStringLiteral("SELECT id, %1 FROM logbuch ORDER BY id").arg(columns);
const QString count_sql = QStringLiteral("SELECT count(*) FROM logbuch");
const QString exists_sql =
    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'logbuch'");

QVariant optional_int(const std::optional<int>& value) { return value ? QVariant(*value) : QVariant(); }
QVariant digit(char key) { return key == 0 ? QVariant() : QVariant(QString(QLatin1Char(key))); }
char digit_of(const QVariant& value)
{
    const QString text = value.toString();
    return text.size() == 1 ? text[0].toLatin1() : char{0};
}

void bind_entry(QSqlQuery& query, const LogEntry& entry)
{
    const QVariantList values{utc_text(entry.begin),
                              entry.end.isValid() ? QVariant(utc_text(entry.end)) : QVariant(),
                              entry.frequency_10hz < 0 ? QVariant() : QVariant(entry.frequency_10hz),
                              digit(entry.mode),
                              digit(entry.bandwidth),
                              optional_int(entry.level),
                              optional_int(entry.peak),
                              entry.station,
                              entry.sinpo,
                              entry.language,
                              entry.target,
                              entry.itu,
                              entry.remark};
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
}

LogEntry entry_of(const QSqlQuery& query)
{
    const auto optional = [&query](int column) {
        const QVariant value = query.value(column);
        return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
    };
    LogEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.begin = utc_of_text(query.value(1).toString());
    entry.end = utc_of_text(query.value(2).toString());
    entry.frequency_10hz = query.value(3).isNull() ? -1 : query.value(3).toInt();
    entry.mode = digit_of(query.value(4));
    entry.bandwidth = digit_of(query.value(5));
    entry.level = optional(6);
    entry.peak = optional(7);
    entry.station = query.value(8).toString();
    entry.sinpo = query.value(9).toString();
    entry.language = query.value(10).toString();
    entry.target = query.value(11).toString();
    entry.itu = query.value(12).toString();
    entry.remark = query.value(13).toString();
    return entry;
}

// What makes two entries the same reception for an import.
QString same_reception(const LogEntry& entry)
{
    return QStringLiteral("%1|%2|%3").arg(utc_text(entry.begin)).arg(entry.frequency_10hz).arg(entry.station);
}

std::optional<qint64> data_version(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

StoreStatus read_failure(const StationStore& stations, const QSqlError& error)
{
    return StoreStatus::failure(QStringLiteral("Das Logbuch in der Stationsdatei \"%1\" lässt sich nicht lesen (%2).")
                                    .arg(stations.path(), error.text()));
}

} // namespace

StoreStatus LogStore::load(std::vector<LogEntry>& entries)
{
    entries.clear();
    const QSqlDatabase db = m_stations.database();
    if (!db.isOpen())
        return StoreStatus::failure(m_stations.open_error());
    m_data_version = data_version(db).value_or(-1);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(exists_sql) || !query.next())
        return read_failure(m_stations, query.lastError());
    if (query.value(0).toInt() == 0)
        return {};
    // Room for every entry at once: a long log is not moved again and again as it grows.
    if (!query.exec(count_sql) || !query.next())
        return read_failure(m_stations, query.lastError());
    entries.reserve(static_cast<std::size_t>(query.value(0).toLongLong()));
    if (!query.exec(select_sql))
        return read_failure(m_stations, query.lastError());
    while (query.next())
        entries.push_back(entry_of(query));
    if (query.lastError().isValid())
        return read_failure(m_stations, query.lastError());
    return {};
}

StoreStatus LogStore::add(LogEntry& entry)
{
    std::vector<LogEntry> one{entry};
    StoreStatus status = write_entries(one);
    if (status)
        entry.id = one.front().id;
    return status;
}

StoreStatus LogStore::write_entries(std::vector<LogEntry>& entries)
{
    std::vector<qint64> ids;
    StoreStatus status = m_stations.write([&](QSqlQuery& query) {
        if (!query.exec(table_sql) || !query.prepare(insert_sql))
            return false;
        for (const LogEntry& entry : entries) {
            bind_entry(query, entry);
            if (!query.exec())
                return false;
            ids.push_back(query.lastInsertId().toLongLong());
        }
        return true;
    });
    if (!status)
        return status;
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].id = ids[i];
    return status;
}

StoreStatus LogStore::update(const LogEntry& entry)
{
    bool gone = false;
    StoreStatus status = m_stations.write([&](QSqlQuery& query) {
        if (!query.prepare(update_sql))
            return false;
        bind_entry(query, entry);
        query.bindValue(13, entry.id);
        if (!query.exec())
            return false;
        gone = query.numRowsAffected() == 0;
        return !gone;
    });
    if (gone) {
        status = StoreStatus::failure(
            QStringLiteral("Ein anderes Programm hat diesen Logbucheintrag inzwischen gelöscht; er wurde nicht gespeichert."));
        status.conflict = Conflict::Deleted;
    }
    return status;
}

StoreStatus LogStore::remove(qint64 id)
{
    return m_stations.write([id](QSqlQuery& query) {
        if (!query.prepare(QStringLiteral("DELETE FROM logbuch WHERE id = ?")))
            return false;
        query.bindValue(0, id);
        return query.exec();
    });
}

StoreStatus LogStore::append_absent(std::vector<LogEntry>& entries, int& skipped)
{
    skipped = 0;
    std::vector<LogEntry> held;
    if (StoreStatus loaded = load(held); !loaded)
        return loaded;
    QSet<QString> seen;
    for (const LogEntry& entry : held)
        seen.insert(same_reception(entry));
    std::vector<LogEntry> absent;
    for (LogEntry& entry : entries) {
        const QString key = same_reception(entry);
        if (seen.contains(key)) {
            ++skipped;
            continue;
        }
        seen.insert(key);
        absent.push_back(std::move(entry));
    }
    StoreStatus status = write_entries(absent);
    entries = std::move(absent);
    return status;
}

bool LogStore::changed_elsewhere() const
{
    const auto version = data_version(m_stations.database());
    return version && *version != m_data_version;
}

} // namespace zorvan
