// SPDX-License-Identifier: GPL-3.0-or-later
#include "store_file.h"

#include "jet_station_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <QtEndian>

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <optional>

namespace zorvan {

using namespace std::chrono_literals;

namespace {

// Long enough to ride out another program's short write, short enough that the
// window never seems to hang.
constexpr auto busy_timeout = 200ms;

const QByteArray sqlite_header("SQLite format 3\0", 16);

// SQLite's primary result codes, as the operator should read them.
struct Reason {
    int code;
    const char* text;
};
constexpr std::array<Reason, 10> reasons{{
    {3, "ist nicht zugänglich"},
    {5, "ist von einem anderen Programm gesperrt"},
    {6, "ist von einem anderen Programm gesperrt"},
    {8, "ist schreibgeschützt"},
    {10, "kann nicht gelesen oder geschrieben werden"},
    {11, "ist beschädigt"},
    {13, "kann nicht geschrieben werden, der Datenträger ist voll"},
    {14, "kann nicht geöffnet werden"},
    {23, "ist nicht zugänglich"},
    {26, "ist keine Datenbank"},
}};

const QString not_open_text = QStringLiteral("Die Stationsdatei ist nicht geöffnet.");

// A reason in the few words a name box has room for, by how it starts in full.
struct ShortReason {
    const char* starts;
    const char* in_short;
};
constexpr std::array<ShortReason, 17> short_reasons{{
    {"ist eine alte Stationsdatei im Jet-Format", "altes Jet-Format"},
    {"ist leer (0 Byte)", "leer (0 Byte)"},
    {"ist keine Datenbank", "keine Datenbank"},
    {"ist ein Verzeichnis", "ein Verzeichnis"},
    {"kann nicht angelegt werden, das Verzeichnis fehlt", "Verzeichnis fehlt"},
    {"kann nicht angelegt werden", "nicht anzulegen"},
    {"kann nicht ersetzt werden", "nicht zu ersetzen"},
    {"kann nicht gelesen werden", "nicht lesbar"},
    {"kann nicht gelesen oder geschrieben werden", "Lesefehler"},
    {"kann nicht geschrieben werden, der Datenträger ist voll", "Datenträger voll"},
    {"kann nicht geöffnet werden", "nicht zu öffnen"},
    {"enthält keine Tabelle zorvantab", "ohne zorvantab"},
    {"ist von einem anderen Programm gesperrt", "gesperrt"},
    {"ist schreibgeschützt", "schreibgeschützt"},
    {"ist beschädigt", "beschädigt"},
    {"ist nicht zugänglich", "nicht zugänglich"},
    {"meldet einen Fehler", "Fehler"},
}};

QString in_short(const QString& reason)
{
    for (const ShortReason& known : short_reasons) {
        if (reason.startsWith(QString::fromUtf8(known.starts)))
            return QString::fromUtf8(known.in_short);
    }
    return reason;
}

// A station's identity: the rowid, never given twice, kept through a VACUUM.
constexpr const char* identity_column = "ID INTEGER PRIMARY KEY AUTOINCREMENT";

// A column name as the file declares it, fit to stand in a statement.
QString quoted_name(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// SQLite's file header: the page size, the write-ahead mark, the page count and the
// two counters that say whether the count is to be trusted.
constexpr qint64 header_length = 100;
constexpr int page_size_at = 16;
constexpr int write_version_at = 18;
constexpr int change_counter_at = 24;
constexpr int page_count_at = 28;
constexpr int valid_for_at = 92;
constexpr char wal_version = 2;
// A page size field of 1 stands for 65,536 bytes.
constexpr qint64 largest_page = 65536;

// The length the header says the file has; nothing where the page count in it is not
// marked valid (SQLite then goes by the file's length), or where pages may stand in the
// write-ahead log instead.
std::optional<qint64> length_in_header(const QByteArray& head)
{
    if (head.size() < header_length || head.at(write_version_at) == wal_version)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const quint32 pages = qFromBigEndian<quint32>(bytes + page_count_at);
    const bool valid = pages > 0
                       && qFromBigEndian<quint32>(bytes + change_counter_at)
                              == qFromBigEndian<quint32>(bytes + valid_for_at);
    if (!valid)
        return std::nullopt;
    const quint16 size_field = qFromBigEndian<quint16>(bytes + page_size_at);
    return qint64(pages) * (size_field == 1 ? largest_page : qint64(size_field));
}

QString reason_for(int result_code)
{
    const int code = result_code & 0xff;
    for (const Reason& reason : reasons) {
        if (reason.code == code)
            return QString::fromUtf8(reason.text);
    }
    return QStringLiteral("meldet einen Fehler");
}

QString reason_for(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return reason_for(numeric ? code : -1);
}

// The connection Qt's driver opened, for reading through SQLite itself.
sqlite3* sqlite_handle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool has_write_permission(const QFileInfo& info)
{
    constexpr auto any_write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & any_write);
}

// Why the file can take no changes; empty when it can. SQLite writes its journal beside
// the file, so in a folder that takes no new file every write would fail.
QString read_only_reason(const QFileInfo& info)
{
    if (!has_write_permission(info))
        return QStringLiteral("ist schreibgeschützt");
    if (!has_write_permission(QFileInfo(info.absolutePath())))
        return QStringLiteral("liegt in einem schreibgeschützten Verzeichnis");
    return {};
}

} // namespace

StoreFile::StoreFile()
    : m_connection_name(QStringLiteral("zorvan_stations_%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

StoreFile::~StoreFile() { close(); }

StoreStatus StoreFile::open(const QString& path, EmptyFile empty)
{
    close();
    m_path = QFileInfo(path).absoluteFilePath();
    m_open_error.clear();
    m_open_reason.clear();
    m_found_empty = false;
    m_damage.clear();
    StoreStatus status = check_file(m_path);
    if (status && QFileInfo::exists(m_path) && QFileInfo(m_path).size() == 0)
        status = take_empty_file(empty);
    if (status && !QFileInfo::exists(m_path))
        status = create_file();
    if (status)
        status = open_connection(m_path);
    if (status)
        status = prepare_table();
    return status;
}

// Looks at the file before SQLite does, so that a file of another kind is never
// touched, let alone given a table.
StoreStatus StoreFile::check_file(const QString& path)
{
    const QFileInfo info(path);
    m_read_only_reason.clear();
    if (!info.exists()) {
        if (!info.absoluteDir().exists())
            return failure(QStringLiteral("kann nicht angelegt werden, das Verzeichnis fehlt"));
        return {};
    }
    if (info.isDir())
        return failure(QStringLiteral("ist ein Verzeichnis"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("kann nicht gelesen werden"), file.errorString());
    const QByteArray head = file.read(header_length);
    if (JetStationFile::is_jet(head))
        return failure(QStringLiteral("ist eine alte Stationsdatei im Jet-Format und nicht übernommen; sie bleibt, wie "
                                      "sie ist, und beim Start mit Fenster fragt die Konsole, ob sie ihre Stationen "
                                      "übernehmen soll"));
    if (!head.isEmpty() && !head.startsWith(sqlite_header))
        return failure(QStringLiteral("ist keine Datenbank"));
    m_read_only_reason = read_only_reason(info);
    if (const auto expected = length_in_header(head); expected && info.size() < *expected)
        note_damage(QStringLiteral("sie ist kürzer, als ihr Inhalt verlangt (%1 statt %2 Byte), vermutlich beim "
                                   "Kopieren oder Speichern abgeschnitten")
                        .arg(info.size())
                        .arg(*expected));
    return {};
}

// A file of zero bytes is no station file SQLite wrote: taking it silently would pass a
// failed copy off as an empty list.
StoreStatus StoreFile::take_empty_file(EmptyFile empty)
{
    if (empty == EmptyFile::Refuse) {
        m_found_empty = true;
        return failure(QStringLiteral("ist leer (0 Byte), vermutlich ist beim Kopieren etwas schiefgegangen; "
                                      "sie bleibt, wie sie ist"));
    }
    QFile file(m_path);
    if (!file.remove())
        return failure(QStringLiteral("kann nicht ersetzt werden"), file.errorString());
    return {};
}

// A new file is made under a passing name in the same folder and renamed into place
// only once it holds the table: a start that cannot write it (a full disk) leaves no
// empty file for the next start to take for a station list.
StoreStatus StoreFile::create_file()
{
    QTemporaryFile part(m_path + QStringLiteral(".XXXXXX"));
    if (!part.open())
        return failure(QStringLiteral("kann nicht angelegt werden"), part.errorString());
    part.close();
    StoreStatus status = open_connection(part.fileName());
    if (status)
        status = prepare_table();
    close();
    if (!status)
        return status;
    if (!part.rename(m_path))
        return failure(QStringLiteral("kann nicht angelegt werden"), part.errorString());
    part.setAutoRemove(false);
    return {};
}

StoreStatus StoreFile::open_connection(const QString& path)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection_name);
    m_db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout.count());
    if (is_read_only())
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open())
        return sql_failure(m_db.lastError());
    sqlite3* handle = sqlite_handle(m_db);
    if (!handle)
        return failure(QStringLiteral("kann nicht gelesen werden"));
    // The only damage known before the open is a file cut short. SQLite refuses one
    // whose header counts more pages than it has, unless the schema may be written; on
    // a connection opened read only that writes nothing, and the pages there are read.
    if (is_damaged())
        sqlite3_exec(handle, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    return {};
}

StoreStatus StoreFile::prepare_table()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master "
                                   "WHERE type = 'table' AND name = 'zorvantab' COLLATE NOCASE")))
        return sql_failure(query.lastError());
    if (query.next() && query.value(0).toInt() > 0)
        return {};
    query.finish();
    if (is_read_only())
        return failure(QStringLiteral("enthält keine Tabelle zorvantab und %1").arg(m_read_only_reason));
    if (auto begun = begin_write(); !begun)
        return begun;
    const bool ok = query.exec(QStringLiteral("CREATE TABLE zorvantab (%1, Station TEXT, QRG REAL, M TEXT, B TEXT)")
                                   .arg(QLatin1StringView(identity_column)));
    return end_write(query, ok);
}

// Where the old layout cannot be carried forward, writes could hand one station's rowid
// to another: the file is read only, and the next open tries again.
void StoreFile::take_identity()
{
    if (const StoreStatus carried = carry_forward(); !carried)
        m_read_only_reason = QStringLiteral("hat noch die alte Tabellenform und lässt sich nicht umstellen (%1)")
                                 .arg(carried.message);
}

bool StoreFile::has_identity()
{
    QSqlQuery query(m_db);
    const bool read = query.exec(QStringLiteral("SELECT sql FROM sqlite_master "
                                                "WHERE type = 'table' AND name = 'zorvantab' COLLATE NOCASE"))
                      && query.next();
    return read && query.value(0).toString().contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
}

// A table of the old layout numbers its rows by the bare rowid: the row deleted last and
// the station added next share one, and a VACUUM may renumber them. It is rebuilt once,
// in one transaction, with an identity never given twice; every row keeps its rowid, and
// every column its declared type, so no value changes.
StoreStatus StoreFile::carry_forward()
{
    if (is_read_only() || has_identity())
        return {};
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(zorvantab)")))
        return sql_failure(query.lastError());
    QStringList definitions;
    QStringList names;
    bool keyed = false;
    while (query.next()) {
        const QString name = quoted_name(query.value(1).toString());
        const QString type = query.value(2).toString();
        // An INTEGER PRIMARY KEY already is the rowid: it becomes the identity itself.
        const bool key = query.value(5).toInt() == 1 && type.compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
        keyed = keyed || key;
        definitions << (key ? name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT") : (name + u' ' + type).trimmed());
        names << name;
    }
    query.finish();
    if (!keyed)
        definitions.prepend(QString::fromLatin1(identity_column));
    const QString copied = names.join(QStringLiteral(", "));
    const QStringList statements{
        QStringLiteral("CREATE TABLE zorvantab_carried (%1)").arg(definitions.join(QStringLiteral(", "))),
        keyed ? QStringLiteral("INSERT INTO zorvantab_carried (%1) SELECT %1 FROM zorvantab").arg(copied)
              : QStringLiteral("INSERT INTO zorvantab_carried (ID, %1) SELECT rowid, %1 FROM zorvantab").arg(copied),
        QStringLiteral("DROP TABLE zorvantab"),
        QStringLiteral("ALTER TABLE zorvantab_carried RENAME TO zorvantab"),
    };
    if (auto begun = begin_write(); !begun)
        return begun;
    bool ok = true;
    for (const QString& statement : statements) {
        ok = query.exec(statement);
        if (!ok)
            break;
    }
    return end_write(query, ok);
}

void StoreFile::note_failed_open(const StoreStatus& status)
{
    m_open_error = status.message;
    m_open_reason = status.reason;
}

void StoreFile::close()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection_name);
}

sqlite3* StoreFile::handle() const { return sqlite_handle(m_db); }

void StoreFile::note_damage(const QString& what) const
{
    if (m_damage.contains(what))
        return;
    m_damage += (m_damage.isEmpty() ? QString() : QStringLiteral("; ")) + what;
}

QString StoreFile::damage_message() const
{
    if (!is_damaged())
        return {};
    return QStringLiteral("Die Stationsdatei \"%1\" ist beschädigt: %2.\nDamit nichts weiter verloren geht, schreibt die "
                          "Konsole nichts mehr in diese Datei. Was sich noch lesen lässt, sichert ein Export in eine "
                          "andere Datei (\"Exportieren …\" im Rechtsklickmenü der Stationsliste, oder --export).")
        .arg(QDir::toNativeSeparators(m_path), m_damage);
}

StoreStatus StoreFile::check_writable() const
{
    if (!is_open())
        return StoreStatus::failure(m_open_error.isEmpty() ? not_open_text : m_open_error);
    if (is_damaged())
        return StoreStatus::failure(damage_message());
    if (is_read_only())
        return failure(QStringLiteral("%1, Änderungen werden nicht gespeichert").arg(m_read_only_reason));
    return {};
}

StoreStatus StoreFile::not_open() { return StoreStatus::failure(not_open_text); }

StoreStatus StoreFile::failure(const QString& reason, const QString& detail) const
{
    QString text = QStringLiteral("Die Stationsdatei \"%1\" %2.").arg(QDir::toNativeSeparators(m_path), reason);
    if (!detail.isEmpty())
        text += QStringLiteral("\n(%1)").arg(detail);
    StoreStatus status = StoreStatus::failure(text);
    status.reason = in_short(reason);
    return status;
}

// A deferred begin that reads first cannot wait for another program's write lock:
// SQLite refuses it at once. Taking the lock at the begin lets the busy timeout apply.
StoreStatus StoreFile::begin_write()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return sql_failure(query.lastError());
    return {};
}

StoreStatus StoreFile::end_write(QSqlQuery& query, bool ok)
{
    const QSqlError error = query.lastError();
    query.finish();
    if (ok && m_db.commit())
        return {};
    const QSqlError reported = ok ? m_db.lastError() : error;
    m_db.rollback();
    return sql_failure(reported);
}

StoreStatus StoreFile::sql_failure(const QSqlError& error) const
{
    return failure(reason_for(error), error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

StoreStatus StoreFile::code_failure(int result_code, const QString& detail) const
{
    return failure(reason_for(result_code), detail);
}

} // namespace zorvan
