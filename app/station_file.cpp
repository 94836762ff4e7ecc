// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_file.h"

#include "jet_carry_over.h"
#include "jet_refusal_mark.h"
#include "jet_station_file.h"
#include "prompter.h"
#include "station_import.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace zorvan {

namespace {

bool make_new_agreed(Prompter& asker, const QString& refusal)
{
    // No is the default: the copy that went wrong may still be made again.
    return asker.ask_yes_no(QStringLiteral("Datenbank"),
                            refusal + QStringLiteral("\n\nEine neue, leere Stationsdatei an ihrer Stelle anlegen?"),
                            Prompter::Default::No, Prompter::Icon::Question);
}

// A damaged file is named as such before the operator decides, and then No is the default.
bool carry_over_agreed(Prompter& asker, const QString& path, const JetStations& old)
{
    const int count = static_cast<int>(old.stations.size());
    const QString damage = old.damage();
    return asker.ask_yes_no(QStringLiteral("Datenbank"),
                            QStringLiteral("Die Stationsdatei \"%1\" ist eine alte im Jet-Format mit %2.%3\n\n"
                                           "Ihre Stationen in eine neue Stationsdatei übernehmen? Die alte Datei bleibt "
                                           "unverändert als \"%4\" erhalten.")
                                .arg(QDir::toNativeSeparators(path),
                                     count == 1 ? QStringLiteral("1 Station") : QStringLiteral("%1 Stationen").arg(count),
                                     damage.isEmpty() ? QString() : QStringLiteral(" %1").arg(damage),
                                     QFileInfo(JetCarryOver::kept_name(path)).fileName()),
                            damage.isEmpty() ? Prompter::Default::Yes : Prompter::Default::No, Prompter::Icon::Question);
}

// Why the old file was not carried over, in a box of its own: the station section's
// word on its empty list names only the file.
void refuse(Prompter& asker, const QString& why, QStringList& problems)
{
    problems << why;
    asker.report_error(QStringLiteral("Datenbank"), why);
}

// An old station file in Jet format becomes a new one when the operator says so; until
// then the store refuses it, saying what it is.
// A file whose reading broke off is named in a box once; later starts name it without one
// and without reading it again, until it changes. True for such a file: the store's word
// that a later start asks again does not hold for it.
bool offer_carry_over(const QString& path, Prompter& asker, const JetReader& jet, QStringList& problems)
{
    JetCarryOver::discard_leftovers(path);
    const JetRefusalMark mark(path);
    if (const QString told = mark.told(); !told.isEmpty()) {
        problems << told;
        return true;
    }
    const JetStations old = jet.read(path);
    if (old.broke_off)
        mark.remember(old.error);
    else
        mark.forget();
    if (!old.ok()) {
        refuse(asker, old.error, problems);
        return old.broke_off;
    }
    // A question whose Yes cannot be done is not asked.
    if (const QString why = JetCarryOver::obstacle(path); !why.isEmpty()) {
        refuse(asker, why, problems);
        return false;
    }
    if (!carry_over_agreed(asker, path, old))
        return false;
    const CarryOver done = JetCarryOver::carry_over(path, old);
    if (!done.status) {
        refuse(asker, done.status.message, problems);
        return false;
    }
    // Also on stderr: a change to the operator's files stays on record in a terminal's log.
    std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(done.summary()));
    asker.inform(QStringLiteral("Datenbank"), done.summary());
    return false;
}

} // namespace

OpenedStationFile open_station_file(StationStore& store, const QString& example_stations, QStringList& problems,
                                    Prompter* asker, const JetReader& jet)
{
    const QString path = StationStore::default_file_name();
    // Before anything takes a missing station file for a first start.
    JetCarryOver::finish_interrupted(path);
    if (!example_stations.isEmpty() && !QFileInfo::exists(path)) {
        const StoreStatus made = create_station_file_from_csv(example_stations, path);
        if (!made)
            problems << made.message;
    }
    const bool told = asker && JetStationFile::is_jet_file(path) && offer_carry_over(path, *asker, jet, problems);
    StoreStatus opened = store.open(path);
    if (store.found_empty_file() && asker && make_new_agreed(*asker, opened.message))
        opened = store.open(path, StationStore::EmptyFile::MakeNew);
    // The store's refusal of an old file would offer a carry-over the operator was just
    // told cannot be done; what they were told stands in the problems instead.
    if (!opened.message.isEmpty() && !told)
        problems << opened.message;
    return {opened, told && !opened.ok};
}

} // namespace zorvan
