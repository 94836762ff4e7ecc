#include "station_exchange_command.h"

#include "station_exchange.h"
#include "station_file.h"

#include <QDir>

namespace zorvan {

namespace {

constexpr int failed = 1;

CommandOutcome import_list(StationStore& store, const CommandLine& command)
{
    const ListReading reading = read_station_list(command.list_file, command.list_format);
    if (!reading.error.isEmpty())
        return {failed, {}, reading.error + QStringLiteral(" --format csv oder --format gqrx gibt das Format vor.")};
    const ImportResult result = import_station_list(store, reading, command.import_partial);
    if (!result.status) {
        QString text = result.status.message;
        if (!result.refused.empty())
            text += QStringLiteral("\n--import-partial übernimmt die übrigen Zeilen.");
        return {failed, {}, text};
    }
    return {0, result.summary(), {}};
}

CommandOutcome export_list(const StationStore& store, const CommandLine& command)
{
    const ListFormat format = command.list_format.value_or(export_format_for(command.list_file));
    const ExportResult result = export_station_list(store, command.list_file, format);
    if (!result.status)
        return {failed, {}, result.status.message};
    return {0, result.summary(), {}};
}

} // namespace

CommandOutcome run_station_exchange(const CommandLine& command)
{
    StationStore store;
    QStringList problems;
    const StoreStatus opened = open_station_file(store, command.example_stations, problems);
    const QString file_line = QStringLiteral("Stationsdatei %1\n").arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(StationStore::default_file_name())));
    if (!opened)
        return {failed, {}, problems.join(u'\n')};
    CommandOutcome outcome = command.action == CommandLine::Action::Import ? import_list(store, command)
                                                                            : export_list(store, command);
    outcome.out.prepend(file_line);
    if (!problems.isEmpty())
        outcome.err.prepend(problems.join(u'\n') + u'\n');
    return outcome;
}

} // namespace zorvan
