// SPDX-License-Identifier: GPL-3.0-or-later
#include "adif_export.h"
#include "log_samples.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zorvan {
namespace {

using Fields = QMap<QString, QString>;

// Each value is taken with QJsonValue::toString, which gives an empty string for anything that is
// not a JSON string, so a field read as a number would not match.
Fields fields_of(const QJsonObject& object)
{
    Fields fields;
    for (auto it = object.begin(); it != object.end(); ++it)
        fields.insert(it.key(), it.value().toString());
    return fields;
}

// Lists the fields in key order, for the failure message.
std::string printed(const Fields& fields)
{
    QString text;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        text += it.key() + QStringLiteral("=[") + it.value() + QStringLiteral("] ");
    return text.toStdString();
}

// What adif-parser-ts, a reader from outside the project, finds in the export; it must be
// installed (scripts/setup.sh), or the test fails.
QJsonObject read_by_adif_parser(const QByteArray& adi)
{
    // QTemporaryDir removes the directory and the file once this function returns, after node has
    // finished with them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.adi"));
    QFile file(path);
    // Returns an empty object if the file cannot be written whole; the comparisons in the test
    // then fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(adi) != adi.size())
        return {};
    // Closing flushes the bytes to disk before node opens the file.
    file.close();
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(ZORVAN_ADIF_READER), path});
    const bool finished = node.waitForFinished(30000);
    // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void. A
    // failed run still yields an empty object, so the test fails on its comparisons.
    EXPECT_TRUE(finished && node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0)
        << "node " << ZORVAN_ADIF_READER << ": " << node.errorString().toStdString() << "\n"
        << node.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

TEST(AdifReaderTest, AnOutsideReaderFindsEveryValueWritten)
{
    const QDateTime now = utc_of_text(QStringLiteral("2026-12-16T06:00:00Z"));
    const QJsonObject parsed = read_by_adif_parser(adif_file(log_samples(), QStringLiteral("1.4.0"), now).bytes);

    // The header gives ADIF version 3.1.4 whatever program version is passed in, and its timestamp
    // is the export time in the form "YYYYMMDD HHMMSS".
    const Fields header{{"text", "Zorvan console reception log"}, {"adif_ver", "3.1.4"},
                        {"programid", "ZORVAN"},                  {"programversion", "1.4.0"},
                        {"created_timestamp", "20261216 060000"}};
    EXPECT_EQ(fields_of(parsed[QStringLiteral("header")].toObject()), header);

    // Empty fields are not written at all: the unknown station has no time_off or comment. The
    // remark appears twice: in comment with each line break as "; ", and in notes with each line
    // break as CR LF. In both, the text is folded to ASCII.
    const std::vector<Fields> records{
        {{"qso_date", "20261215"},
         {"time_on", "030005"},
         {"time_off", "031459"},
         {"call", "Radio Oesterreich International"},
         {"freq", "5.97500"},
         {"mode", "AM"},
         {"swl", "Y"},
         {"comment", "Pausenzeichen, dann Nachrichten; Gruss an die Redaktion"},
         {"notes", "Pausenzeichen, dann Nachrichten\r\nGruss an die Redaktion"},
         {"app_zorvan_sinpo", "45444"},
         {"app_zorvan_language", "G"},
         {"app_zorvan_target", "CEu"},
         {"app_zorvan_itu", "AUT"},
         {"app_zorvan_level", "52"},
         {"app_zorvan_peak", "58"}},
        {{"qso_date", "20261215"},
         {"time_on", "235000"},
         {"qso_date_off", "20261216"},
         {"time_off", "002030"},
         {"call", "Radio Exterior de Espana"},
         {"freq", "9.52000"},
         {"mode", "AM"},
         {"swl", "Y"},
         {"comment", "Zeile eins; Zeile \"zwei\"; mit Semikolon; "},
         {"notes", "Zeile eins\r\nZeile \"zwei\"; mit Semikolon\r\n"},
         {"app_zorvan_sinpo", "35333"}},
        {{"qso_date", "20261216"},
         {"time_on", "010203"},
         {"call", "UNID 13840.50"},
         {"freq", "13.84050"},
         {"mode", "SSB"},
         {"submode", "LSB"},
         {"swl", "Y"},
         {"app_zorvan_sinpo", "232"},
         {"app_zorvan_level", "-3"}},
        {{"qso_date", "20261216"},
         {"time_on", "020000"},
         {"time_off", "020000"},
         {"call", "?rland Radio"},
         {"freq", "0.01000"},
         {"mode", "SSB"},
         {"submode", "USB"},
         {"swl", "Y"},
         {"comment", "#7 cafe ?"},
         {"notes", "#7 cafe ?"}},
    };
    const QJsonArray read = parsed[QStringLiteral("records")].toArray();
    // The count is asserted first, so read[i] below stays in range.
    ASSERT_EQ(static_cast<std::size_t>(read.size()), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Fields found = fields_of(read[static_cast<qsizetype>(i)].toObject());
        EXPECT_EQ(found, records[i]) << "record " << i << ": " << printed(found);
    }
}

} // namespace
} // namespace zorvan
