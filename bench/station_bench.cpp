// What a long station list costs: a file of 100,000 stations (made here, in a temporary
// folder), the time to open it and show the window, the time the list takes to follow
// one status frame (median over many frames at random frequencies), and the process's
// peak memory. Goals: open and show at most 0.5 s, locate at most 1 ms, at most 100 MB.

#include "prompter.h"
#include "protocol.h"
#include "receiver_link.h"
#include "simulated_setup.h"
#include "station_section.h"
#include "station_store.h"
#include "ulmat.h"
#include "virtual_event_loop.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int station_count = 100'000;
constexpr int frame_count = 2'000;
constexpr double lowest_khz = 10.0;
constexpr double highest_khz = 30'000.0;

class SilentPrompter : public zorvan::Prompter {
public:
    bool ask_yes_no(const QString&, const QString&, Default) override { return false; }
    void report_error(const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// Written with plain SQL, so the bench holds no second record set while it measures.
bool make_station_file(const QString& path, std::mt19937& random)
{
    std::uniform_real_distribution<double> khz(lowest_khz, highest_khz);
    std::uniform_int_distribution<int> digit(1, 8);
    const QString name = QStringLiteral("bench_writer");
    bool ok = false;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("CREATE TABLE zorvantab (Station TEXT, QRG REAL, M TEXT, B TEXT)"));
        ok = ok && query.prepare(QStringLiteral("INSERT INTO zorvantab (Station, QRG, M, B) VALUES (?, ?, ?, ?)"));
        for (int i = 0; ok && i < station_count; ++i) {
            query.addBindValue(QStringLiteral("Station %1 Kurzwelle").arg(i));
            query.addBindValue(std::round(khz(random) * 100.0) / 100.0);
            query.addBindValue(QString::number(digit(random)));
            query.addBindValue(QString::number(digit(random)));
            ok = query.exec();
        }
        query.finish();
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString frame_at(double khz)
{
    return zorvan::encode_status(u'2', u'6', u'0', QStringLiteral("%1").arg(khz, 8, 'f', 2, QChar(u'0')));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each frame is handled as the link handles it; with `follow` the list locates it.
std::vector<double> handle_frames(zorvan::ReceiverLink& link, std::mt19937& random, bool follow)
{
    std::uniform_real_distribution<double> khz(lowest_khz, highest_khz);
    std::vector<double> times;
    times.reserve(frame_count);
    for (int i = 0; i < frame_count; ++i) {
        link.state().Buffer = frame_at(khz(random));
        link.state().nicht_suchen = follow ? 0 : -1;
        const auto start = Clock::now();
        link.show_FRQ();
        times.push_back(milliseconds(Clock::now() - start));
    }
    return times;
}

long peak_memory_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::mt19937 random(1942);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorvan.mdb"));
    if (!make_station_file(path, random)) {
        std::fprintf(stderr, "could not make the station file\n");
        return 1;
    }

    zorvan::VirtualEventLoop loop;
    zorvan::SimulatedSetup sim(loop);
    SilentPrompter prompter;

    const auto open_start = Clock::now();
    zorvan::StationStore store;
    if (const auto status = store.open(path); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message));
        return 1;
    }
    const double load_ms = milliseconds(Clock::now() - open_start);
    zorvan::Receiver receiver(sim.line, loop);
    zorvan::Ulmat window(receiver);
    zorvan::StationSection section(window, store, prompter);
    window.show();
    QApplication::processEvents();
    const double open_ms = milliseconds(Clock::now() - open_start);

    // The first frame also sorts the list by frequency, from the table's own order.
    window.link().state().Buffer = frame_at(9450.0);
    const auto first_start = Clock::now();
    window.link().show_FRQ();
    const double first_locate_ms = milliseconds(Clock::now() - first_start);
    const auto baseline = handle_frames(window.link(), random, false);
    const auto following = handle_frames(window.link(), random, true);
    const double locate_ms = median(following) - median(baseline);

    const auto repaint_start = Clock::now();
    QApplication::processEvents();
    const double repaint_ms = milliseconds(Clock::now() - repaint_start);

    const double peak_mib = static_cast<double>(peak_memory_kib()) / 1024.0;
    std::printf("stations                      %d\n", store.size());
    std::printf("open and show the window      %8.1f ms  (goal <= 500 ms)\n", open_ms);
    std::printf("  of which reading the file   %8.1f ms\n", load_ms);
    std::printf("status frame, list stays      %8.3f ms  (median of %d)\n", median(baseline), frame_count);
    std::printf("status frame, list follows    %8.3f ms  (median of %d)\n", median(following), frame_count);
    std::printf("locate (the difference)       %8.3f ms  (goal <= 1 ms)\n", locate_ms);
    std::printf("first frame, sorts the list   %8.3f ms\n", first_locate_ms);
    std::printf("repaint after the last frame  %8.3f ms\n", repaint_ms);
    std::printf("peak memory                   %8.1f MB  (goal <= 100 MB)\n", peak_mib);
    return 0;
}
