// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_store.h"

#include "jet_station_file.h"
#include "qrg_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace zorvan {

using namespace std::chrono_literals;

namespace {

// Long enough to ride out another program's short write, short enough that the
// window never seems to hang.
constexpr auto busy_timeout = 200ms;
// Rows read for the grid and the bound boxes: many screens of the grid.
constexpr std::size_t cached_rows = 1024;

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

const QString not_open = QStringLiteral("Die Stationsdatei ist nicht geöffnet.");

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

// A frequency as Qt's driver gives it from a row read through QSqlQuery.
std::optional<double> qrg_of(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return parse_qrg(value.toString());
    bool ok = false;
    const double khz = value.toDouble(&ok);
    return ok ? std::optional<double>(khz) : std::nullopt;
}

// The connection Qt's driver opened, for reading through SQLite itself.
sqlite3* sqlite_handle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QVariant qrg_value(const std::optional<double>& qrg)
{
    return qrg ? QVariant(*qrg) : QVariant(QMetaType::fromType<double>());
}

// The table's columns: how each field is bound and carried from one record to another.
struct Column {
    StationField field;
    const char* name;
    QVariant (*value)(const StationRecord& record);
    void (*copy)(StationRecord& to, const StationRecord& from);
};
constexpr std::array<Column, 4> columns{{
    {StationField::Station, "Station", [](const StationRecord& r) { return QVariant(r.Station); },
     [](StationRecord& to, const StationRecord& from) { to.Station = from.Station; }},
    {StationField::QRG, "QRG", [](const StationRecord& r) { return qrg_value(r.QRG); },
     [](StationRecord& to, const StationRecord& from) { to.QRG = from.QRG; }},
    {StationField::M, "M", [](const StationRecord& r) { return QVariant(r.M); },
     [](StationRecord& to, const StationRecord& from) { to.M = from.M; }},
    {StationField::B, "B", [](const StationRecord& r) { return QVariant(r.B); },
     [](StationRecord& to, const StationRecord& from) { to.B = from.B; }},
}};

// `stored` with the fields in `changed` taken from `values`.
StationRecord with_changes(StationRecord stored, const StationRecord& values, FieldSet changed)
{
    for (const Column& column : columns) {
        if (changed.contains(column.field))
            column.copy(stored, values);
    }
    return stored;
}

void bind_fields(QSqlQuery& query, const StationRecord& record)
{
    for (const Column& column : columns)
        query.addBindValue(column.value(record));
}

// Column names come from the fixed table above, values are bound: nothing typed ever
// becomes query text.
void prepare_update(QSqlQuery& query, const StationRecord& record, FieldSet changed, qint64 rowid)
{
    QStringList assignments;
    for (const Column& column : columns) {
        if (changed.contains(column.field))
            assignments << QStringLiteral("%1 = ?").arg(QLatin1StringView(column.name));
    }
    const QString set = assignments.join(QStringLiteral(", "));
    query.prepare(QStringLiteral("UPDATE zorvantab SET %1 WHERE rowid = ?").arg(set));
    for (const Column& column : columns) {
        if (changed.contains(column.field))
            query.addBindValue(column.value(record));
    }
    query.addBindValue(rowid);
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

StationStore::StationStore(QObject* parent)
    : QObject(parent),
      m_connection_name(QStringLiteral("zorvan_stations_%1").arg(reinterpret_cast<quintptr>(this), 0, 16)),
      m_cache(cached_rows), m_set(*this)
{
}

StationStore::~StationStore() { close(); }

StoreStatus StationStore::open(const QString& path, EmptyFile empty)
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
    if (status)
        status = load();
    if (status)
        take_identity();
    if (!status) {
        close();
        m_open_error = status.message;
        m_open_reason = status.reason;
        return status;
    }
    if (is_read_only())
        return {true, check_writable().message};
    return status;
}

// Looks at the file before SQLite does, so that a file of another kind is never
// touched, let alone given a table.
StoreStatus StationStore::check_file(const QString& path)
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
StoreStatus StationStore::take_empty_file(EmptyFile empty)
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
StoreStatus StationStore::create_file()
{
    QTemporaryFile part(m_path + QStringLiteral(".XXXXXX"));
    if (!part.open())
        return failure(QStringLiteral("kann nicht angelegt werden"), part.errorString());
    part.close();
    StoreStatus status = open_connection(part.fileName());
    if (status)
        status = prepare_table();
    close_connection();
    if (!status)
        return status;
    if (!part.rename(m_path))
        return failure(QStringLiteral("kann nicht angelegt werden"), part.errorString());
    part.setAutoRemove(false);
    return {};
}

StoreStatus StationStore::open_connection(const QString& path)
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
    m_rows = std::make_unique<StationRows>(handle);
    return {};
}

StoreStatus StationStore::prepare_table()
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
void StationStore::take_identity()
{
    if (const StoreStatus carried = carry_forward(); !carried)
        m_read_only_reason = QStringLiteral("hat noch die alte Tabellenform und lässt sich nicht umstellen (%1)")
                                 .arg(carried.message);
}

bool StationStore::has_identity()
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
StoreStatus StationStore::carry_forward()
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

// The version is read before the rows: a commit landing between the two then counts
// as unseen and is read at the next look, where read after it would count as seen.
StoreStatus StationStore::load()
{
    const auto version = m_rows->data_version();
    auto keys = m_rows->read_keys();
    if (!keys)
        return rows_failure();
    note_skipped_rows();
    m_data_version = version.value_or(0);
    emit about_to_reset();
    m_set.assign(std::move(*keys));
    emit reset_done();
    return {};
}

void StationStore::note_skipped_rows()
{
    m_skipped_rows = m_rows->skipped_keys();
    if (m_skipped_rows > 0)
        note_damage(QStringLiteral("%1 Zeilen lassen sich nicht lesen").arg(m_skipped_rows));
    if (m_rows->holes() > 0)
        note_damage(QStringLiteral("Seiten fehlen oder lassen sich nicht lesen, die Stationen darauf fehlen in der "
                                   "Liste"));
}

void StationStore::note_damage(const QString& what) const
{
    if (m_damage.contains(what))
        return;
    m_damage += (m_damage.isEmpty() ? QString() : QStringLiteral("; ")) + what;
}

QString StationStore::damage_message() const
{
    if (!is_damaged())
        return {};
    return QStringLiteral("Die Stationsdatei \"%1\" ist beschädigt: %2.\nDamit nichts weiter verloren geht, schreibt die "
                          "Konsole nichts mehr in diese Datei. Was sich noch lesen lässt, sichert ein Export in eine "
                          "andere Datei (\"Exportieren …\" im Rechtsklickmenü der Stationsliste, oder --export).")
        .arg(QDir::toNativeSeparators(m_path), m_damage);
}

bool StationStore::changed_elsewhere()
{
    if (!m_rows)
        return false;
    const auto version = m_rows->data_version();
    return version && *version != m_data_version;
}

StoreStatus StationStore::refresh()
{
    if (!m_rows)
        return StoreStatus::failure(not_open);
    const auto version = m_rows->data_version();
    auto keys = m_rows->read_keys();
    if (!keys)
        return rows_failure();
    note_skipped_rows();
    m_data_version = version.value_or(m_data_version);
    const qint64 kept = m_set.current_rowid();
    const int kept_position = m_set.position();
    const std::optional<SortOrder> order = m_set.sorted_by();
    m_cache.clear();
    emit about_to_reset();
    m_set.assign(std::move(*keys));
    if (order)
        m_set.sort(*order);
    const int found = m_set.position_of_rowid(kept);
    m_set.go_to_position(found < m_set.size() ? found : kept_position);
    emit reset_done();
    return {};
}

int StationStore::position_of_identity(qint64 identity) const
{
    return identity == 0 ? size() : m_set.position_of_rowid(identity);
}

StationRecord StationStore::record_at(int position) const
{
    if (const StationRecord* unwritten = m_set.unwritten_at(position))
        return *unwritten;
    StationRecord record = row(m_set.rowid_at(position));
    record.QRG = m_set.qrg_at(position);
    return record;
}

std::optional<StationRecord> StationStore::current() const
{
    if (!has_current())
        return std::nullopt;
    return record_at(position());
}

StationRecord StationStore::row(qint64 rowid) const
{
    if (const StationRecord* held = m_cache.find(rowid))
        return *held;
    if (!m_rows)
        return {};
    auto read = m_rows->read(rowid);
    if (!read) {
        if (m_rows->read_failed() && damage_code(m_rows->error_code()))
            note_damage(QStringLiteral("eine Zeile lässt sich nicht lesen (%1)").arg(m_rows->error_text()));
        return {};
    }
    m_cache.put(rowid, *read);
    return *read;
}

bool StationStore::scan(StationField field, const Taker& take) { return m_rows && m_rows->scan(field, take); }

QString StationStore::text(qint64 rowid, StationField field)
{
    const StationRecord held = row(rowid);
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.field == field; });
    return found->value(held).toString();
}

void StationStore::close_connection()
{
    m_cache.clear();
    m_rows.reset();
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection_name);
}

void StationStore::close()
{
    close_connection();
    if (!m_set.empty()) {
        emit about_to_reset();
        m_set.assign(RecordSet::Keys{});
        emit reset_done();
    }
}

StoreStatus StationStore::sort(const QString& text)
{
    const auto order = parse_sort(text);
    if (!order)
        return StoreStatus::failure(QStringLiteral("Unbekannte Sortierung: %1").arg(text));
    return sort(*order);
}

StoreStatus StationStore::sort(const SortOrder& order)
{
    if (m_set.is_sorted_by(order))
        return {};
    // After an edit or an add only that record is out of place: one row moves.
    if (const auto move = m_set.single_move(order)) {
        const bool moves = move->from != move->to;
        if (moves)
            emit about_to_move(move->from, move->to);
        m_set.sort(order);
        if (moves)
            emit moved();
        return {};
    }
    emit about_to_reset();
    const bool sorted = m_set.sort(order);
    emit reset_done();
    if (sorted)
        return {};
    return m_rows ? rows_failure() : StoreStatus::failure(not_open);
}

// Every move of the current record goes through here: a new record that was never
// written is dropped when it is left, and the change is announced once. A move that
// passes through another record on its way is a change even when it ends where it began.
template <typename Move>
void StationStore::move(Move&& how, bool passes_another)
{
    const Bookmark before = m_set.bookmark();
    const bool leaving_new = m_set.current_is_new();
    how();
    const bool left = m_set.bookmark() != before;
    if (!left && !passes_another)
        return;
    if (left && leaving_new)
        drop_unwritten(before);
    emit current_changed();
}

void StationStore::drop_unwritten(Bookmark left)
{
    const int position = m_set.position_of(left);
    emit about_to_remove(position);
    m_set.remove_at(position);
    emit removed();
}

void StationStore::go_to(Bookmark bookmark)
{
    move([&] { m_set.go_to(bookmark); });
}

void StationStore::go_to_position(int position)
{
    move([&] { m_set.go_to_position(position); });
}

void StationStore::move_first()
{
    move([&] { m_set.move_first(); });
}

bool StationStore::find(const QString& criterion)
{
    const auto khz = parse_find_criterion(criterion);
    if (!khz)
        return false;
    move([&] { m_set.find_qrg_at_least(*khz); });
    return true;
}

bool StationStore::find_from_first(const QString& criterion)
{
    const auto khz = parse_find_criterion(criterion);
    if (!khz)
        return false;
    find_qrg_from_first(*khz);
    return true;
}

void StationStore::find_qrg_from_first(qint64 khz)
{
    const bool passes_first = !m_set.empty() && m_set.position() != 0;
    move(
        [&] {
            m_set.move_first();
            m_set.find_qrg_at_least(khz);
        },
        passes_first);
}

void StationStore::add_new()
{
    if (!check_writable())
        return;
    move([&] {
        emit about_to_insert(size(), size());
        m_set.add_new();
        emit inserted();
    });
}

StoreStatus StationStore::check_writable() const
{
    if (!is_open())
        return StoreStatus::failure(m_open_error.isEmpty() ? not_open : m_open_error);
    if (is_damaged())
        return StoreStatus::failure(damage_message());
    if (is_read_only())
        return failure(QStringLiteral("%1, Änderungen werden nicht gespeichert").arg(m_read_only_reason));
    return {};
}

StoreStatus StationStore::update(const StationRecord& values, FieldSet changed,
                                 const std::optional<StationRecord>& seen)
{
    if (!has_current())
        return {};
    if (auto writable = check_writable(); !writable)
        return writable;
    const qint64 rowid = m_set.current_rowid();
    if (rowid == 0)
        return insert_current(values);
    if (changed.empty())
        return {};
    const StationRecord record = with_changes(*current(), values, changed);
    if (auto begun = begin_write(); !begun)
        return begun;
    // Read inside the write's transaction, so the look and the write see one file.
    if (auto unchanged = check_unchanged(rowid, seen); !unchanged) {
        m_db.rollback();
        return unchanged;
    }
    QSqlQuery query(m_db);
    prepare_update(query, record, changed, rowid);
    if (auto written = end_write(query, query.exec()); !written)
        return written;
    // The texts are read again from the file when next asked for.
    m_cache.erase(rowid);
    m_set.store_current(record, rowid);
    emit record_changed(position());
    return {};
}

StoreStatus StationStore::check_unchanged(qint64 rowid, const std::optional<StationRecord>& seen)
{
    const auto now = m_rows->read(rowid);
    if (!now && m_rows->read_failed())
        return rows_failure();
    if (!now) {
        StoreStatus deleted = failure(QStringLiteral("hat die Station nicht mehr, ein anderes Programm hat sie gelöscht"));
        deleted.conflict = Conflict::Deleted;
        return deleted;
    }
    if (seen && *now != *seen) {
        StoreStatus changed = failure(QStringLiteral("hat die Station inzwischen durch ein anderes Programm geändert"));
        changed.conflict = Conflict::Changed;
        return changed;
    }
    return {};
}

StoreStatus StationStore::store_as_new(const StationRecord& values)
{
    if (!has_current())
        return {};
    if (auto writable = check_writable(); !writable)
        return writable;
    return insert_current(values);
}

StoreStatus StationStore::insert_current(const StationRecord& record)
{
    if (auto begun = begin_write(); !begun)
        return begun;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO zorvantab (Station, QRG, M, B) VALUES (?, ?, ?, ?)"));
    bind_fields(query, record);
    const bool ok = query.exec();
    const qint64 rowid = query.lastInsertId().toLongLong();
    if (auto written = end_write(query, ok); !written)
        return written;
    m_cache.erase(m_set.current_rowid());
    m_set.store_current(record, rowid);
    emit record_changed(position());
    return {};
}

StoreStatus StationStore::delete_current(const std::optional<StationRecord>& seen)
{
    if (!has_current())
        return {};
    if (!current_is_new()) {
        if (auto deleted = delete_row(m_set.current_rowid(), seen); !deleted)
            return deleted;
    }
    const int position = m_set.position();
    emit about_to_remove(position);
    m_set.remove_at(position);
    emit removed();
    emit current_changed();
    return {};
}

// A row another program deleted meanwhile is gone as asked; one it changed is not
// deleted unasked when `seen` says what the operator saw.
StoreStatus StationStore::delete_row(qint64 rowid, const std::optional<StationRecord>& seen)
{
    if (auto writable = check_writable(); !writable)
        return writable;
    if (auto begun = begin_write(); !begun)
        return begun;
    if (auto unchanged = check_unchanged(rowid, seen); !unchanged) {
        m_db.rollback();
        return unchanged.conflict == Conflict::Deleted ? StoreStatus{} : unchanged;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM zorvantab WHERE rowid = ?"));
    query.addBindValue(rowid);
    if (auto written = end_write(query, query.exec()); !written)
        return written;
    m_cache.erase(rowid);
    return {};
}

StoreStatus StationStore::append(const std::vector<StationRecord>& records)
{
    if (auto writable = check_writable(); !writable)
        return writable;
    if (records.empty())
        return {};
    if (auto begun = begin_write(); !begun)
        return begun;
    return insert_and_commit(records);
}

StoreStatus StationStore::insert_and_commit(const std::vector<StationRecord>& records)
{
    RecordSet::Keys keys;
    keys.rowids.reserve(records.size());
    keys.qrgs.reserve(records.size());
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO zorvantab (Station, QRG, M, B) VALUES (?, ?, ?, ?)"));
    for (const StationRecord& record : records) {
        bind_fields(query, record);
        if (!query.exec())
            return end_write(query, false);
        keys.rowids.push_back(query.lastInsertId().toLongLong());
        keys.qrgs.push_back(record.QRG.value_or(std::numeric_limits<double>::quiet_NaN()));
    }
    if (auto written = end_write(query, true); !written)
        return written;
    if (keys.rowids.empty())
        return {};
    const int first = size();
    emit about_to_insert(first, first + static_cast<int>(keys.rowids.size()) - 1);
    m_set.append(std::move(keys));
    emit inserted();
    return {};
}

StoreStatus StationStore::failure(const QString& reason, const QString& detail) const
{
    QString text = QStringLiteral("Die Stationsdatei \"%1\" %2.").arg(QDir::toNativeSeparators(m_path), reason);
    if (!detail.isEmpty())
        text += QStringLiteral("\n(%1)").arg(detail);
    StoreStatus status = StoreStatus::failure(text);
    status.reason = in_short(reason);
    return status;
}

StoreStatus StationStore::write(const std::function<bool(QSqlQuery&)>& work)
{
    if (auto writable = check_writable(); !writable)
        return writable;
    if (auto begun = begin_write(); !begun)
        return begun;
    QSqlQuery query(m_db);
    const bool ok = work(query);
    return end_write(query, ok);
}

// A deferred begin that reads first cannot wait for another program's write lock:
// SQLite refuses it at once. Taking the lock at the begin lets the busy timeout apply.
StoreStatus StationStore::begin_write()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return sql_failure(query.lastError());
    return {};
}

StoreStatus StationStore::end_write(QSqlQuery& query, bool ok)
{
    const QSqlError error = query.lastError();
    query.finish();
    if (ok && m_db.commit())
        return {};
    const QSqlError reported = ok ? m_db.lastError() : error;
    m_db.rollback();
    return sql_failure(reported);
}

StoreStatus StationStore::rows_failure() const
{
    return failure(reason_for(m_rows->error_code()), m_rows->error_text());
}

StoreStatus StationStore::sql_failure(const QSqlError& error) const
{
    return failure(reason_for(error), error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

namespace {

// A station's name with its frequency to the Hz: two stations are the same when these are.
QString station_key(const QString& name, const std::optional<double>& khz)
{
    // Beyond any frequency a receiver has, the number itself stands.
    constexpr double highest_whole_khz = 1e12;
    QString hz;
    if (khz)
        hz = std::abs(*khz) < highest_whole_khz ? QString::number(std::llround(*khz * 1000.0))
                                                : QString::number(*khz, 'g', 17);
    return hz + u'|' + name;
}

} // namespace

StoreStatus StationStore::append_absent(const std::vector<StationRecord>& records,
                                        std::vector<std::size_t>& duplicates)
{
    if (auto writable = check_writable(); !writable)
        return writable;
    QSet<QString> incoming;
    for (const StationRecord& record : records)
        incoming.insert(station_key(record.Station, record.QRG));
    // The file is read inside the write transaction, so no other program adds a
    // station between the look and the write. Only the list's keys are held: a long
    // file costs one pass, and memory only for the list.
    if (auto begun = begin_write(); !begun)
        return begun;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Station, QRG FROM zorvantab")))
        return end_write(query, false);
    QSet<QString> present;
    while (query.next()) {
        const QString key = station_key(query.value(0).toString(), qrg_of(query.value(1)));
        if (incoming.contains(key))
            present.insert(key);
    }
    if (query.lastError().isValid())
        return end_write(query, false);
    query.finish();
    std::vector<StationRecord> absent;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString key = station_key(records[i].Station, records[i].QRG);
        if (present.contains(key)) {
            duplicates.push_back(i);
            continue;
        }
        present.insert(key);
        absent.push_back(records[i]);
    }
    return insert_and_commit(absent);
}

StoreStatus StationStore::for_each_in_file(const std::function<void(const StationRecord&)>& visit,
                                           int& unreadable) const
{
    unreadable = 0;
    if (!is_open())
        return check_writable();
    if (is_damaged())
        return for_each_readable(visit, unreadable, std::numeric_limits<qint64>::min());
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT rowid, Station, QRG, M, B FROM zorvantab ORDER BY rowid")))
        return sql_failure(query.lastError());
    qint64 last = std::numeric_limits<qint64>::min();
    while (query.next()) {
        last = query.value(0).toLongLong();
        visit(StationRecord{query.value(1).toString(), qrg_of(query.value(2)), query.value(3).toString(),
                            query.value(4).toString()});
    }
    const QSqlError error = query.lastError();
    if (!error.isValid())
        return {};
    if (!damage_code(error.nativeErrorCode().toInt()))
        return sql_failure(error);
    // Damage met on the way: the rest is read row by row, so a bad page costs its rows.
    note_damage(QStringLiteral("eine Seite lässt sich nicht lesen (%1)").arg(error.databaseText()));
    return for_each_readable(visit, unreadable, last);
}

// A damaged file is read row by row, by the rowids that read correctly when it was
// opened: a bad page costs the rows on it, not the rest of the list.
StoreStatus StationStore::for_each_readable(const std::function<void(const StationRecord&)>& visit,
                                            int& unreadable, qint64 after) const
{
    std::vector<qint64> rowids;
    rowids.reserve(static_cast<std::size_t>(size()));
    for (int position = 0; position < size(); ++position) {
        if (const qint64 rowid = m_set.rowid_at(position); rowid != 0 && rowid > after)
            rowids.push_back(rowid);
    }
    std::sort(rowids.begin(), rowids.end());
    unreadable = m_skipped_rows;
    for (qint64 rowid : rowids) {
        const auto read = m_rows->read(rowid);
        if (read)
            visit(*read);
        else if (m_rows->read_failed())
            ++unreadable;
    }
    return {};
}

} // namespace zorvan
