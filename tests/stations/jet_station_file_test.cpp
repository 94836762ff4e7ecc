// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_contents.h"
#include "jet_fixture.h"
#include "jet_station_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace zorvan {
namespace {

using testing::column;
using testing::exported_null;
using testing::exported_rows;
using testing::one_row;
using testing::one_table;
using testing::station_columns;
using testing::write_jet;

// Page size as an int; offsets passed to damage are built from it and widened to qint64 where they
// could be large.
constexpr int page_size = 4096;

// Builds the expected JetStation from name, frequency in kHz, M and B. A nullopt stands for a NULL
// field in the file.
JetStation jet(std::optional<QString> name, std::optional<double> khz, std::optional<QString> mode,
               std::optional<QString> bandwidth)
{
    return {std::move(name), khz, std::move(mode), std::move(bandwidth)};
}

// Overwrites bytes of a file in place, as damage on the disk would.
void damage(const QString& path, qint64 at, const QByteArray& bytes)
{
    // The file is opened read-write so that it is not cut. A failed ASSERT returns only from this
    // helper, so the calling test goes on and fails later on the read result.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    file.write(bytes);
}

// One column layout with one row. `exported` is what mdb-export shows for the written row; it
// checks the file is readable by libmdb before our own reader's result is compared.
struct TypeCase {
    const char* what;
    QJsonArray columns;
    QJsonArray row;
    JetStation expected;
    QStringList exported;
    // 0 writes no key; any other value is inserted as the file's encode_key.
    int encode_key = 0;
    // Jet version written into the file, 3 or 4.
    int jet = 4;
};

std::vector<TypeCase> type_cases()
{
    // 11 characters repeated 900 times make 9900 characters; the memo cannot sit on one long-value
    // page and spreads over several, as the case names say.
    const QString long_name = QStringLiteral("Sender Süd ").repeated(900);
    // 14 characters repeated 2000 times make 28000 characters, more than libmdb's 16 KiB memo
    // limit.
    const QString over_16_kib = QStringLiteral("Weltfunk Nord ").repeated(2000);
    const QJsonObject compressed{{"size", 50}, {"compressed", true}};
    const QJsonObject plain{{"size", 50}, {"compressed", false}};
    // A Single holds 9450.1 as the float nearest it, so the expected frequency is double{9450.1F}
    // and mdb-export shows 9450.0996. A text QRG "9450,5" with a decimal comma reads as 9450.5,
    // and a Jet 3 Currency is shown with four decimals.
    return {
        {"Double, compressed text with umlauts, text M and B",
         station_columns(),
         {"Rundfunk ä ö ü ß é", 9450.5, "2", "6"},
         jet("Rundfunk ä ö ü ß é", 9450.5, "2", "6"),
         {"Rundfunk ä ö ü ß é", "9450.5", "2", "6"}},
        {"Single, uncompressed Cyrillic text, Byte M and B",
         {column("Station", "text", plain), column("QRG", "single"), column("M", "byte"), column("B", "byte")},
         {"Радио Москва", 9450.1, 3, 1},
         jet("Радио Москва", double{9450.1F}, "3", "1"),
         {"Радио Москва", "9450.0996", "3", "1"}},
        {"Currency, CJK memo, Integer M and B",
         {column("Station", "memo"), column("QRG", "money"), column("M", "int"), column("B", "int")},
         {"中国国际广播电台", "9450.1234", 4, 12},
         jet("中国国际广播电台", 9450.1234, "4", "12"),
         {"中国国际广播电台", "9450.1234", "4", "12"}},
        {"Decimal, a memo over several long-value pages, Long M and B",
         {column("Station", "memo"), column("QRG", "numeric", {{"precision", 18}, {"scale", 3}}),
          column("M", "long"), column("B", "long")},
         {long_name, "11700.125", 5, 7},
         jet(long_name, 11700.125, "5", "7"),
         {long_name, "11700.125", "5", "7"}},
        {"a memo whose text is over libmdb's 16 KiB",
         {column("Station", "memo"), column("QRG", "double"), column("M", "byte"), column("B", "byte")},
         {over_16_kib, 9450.0, 2, 6},
         jet(over_16_kib, 9450.0, "2", "6"),
         {over_16_kib, "9450", "2", "6"}},
        {"Long",
         {column("Station", "text", compressed), column("QRG", "long"), column("M", "text", compressed),
          column("B", "text", compressed)},
         {"Küstenfunk", 7100, "1", "3"},
         jet("Küstenfunk", 7100.0, "1", "3"),
         {"Küstenfunk", "7100", "1", "3"}},
        {"Integer",
         {column("Station", "text", compressed), column("QRG", "int"), column("M", "byte"), column("B", "byte")},
         {"Deutsche Welle", 6075, 2, 6},
         jet("Deutsche Welle", 6075.0, "2", "6"),
         {"Deutsche Welle", "6075", "2", "6"}},
        {"Text with a decimal comma",
         {column("Station", "text", compressed), column("QRG", "text", compressed), column("M", "byte"),
          column("B", "byte")},
         {"Radio Eins", "9450,5", 2, 6},
         jet("Radio Eins", 9450.5, "2", "6"),
         {"Radio Eins", "9450,5", "2", "6"}},
        {"Memo with a decimal point",
         {column("Station", "text", compressed), column("QRG", "memo"), column("M", "byte"), column("B", "byte")},
         {"Radio Zwei", "15770.25", 2, 6},
         jet("Radio Zwei", 15770.25, "2", "6"),
         {"Radio Zwei", "15770.25", "2", "6"}},
        {"pages encoded with a database key",
         station_columns(),
         {"Verschlüsselt", 9450.0, "2", "6"},
         jet("Verschlüsselt", 9450.0, "2", "6"),
         {"Verschlüsselt", "9450", "2", "6"},
         0x5A17C0DE},
        {"Jet 3: Windows-1252 text, Double, Byte M and B",
         {column("Station", "text", compressed), column("QRG", "double"), column("M", "byte"), column("B", "byte")},
         {"Rundfunk ä ö ü ß é €", 9450.5, 2, 6},
         jet("Rundfunk ä ö ü ß é €", 9450.5, "2", "6"),
         {"Rundfunk ä ö ü ß é €", "9450.5", "2", "6"},
         0,
         3},
        {"Jet 3: a memo over several long-value pages, Currency, text M and B",
         {column("Station", "memo"), column("QRG", "money"), column("M", "text", {{"size", 1}}), column("B", "text", {{"size", 1}})},
         {long_name, "7100.25", "2", "6"},
         jet(long_name, 7100.25, "2", "6"),
         {long_name, "7100.2500", "2", "6"},
         0,
         3},
    };
}

class JetStationFileTest : public ::testing::Test {
protected:
    QString write(const QJsonObject& spec, const QString& name = QStringLiteral("zorvan.mdb"))
    {
        return write_jet(dir.filePath(name), spec);
    }

    QTemporaryDir dir;
};

TEST_F(JetStationFileTest, ReadsEachColumnTypeAnOldFileMayHave)
{
    // Each case writes a fresh one-row file over the last one. A case with all four columns known
    // must give its station and leave no extra column and no rejected row.
    for (const TypeCase& c : type_cases()) {
        SCOPED_TRACE(c.what);
        QJsonObject spec = one_table(c.columns, one_row(c.row));
        if (c.encode_key != 0)
            spec.insert("encode_key", c.encode_key);
        spec.insert("jet", c.jet);
        const QString path = write(spec);
        EXPECT_EQ(exported_rows(path), std::vector<QStringList>{c.exported});
        const JetStations read = JetStationFile::read(path);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.stations, std::vector<JetStation>{c.expected});
        EXPECT_TRUE(read.extra_columns.isEmpty());
        EXPECT_TRUE(read.rows_left.empty());
    }
}

TEST_F(JetStationFileTest, NullsStayNullAndEmptyTextsStayEmpty)
{
    // The first row is all NULL; the second has empty texts with a frequency.
    const QString path = write(one_table(station_columns(), {QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()},
                                                             QJsonArray{"", 9450.0, "", ""}}));
    // mdb-export writes a text of no characters as it writes NULL; the row's null mask does not.
    EXPECT_EQ(exported_rows(path), (std::vector<QStringList>{{exported_null, exported_null, exported_null, exported_null},
                                                             {exported_null, "9450", exported_null, exported_null}}));
    const JetStations read = JetStationFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // The reader goes by the row's null mask, so NULL stays nullopt while an empty text becomes an
    // empty QString, unlike mdb-export above.
    EXPECT_EQ(read.stations, (std::vector<JetStation>{jet(std::nullopt, std::nullopt, std::nullopt, std::nullopt),
                                                      jet(QString(""), 9450.0, QString(""), QString(""))}));
}

// Jet marks a deleted row with 0x8000 in its offset entry (with 0x4000 beside it or not)
// and a row moved to another page with 0x4000 alone; libmdb 1.0.0 reads the flags the other
// way round, and its mdb-export shows the rows with 0x8000 alone and a moved row where it
// went. So the cross-check leaves out "Gelöscht A" and compares without order.
TEST_F(JetStationFileTest, DeletedRowsAreLeftOutWhicheverFlagMarksThemAndMovedRowsTakenInTheirPlace)
{
    // `row` builds a live row, and `deleted` builds the same values marked with the given
    // offset-entry flags.
    const auto row = [](const char* name, double khz) { return QJsonArray{name, khz, "2", "6"}; };
    const auto deleted = [&](const char* name, double khz, const char* flags) {
        return QJsonObject{{"values", row(name, khz)}, {"deleted", flags}};
    };
    // Both Jet versions keep the same flag rules.
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        // Eight rows are written: three deleted with different flags, one moved, and four plain
        // ones in between.
        QJsonObject spec = one_table(station_columns(),
                                     {row("Eins", 1000), deleted("Gelöscht A", 2000, "0x8000"), row("Zwei", 3000),
                                      deleted("Gelöscht B", 4000, "0x4000"), row("Drei", 5000), deleted("Gelöscht C", 6000, "0xC000"),
                                      QJsonObject{{"values", row("Verschoben", 7000)}, {"moved", true}}, row("Vier", 8000)});
        spec.insert("jet", version);
        const QString path = write(spec);
        std::vector<QStringList> exported = exported_rows(path);
        // Sorted because mdb-export shows the moved row where it went, not where its entry stands.
        std::erase_if(exported, [](const QStringList& fields) { return fields.value(0) == QStringLiteral("Gelöscht A"); });
        std::sort(exported.begin(), exported.end());
        EXPECT_EQ(exported, (std::vector<QStringList>{{"Drei", "5000", "2", "6"}, {"Eins", "1000", "2", "6"}, {"Verschoben", "7000", "2", "6"},
                                                      {"Vier", "8000", "2", "6"}, {"Zwei", "3000", "2", "6"}}));

        const JetStations read = JetStationFile::read(path);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.stations, (std::vector<JetStation>{jet("Eins", 1000, "2", "6"), jet("Zwei", 3000, "2", "6"), jet("Drei", 5000, "2", "6"),
                                                          jet("Verschoben", 7000, "2", "6"), jet("Vier", 8000, "2", "6")}));
        // Rows are numbered from 1 among the rows read: the deleted rows take no number, and the
        // moved row gets number 4, the place of its entry.
        EXPECT_EQ(read.rows, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_TRUE(read.rows_left.empty());
        // Deleted rows are not counted as missing.
        EXPECT_EQ(read.rows_missing, 0);
    }
}

// One row a page, so that the table's page map no longer fits in its definition and points
// to map pages of its own.
QJsonObject many_pages(int rows)
{
    // Row i has frequency 1000 + i * 0.5, M i % 10 and B i % 4, so each row can be rebuilt from
    // its index in the checks.
    QJsonArray values;
    for (int i = 0; i < rows; ++i)
        values.append(QJsonArray{QStringLiteral("Sender %1").arg(i), 1000 + i * 0.5, QString::number(i % 10), QString::number(i % 4)});
    QJsonObject spec = one_table(station_columns(), values);
    // QJsonObject and QJsonArray hold values, not references, so the first table is taken out,
    // given rows_per_page and put back at each level.
    QJsonArray tables = spec["tables"].toArray();
    QJsonObject table = tables[0].toObject();
    table.insert("rows_per_page", 1);
    tables[0] = table;
    spec["tables"] = tables;
    return spec;
}

// 600 rows at one a page give 600 data pages, enough for the page map to need map pages of its
// own.
constexpr int spread_rows = 600;

TEST_F(JetStationFileTest, RowsOverManyPagesComeInTheTablesOrder)
{
    const QString path = write(many_pages(spread_rows));
    const std::vector<QStringList> exported = exported_rows(path);
    const JetStations read = JetStationFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(exported.size(), std::size_t{spread_rows});
    ASSERT_EQ(read.stations.size(), std::size_t{spread_rows});
    // Both our reader and mdb-export must give the rows in the order they were written; the first
    // difference stops the test with its row number.
    for (int i = 0; i < spread_rows; ++i) {
        const JetStation expected = jet(QStringLiteral("Sender %1").arg(i), 1000 + i * 0.5, QString::number(i % 10), QString::number(i % 4));
        ASSERT_EQ(read.stations[i], expected) << "row " << i;
        ASSERT_EQ(exported[i].value(0), *expected.Station) << "row " << i;
    }
}

TEST_F(JetStationFileTest, APageLibmdbPassesOverIsNamedAsMissingRows)
{
    const QString path = write(many_pages(spread_rows));
    constexpr int data_page = 10;  // the table's rows are on pages 4 to 603, one a page
    // Zeroing the first byte of page 10 loses the row on it: page 4 holds row 0, so page 10 holds
    // row 6. The read still succeeds with 599 stations, and rows_missing reports the lost row.
    damage(path, qint64{data_page} * page_size, QByteArray(1, '\0'));
    const JetStations read = JetStationFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.stations.size(), std::size_t{spread_rows - 1});
    EXPECT_EQ(read.rows_missing, 1);
}

TEST_F(JetStationFileTest, ColumnNamesMatchWithoutCaseAndExtraColumnsAreNamed)
{
    const QJsonArray columns{column("STATION", "text", {{"size", 50}}), column("Bemerkung", "memo"), column("qrg", "double"),
                             column("m", "byte"), column("b", "byte"), column("Sendezeit", "text", {{"size", 20}})};
    // Table and column names differ from zorvantab, Station, QRG, M and B only in case, and two
    // extra columns stand between and after them.
    const QString path = write(one_table(columns, one_row({"Radio Eins", "täglich", 9450.0, 2, 6, "18-20"}), "ZorvanTab"));
    EXPECT_EQ(exported_rows(path, "ZorvanTab"), (std::vector<QStringList>{{"Radio Eins", "täglich", "9450", "2", "6", "18-20"}}));
    const JetStations read = JetStationFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.stations, std::vector<JetStation>{jet("Radio Eins", 9450.0, "2", "6")});
    // Extra columns are named in table order; their values are not taken.
    EXPECT_EQ(read.extra_columns, (QStringList{"Bemerkung", "Sendezeit"}));
}

TEST_F(JetStationFileTest, ARowWhoseFrequencyIsNoNumberIsNamedAndTheOthersTaken)
{
    const QJsonArray columns{column("Station", "text", {{"size", 50}}), column("QRG", "text", {{"size", 20}}),
                             column("M", "byte"), column("B", "byte")};
    // "1.234,5" reads as 1234.5, the dot grouping thousands before a decimal comma; "unbekannt" is
    // no number.
    const QString path = write(one_table(columns, {QJsonArray{"Sender Eins", "9450,5", 2, 6}, QJsonArray{"Sender Zwei", "unbekannt", 2, 6},
                                                   QJsonArray{"Sender Drei", "1.234,5", 2, 6}}));
    const JetStations read = JetStationFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.stations, (std::vector<JetStation>{jet("Sender Eins", 9450.5, "2", "6"), jet("Sender Drei", 1234.5, "2", "6")}));
    EXPECT_EQ(read.rows, (std::vector<int>{1, 3}));
    ASSERT_EQ(read.rows_left.size(), 1U);
    EXPECT_EQ(read.rows_left[0].line, 2);
    EXPECT_EQ(read.rows_left[0].reason, QStringLiteral("QRG \"unbekannt\" ist keine Frequenz (Sender Zwei)"));
}

// Another program holding a lock on a range of a file, as Access and the Jet engine lock
// their database and its lock file beside it, until it ends.
class LockHolder {
public:
    // Starts python3 to open the file, take an exclusive lockf of one byte at `start`, print a
    // line and then wait on its standard input. Waiting up to 30 s for that line means the lock is
    // held once hold returns.
    void hold(const QString& path, qint64 start)
    {
        m_holder.start(QStringLiteral("python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import fcntl, sys\n"
                                       "f = open(sys.argv[1], 'rb+')\n"
                                       "fcntl.lockf(f, fcntl.LOCK_EX, 1, int(sys.argv[2]))\n"
                                       "print('locked', flush=True)\n"
                                       "sys.stdin.read()\n"),
                        path, QString::number(start)});
        EXPECT_TRUE(m_holder.waitForReadyRead(30'000)) << m_holder.readAllStandardError().toStdString();
    }
    // Closing the holder's input ends its read, so the script exits and its lock goes with it; the
    // destructor waits for that.
    ~LockHolder()
    {
        m_holder.closeWriteChannel();
        m_holder.waitForFinished();
    }

private:
    QProcess m_holder;
};

struct BadCase {
    const char* what;
    // Makes the file in the folder given and gives its path.
    std::function<QString(const QDir&)> make;
    // A text that the read's error must contain for this case.
    QString cause;
};

// Writes a valid one-row station file named zorvan.mdb and gives its path.
QString good_file(const QDir& dir)
{
    return write_jet(dir.filePath("zorvan.mdb"), one_table(station_columns(), one_row({"Radio Eins", 9450.0, "2", "6"})));
}

std::vector<BadCase> bad_cases()
{
    // The Jet engine locks ranges far beyond the end of its files.
    constexpr qint64 jet_lock_range = 0x10000000;
    // Shared by every `locked` call and kept alive by the returned make functions. The holders,
    // and with them the locks, stay until the case list is destroyed after the test loop.
    const auto locks = std::make_shared<std::vector<std::unique_ptr<LockHolder>>>();
    // Locks one byte far past the file's end, where Jet places its locks, and gives the path back
    // unchanged.
    const auto locked = [locks](const QString& path) {
        locks->push_back(std::make_unique<LockHolder>());
        locks->back()->hold(path, jet_lock_range);
        return path;
    };
    // Makes a file whose zorvantab has the given columns and no rows.
    const auto with_columns = [](QJsonArray columns) {
        return [columns](const QDir& dir) {
            return write_jet(dir.filePath("zorvan.mdb"), one_table(columns, {}));
        };
    };
    return {
        {"missing", [](const QDir& dir) { return dir.filePath("zorvan.mdb"); }, "gibt es nicht"},
        {"a folder",
         [](const QDir& dir) {
             // A directory named like the database.
             dir.mkdir("zorvan.mdb");
             return dir.filePath("zorvan.mdb");
         },
         "ist ein Verzeichnis"},
        {"empty", [](const QDir& dir) { return testing::write_file(dir.filePath("zorvan.mdb"), {}); }, "ist leer"},
        {"a SQLite file",
         [](const QDir& dir) { return testing::write_file(dir.filePath("zorvan.mdb"), QByteArray("SQLite format 3\0", 16).leftJustified(4096, '\0')); },
         "ist keine Jet-Datenbank"},
        {"a database of a later Access",
         [](const QDir& dir) {
             // A first page with the ACE signature instead of Jet's, padded to three pages so that
             // size alone does not reject it.
             QByteArray page = QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21).leftJustified(3 * 4096, '\0');
             return testing::write_file(dir.filePath("zorvan.mdb"), page);
         },
         "ist keine Jet-Datenbank"},
        {"cut off inside a page",
         [](const QDir& dir) {
             const QString path = good_file(dir);
             // Removing 100 bytes leaves the file ending inside its last page.
             QFile::resize(path, QFileInfo(path).size() - 100);
             return path;
         },
         "ist unvollständig"},
        {"encoded with a key it does not name",
         [](const QDir& dir) {
             QJsonObject spec = one_table(station_columns(), one_row({"Radio Eins", 9450.0, "2", "6"}));
             // The writer encodes pages with this key but leaves it out of the header, so the
             // pages cannot be decoded.
             spec.insert("broken_key", 0x5A17C0DE);
             return write_jet(dir.filePath("zorvan.mdb"), spec);
         },
         "ist verschlüsselt oder beschädigt"},
        {"a real Access file without zorvantab",
         [](const QDir& dir) {
             const QString path = dir.filePath("zorvan.mdb");
             // A real Jet file in a fresh folder that has no zorvantab table.
             QFile::copy(QStringLiteral(ZORVAN_TEST_DATA "/DateTestDatabase.mdb"), path);
             return path;
         },
         "enthält keine Tabelle zorvantab"},
        {"no QRG column",
         with_columns({column("Station", "text", {{"size", 50}}), column("M", "byte"), column("B", "byte")}),
         "hat in der Tabelle zorvantab keine Spalte \"QRG\""},
        {"M a Double",
         with_columns({column("Station", "text", {{"size", 50}}), column("QRG", "double"), column("M", "double"), column("B", "byte")}),
         "eine Spalte \"M\" vom Typ Double"},
        {"Station a number",
         with_columns({column("Station", "long"), column("QRG", "double"), column("M", "byte"), column("B", "byte")}),
         "eine Spalte \"Station\" vom Typ Long Integer"},
        {"a row's place beyond its page",
         [](const QDir& dir) {
             const QString path = good_file(dir);
             constexpr int first_data_page = 4;
             constexpr int first_row_offset = 14;
             // Writes 0x1fff, low byte first, into the first row's offset entry on page 4. That
             // place is 8191, past the end of a 4096-byte page.
             damage(path, first_data_page * page_size + first_row_offset, QByteArray("\xff\x1f", 2));
             return path;
         },
         "ist beschädigt, Seite 4 der Tabelle zorvantab ist nicht lesbar"},
        // The only row of page 4 ends the page; its end holds the null mask, the count of
        // variable fields and their starts from the last: Station's is 5 bytes before the end.
        {"a field of negative size",
         [](const QDir& dir) {
             const QString path = good_file(dir);
             // Page 4 ends at byte 5 * 4096; Station's start sits 5 bytes before that.
             constexpr qint64 station_start = 5 * page_size - 5;
             // Reads the entry before Station's start, which is M's start, together with Station's
             // own start.
             const QByteArray starts = testing::read_file(path).mid(station_start - 2, 4);
             const auto m_start = static_cast<quint8>(starts[0]) | static_cast<quint8>(starts[1]) << 8;
             // Sets Station's start 2 bytes after M's start, so the field would end before it
             // begins.
             damage(path, station_start, QByteArray(1, static_cast<char>(m_start + 2)) + QByteArray(1, static_cast<char>((m_start + 2) >> 8)));
             return path;
         },
         "ist beschädigt, Seite 4 der Tabelle zorvantab ist nicht lesbar"},
        {"a field starting beyond its page",
         [](const QDir& dir) {
             const QString path = good_file(dir);
             // Station's start becomes 0x1000, which is 4096, beyond the end of its 4096-byte
             // page.
             damage(path, 5 * page_size - 5, QByteArray("\x00\x10", 2));
             return path;
         },
         "ist beschädigt, Seite 4 der Tabelle zorvantab ist nicht lesbar"},
        {"locked by another program", [locked](const QDir& dir) { return locked(good_file(dir)); }, "ist gesperrt"},
        {"its lock file held by another program",
         [locked](const QDir& dir) {
             // Holds a lock on zorvan.ldb beside the database, not on the database itself.
             locked(testing::write_file(dir.filePath("zorvan.ldb"), QByteArray(64, '\0')));
             return good_file(dir);
         },
         "ist gesperrt"},
    };
}

TEST_F(JetStationFileTest, BadInputGivesOneMessageNamingTheFileAndTheCauseAndChangesNothing)
{
    for (const BadCase& c : bad_cases()) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so locks, lock files and directories from one case cannot
        // reach the next.
        QTemporaryDir folder;
        const QDir place(folder.path());
        const QString path = c.make(place);
        // The folder's entries and the file's bytes are recorded before the read. A path that is
        // no file is compared as empty bytes.
        const QStringList before = place.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const bool is_file = QFileInfo(path).isFile();
        const QByteArray bytes = is_file ? testing::read_file(path) : QByteArray();

        const JetStations read = JetStationFile::read(path);
        EXPECT_FALSE(read.ok());
        // The error names the native path as given, and holds the case's cause as well.
        EXPECT_TRUE(read.error.contains(QDir::toNativeSeparators(path))) << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(c.cause)) << read.error.toStdString();
        EXPECT_TRUE(read.stations.empty());
        // A failed read must leave no new entry in the folder, such as a lock file, and must not
        // change the file.
        EXPECT_EQ(place.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(is_file ? testing::read_file(path) : QByteArray(), bytes);
    }
}

// Jet leaves a dropped table's catalog row marked deleted with 0x8000, which libmdb reads
// as live: a zorvantab dropped and made anew is in the catalog twice, the dropped one first.
TEST_F(JetStationFileTest, TheLiveTableIsReadNotADroppedOneOfTheSameName)
{
    // `dropped` and `live` share the name zorvantab, with the dropped one written first. `gone` is
    // a dropped table on its own.
    const QJsonObject dropped{{"name", "zorvantab"}, {"columns", station_columns()}, {"dropped", true},
                              {"rows", one_row({"Alt und gelöscht", 1000.0, "2", "6"})}};
    const QJsonObject live{{"name", "zorvantab"}, {"columns", station_columns()}, {"rows", one_row({"Radio Eins", 9450.0, "2", "6"})}};
    const QJsonObject gone{{"name", "zorvantab"}, {"columns", station_columns()}, {"dropped", true},
                           {"rows", one_row({"Radio Eins", 9450.0, "2", "6"})}};
    const QString path = write({{"tables", QJsonArray{dropped, live}}});
    const JetStations read = JetStationFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.stations, std::vector<JetStation>{jet("Radio Eins", 9450.0, "2", "6")});

    // With only a dropped zorvantab, the file counts as having no such table.
    const JetStations only_dropped = JetStationFile::read(write({{"tables", QJsonArray{gone}}}, "dropped.mdb"));
    EXPECT_TRUE(only_dropped.error.contains(QStringLiteral("enthält keine Tabelle zorvantab"))) << only_dropped.error.toStdString();
}

// A lock file no program holds is what a crash of the old console leaves behind.
TEST_F(JetStationFileTest, ALockFileNoProgramHoldsIsNoLock)
{
    const QString path = write(one_table(station_columns(), one_row({"Radio Eins", 9450.0, "2", "6"})));
    // A lock file with no program holding it, beside a valid database, does not count as a lock.
    testing::write_file(QFileInfo(path).dir().filePath("zorvan.ldb"), QByteArray(64, '\0'));
    const JetStations read = JetStationFile::read(path);
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.stations.size(), 1U);
}

TEST(JetSignature, AJetThreeOrFourFirstPageIsRecognised)
{
    // 20 bytes: the first four bytes and "Standard Jet DB" ending in a zero byte. The byte after
    // them decides: 0x00 and 0x01 are recognised and 0x02 is not, and the 20 bytes alone are too
    // short.
    const QByteArray jet = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    const struct {
        QByteArray bytes;
        bool is_jet;
    } cases[] = {
        {jet + QByteArray("\x00", 1), true},
        {jet + QByteArray("\x01", 1), true},
        {jet + QByteArray("\x02", 1), false},
        {QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21), false},
        {QByteArray("SQLite format 3\0\0\0\0\0\0", 21), false},
        {jet, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JetStationFile::is_jet(c.bytes), c.is_jet) << c.bytes.toHex().toStdString();
    // The same check run on a real file's first bytes.
    EXPECT_TRUE(JetStationFile::is_jet_file(QStringLiteral(ZORVAN_TEST_DATA "/DateTestDatabase.mdb")));
}

} // namespace
} // namespace zorvan
