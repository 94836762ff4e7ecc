// SPDX-License-Identifier: GPL-3.0-or-later
// Log CSV files brought in from outside: whatever the bytes, every record gives an entry
// or is refused with a reason, an entry read is one the log may keep, and what is read
// comes back alike through a write and a read.

#include "check.h"
#include "log_csv.h"

#include <cstddef>
#include <cstdint>

namespace {

using zorvan::fuzz::check;

void check_reading(const zorvan::LogCsvReading& reading, qsizetype lines)
{
    check(reading.entries.size() == reading.lines.size(), "each entry has its line");
    int previous = 0;
    for (std::size_t i = 0; i < reading.entries.size(); ++i) {
        check(zorvan::entry_error(reading.entries[i]).isEmpty(), "an entry read is one the log may keep");
        check(reading.lines[i] > previous && reading.lines[i] <= lines, "entries come in the file's order, on its lines");
        previous = reading.lines[i];
    }
    for (const auto& refused : reading.refused) {
        check(refused.line >= 1 && refused.line <= lines, "a refused line is a line of the file");
        check(!refused.reason.isEmpty(), "a refused line says why");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    const zorvan::LogCsvReading reading = zorvan::read_log_csv(file);
    check_reading(reading, file.count('\n') + 1);
    const QByteArray written = zorvan::log_csv(reading.entries);
    const zorvan::LogCsvReading again = zorvan::read_log_csv(written);
    check(again.refused.empty(), "what was written reads back without a refused line");
    check(again.entries == reading.entries, "what was written reads back as the same entries");
    check(zorvan::log_csv(again.entries) == written, "what was written is written again byte for byte");
    return 0;
}
