// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jet_station_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace zorvan {

inline void PrintTo(const JetStation& station, std::ostream* out)
{
    const auto text = [](const std::optional<QString>& value) {
        return value ? "\"" + value->toStdString() + "\"" : std::string("NULL");
    };
    *out << "{" << text(station.Station) << ", "
         << (station.QRG ? QString::number(*station.QRG, 'g', 17).toStdString() : "NULL") << ", "
         << text(station.M) << ", " << text(station.B) << "}";
}

} // namespace zorvan

namespace zorvan::testing {

// How mdb-export writes a NULL in the cross-checks; no fixture holds this text.
inline const QString exported_null = QStringLiteral("<NULL>");

// Runs a program to its end; its standard output, or a failure naming what went wrong.
inline QByteArray run_program(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60'000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Writes a Jet 4.0 file as `spec` describes it (see tests/jet_writer/jet_writer.py).
inline QString write_jet(const QString& path, const QJsonObject& spec)
{
    const QString spec_path = path + QStringLiteral(".json");
    QFile file(spec_path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(spec).toJson());
    file.close();
    run_program(QStringLiteral("python3"), {QStringLiteral(ZORVAN_JET_WRITER), spec_path, path});
    return path;
}

// A spec of one table zorvantab (or the name given) with these columns and rows.
inline QJsonObject one_table(const QJsonArray& columns, const QJsonArray& rows,
                             const QString& name = QStringLiteral("zorvantab"))
{
    return {{"tables", QJsonArray{QJsonObject{{"name", name}, {"columns", columns}, {"rows", rows}}}}};
}

// Rows holding just this row: braces around a single QJsonArray copy it instead.
inline QJsonArray one_row(const QJsonArray& row)
{
    QJsonArray rows;
    rows.append(row);
    return rows;
}

inline QJsonObject column(const QString& name, const QString& type, const QJsonObject& more = {})
{
    QJsonObject result = more;
    result.insert("name", name);
    result.insert("type", type);
    return result;
}

// The usual columns of an old station file.
inline QJsonArray station_columns()
{
    return {column("Station", "text", {{"size", 50}, {"compressed", true}}), column("QRG", "double"),
            column("M", "text", {{"size", 1}}), column("B", "text", {{"size", 1}})};
}

// Sets the second half of the data pages of the first table written (its definition on
// page 3) to zeros, as a copy that lost them leaves a file: libmdb passes over them.
inline void lose_half_the_rows(QByteArray& bytes)
{
    constexpr qint64 page_size = 4096;
    constexpr char data_page = 1;
    const QByteArray owner("\x03\x00\x00\x00", 4);
    std::vector<qint64> pages;
    for (qint64 page = 3; page < bytes.size() / page_size; ++page) {
        if (bytes[page * page_size] == data_page && bytes.mid(page * page_size + 4, 4) == owner)
            pages.push_back(page);
    }
    for (std::size_t i = pages.size() / 2; i < pages.size(); ++i)
        bytes.replace(pages[i] * page_size, page_size, QByteArray(page_size, '\0'));
}

// The rows of a table as Debian's mdb-export, an independent reader, sees them: one list
// of field texts a row, NULL as `exported_null`.
inline std::vector<QStringList> exported_rows(const QString& path, const QString& table = QStringLiteral("zorvantab"))
{
    const QByteArray out = run_program(QStringLiteral("mdb-export"),
                                       {"-H", "-Q", "-d", "\t", "-0", exported_null, path, table});
    std::vector<QStringList> rows;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts))
        rows.push_back(line.split('\t'));
    return rows;
}

} // namespace zorvan::testing
