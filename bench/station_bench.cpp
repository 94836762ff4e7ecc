// SPDX-License-Identifier: GPL-3.0-or-later
// What a long station list costs:
//
//   station_bench [stations, default 100000]
//
// A file of that many stations (made here, in a temporary folder), the time to open it
// and show the window, the memory once it shows, the first status frame's locate (it
// sorts the list by frequency), the time the list takes to follow one status frame
// (median over many frames at random frequencies), a status frame after one station
// edit, the first sort by name, and the process's peak memory. Goals: open and show at
// most 0.5 s, locate at most 1 ms (first one 50 ms), a frame after an edit at most 1 ms
// (100,000) or 2 ms (1,000,000), the first name sort 0.5 s, at most 100 MB.

#include "receiver.h"
#include "silent_prompter.h"
#include "simulated_setup.h"
#include "station_section.h"
#include "station_store.h"
#include "ulmat.h"
#include "virtual_event_loop.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int default_station_count = 100'000;
constexpr int most_stations = 10'000'000;
constexpr int frame_count = 2'000;
constexpr int edit_count = 50;
constexpr double lowest_khz = 10.0;
constexpr double highest_khz = 30'000.0;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// Written with plain SQL, so the bench holds no second record set while it measures.
bool make_station_file(const QString& path, int station_count, std::mt19937& random)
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A click into the grid: the list follows the next status frame again.
void click_into_grid(QWidget& window)
{
    auto* grid = window.findChild<QTableView*>(QStringLiteral("Tabelle"));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &release);
}

// The console over the simulated line to the simulated receiver, in virtual time.
class FrameDriver {
public:
    FrameDriver(zorvan::VirtualEventLoop& loop, zorvan::SimulatedSetup& sim, zorvan::Receiver& receiver)
        : m_loop(loop), m_sim(sim), m_receiver(receiver)
    {
        QObject::connect(&receiver.link(), &zorvan::ReceiverLink::status_decoded, [this] { ++m_frames; });
    }

    // Opens the port; the wall time of the step that handled the receiver's first frame.
    std::optional<double> open()
    {
        m_receiver.control().switch_port();
        return wait_for_frame();
    }

    // The receiver is tuned to `khz` and the console asks for its status again; the wall
    // time of the step that handled the frame (its locate, its display and the pause after).
    std::optional<double> frame_at(double khz)
    {
        if (!m_sim.receiver.set_frequency_khz(khz))
            return std::nullopt;
        m_receiver.control().repeat_last();
        return wait_for_frame();
    }

private:
    std::optional<double> wait_for_frame()
    {
        const int seen = m_frames;
        for (int step = 0; step < frame_wait_steps; ++step) {
            const auto start = Clock::now();
            m_loop.advance(std::chrono::milliseconds(1));
            if (m_frames != seen)
                return milliseconds(Clock::now() - start);
        }
        return std::nullopt;
    }

    static constexpr int frame_wait_steps = 10'000;

    zorvan::VirtualEventLoop& m_loop;
    zorvan::SimulatedSetup& m_sim;
    zorvan::Receiver& m_receiver;
    int m_frames = 0;
};

// Each frame is handled as the link handles it; with `follow` the list locates it,
// else the list stays where a move in it left it. Empty when a frame does not come.
std::vector<double> handle_frames(zorvan::Ulmat& window, FrameDriver& frames, std::mt19937& random, bool follow)
{
    std::uniform_real_distribution<double> khz(lowest_khz, highest_khz);
    std::vector<double> times;
    times.reserve(frame_count);
    for (int i = 0; i < frame_count; ++i) {
        const double at = khz(random);
        if (follow)
            click_into_grid(window);
        const auto took = frames.frame_at(at);
        if (!took)
            return {};
        times.push_back(*took);
    }
    return times;
}

// Each edit moves a record to another frequency and writes it to the file; the status
// frame that follows has the list follow the receiver.
std::vector<double> frames_after_edits(zorvan::Ulmat& window, FrameDriver& frames, zorvan::StationStore& store,
                                       std::mt19937& random)
{
    std::uniform_real_distribution<double> khz(lowest_khz, highest_khz);
    std::uniform_int_distribution<int> row(0, store.size() - 1);
    std::vector<double> times;
    for (int i = 0; i < edit_count; ++i) {
        store.go_to_position(row(random));
        zorvan::StationRecord edited = *store.current();
        edited.QRG = std::round(khz(random) * 100.0) / 100.0;
        if (!store.update(edited, zorvan::FieldSet::all()).ok)
            return {};
        // The edit boxes show what the file holds again, so the list follows the frame.
        store.go_to_position(0);
        click_into_grid(window);
        const auto took = frames.frame_at(khz(random));
        if (!took)
            return {};
        times.push_back(*took);
    }
    return times;
}

double peak_memory_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The resident memory now, from the kernel's count of pages.
double resident_mib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0.0;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int station_count_of(int argc, char** argv)
{
    if (argc < 2)
        return default_station_count;
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || count < 1 || count > most_stations)
        return 0;
    return static_cast<int>(count);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int station_count = station_count_of(argc, argv);
    if (station_count == 0) {
        std::fprintf(stderr, "usage: %s [stations 1..%d, default %d]\n", argv[0], most_stations, default_station_count);
        return 2;
    }
    QApplication app(argc, argv);
    std::mt19937 random(1942);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorvan.mdb"));
    if (!make_station_file(path, station_count, random)) {
        std::fprintf(stderr, "could not make the station file\n");
        return 1;
    }

    zorvan::VirtualEventLoop loop;
    zorvan::SimulatedSetup sim(loop);
    SilentDialogs prompter;

    const auto open_start = Clock::now();
    zorvan::StationStore store;
    if (const auto status = store.open(path); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message));
        return 1;
    }
    const double load_ms = milliseconds(Clock::now() - open_start);
    zorvan::Receiver receiver(sim.line, loop);
    zorvan::Ulmat window(receiver);
    zorvan::StationSection section(
        {window, window.panel().stations, receiver.link(), receiver.control(), window.flags(), loop}, store, prompter);
    window.show();
    QApplication::processEvents();
    const double open_ms = milliseconds(Clock::now() - open_start);
    const double open_peak_mib = peak_memory_mib();
    const double shown_mib = resident_mib();

    // The first frame also sorts the list by frequency, from the table's own order.
    FrameDriver frames(loop, sim, receiver);
    const auto first = frames.open();
    if (!first) {
        std::fprintf(stderr, "the receiver did not answer\n");
        return 1;
    }
    const double first_locate_ms = *first;
    store.go_to_position(store.position() == 0 ? 1 : 0);
    const auto baseline = handle_frames(window, frames, random, false);
    const auto following = handle_frames(window, frames, random, true);
    if (baseline.empty() || following.empty()) {
        std::fprintf(stderr, "a status frame did not come\n");
        return 1;
    }
    const double locate_ms = median(following) - median(baseline);

    const auto repaint_start = Clock::now();
    QApplication::processEvents();
    const double repaint_ms = milliseconds(Clock::now() - repaint_start);

    const auto edits = frames_after_edits(window, frames, store, random);
    if (edits.empty()) {
        std::fprintf(stderr, "could not write an edit or have its frame\n");
        return 1;
    }
    const double edit_goal_ms = station_count > default_station_count ? 2.0 : 1.0;

    const auto name_sort_start = Clock::now();
    store.sort(QStringLiteral("station, QRG ASC"));
    const double name_sort_ms = milliseconds(Clock::now() - name_sort_start);
    const double steady_mib = resident_mib();

    std::printf("stations                      %d\n", store.size());
    std::printf("open and show the window      %8.1f ms  (goal <= 500 ms)\n", open_ms);
    std::printf("  of which reading the file   %8.1f ms\n", load_ms);
    std::printf("memory once shown             %8.1f MB  (peak so far %.1f MB)\n", shown_mib, open_peak_mib);
    std::printf("status frame, list stays      %8.3f ms  (median of %d)\n", median(baseline), frame_count);
    std::printf("status frame, list follows    %8.3f ms  (median of %d)\n", median(following), frame_count);
    std::printf("locate (the difference)       %8.3f ms  (goal <= 1 ms)\n", locate_ms);
    std::printf("first frame, sorts the list   %8.3f ms  (goal <= 50 ms)\n", first_locate_ms);
    std::printf("status frame after an edit    %8.3f ms  (median of %d, max %.3f; goal <= %.0f ms)\n", median(edits),
                edit_count, *std::max_element(edits.begin(), edits.end()), edit_goal_ms);
    std::printf("first sort by name            %8.1f ms  (goal <= 500 ms)\n", name_sort_ms);
    std::printf("repaint after the last frame  %8.3f ms\n", repaint_ms);
    std::printf("steady memory, at the end     %8.1f MB\n", steady_mib);
    std::printf("peak memory                   %8.1f MB  (goal <= 100 MB)\n", peak_memory_mib());
    return 0;
}
