// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_csv.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvan {
namespace {

ScanReading reading_with(char mode, char bandwidth)
{
    ScanReading reading;
    reading.frequency_hz = 9'450'000;
    reading.mode = mode;
    reading.bandwidth = bandwidth;
    reading.level = 45.5;
    reading.utc = QDateTime::fromString(QStringLiteral("2026-12-14T18:30:30Z"), Qt::ISODate);
    return reading;
}

// Mode and bandwidth go out as the level log writes them; a character a damaged frame
// put there is quoted as the station list quotes, so every line keeps its five fields.
TEST(ScanCsv, WritesTheKeyDigitsAndQuotesWhatWouldSplitALine)
{
    struct Case {
        char mode;
        char bandwidth;
        const char* line;
    };
    const Case cases[] = {
        {'2', '6', "2026-12-14T18:30:30Z;9450.00;2;6;45.5\n"},
        {0, 0, "2026-12-14T18:30:30Z;9450.00;;;45.5\n"},
        {';', '"', "2026-12-14T18:30:30Z;9450.00;\";\";\"\"\"\";45.5\n"},
        {'#', '\n', "2026-12-14T18:30:30Z;9450.00;\"#\";\"\n\";45.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray text = scan_csv({reading_with(c.mode, c.bandwidth)});
        EXPECT_EQ(text.toStdString(), std::string("utc;kHz;mode;bandwidth;level\n") + c.line);
    }
}

} // namespace
} // namespace zorvan
