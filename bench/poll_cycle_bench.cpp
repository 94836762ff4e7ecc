// SPDX-License-Identifier: GPL-3.0-or-later
// How close the real-time poll cycle comes to what the line allows, and what it costs.
//
//   poll_cycle_bench [seconds] [--pty | --window] [--turnaround MS] [--cpus same | apart]
//
// Runs the console's link on Qt's event loop at 2400 baud and 10 ms pacing for the
// given number of seconds (default 10) and prints the level readings per second, the
// most the line and the pacing allow, their ratio (also against tick and line time
// alone, without the receiver's turnaround, so a slow simulated receiver cannot flatter
// it), and the console process's CPU seconds per wall second. The turnaround is the
// simulated receiver's reply latency (default 5 ms).
//
// In-process (default): the simulated line and receiver run in this process, in real
// time, so their wake-ups count too. --pty: zorvan-sim runs as a child process and the
// link talks to it over QSerialPort, as it would to a real receiver; only this
// process's CPU counts. --window: as --pty, but the whole console runs (its window,
// shown on the display Qt is given, e.g. under xvfb-run, its station list and the
// link), made as the program makes it, from a settings file naming the pseudo-terminal.
//
// --cpus (with --pty or --window) places this process and zorvan-sim on one CPU, or
// on two different ones; without it the scheduler places them. Waking a process on
// another CPU costs far more on some machines (virtual ones above all) than on one's
// own, and the console wakes for every reply, so the figure depends on the placement;
// the report names the CPU each last ran on.

#include "device_console.h"
#include "display_setup.h"
#include "qt_event_loop.h"
#include "qt_serial_port.h"
#include "receiver.h"
#include "receiver_link.h"
#include "simulated_setup.h"
#include "simulator_process.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <sched.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace {

using namespace std::chrono_literals;
using std::chrono::duration;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr auto pacing = 10ms;
constexpr auto default_turnaround = 5ms;
constexpr int level_request_length = 1;
constexpr int level_reply_length = 3;
// Counting starts this long after the first level reading, once the cycle keeps pace.
constexpr auto settling = 500ms;
// The pty run starts polling only when the link's two-second watchdog fires.
constexpr auto start_limit = 10s;
const QString line_settings = QStringLiteral("2400,e,7,2");

enum class Mode { InProcess, Pty, Window };
enum class Placement { Scheduler, SameCpu, Apart };

struct Options {
    std::chrono::seconds length{10};
    Mode mode = Mode::InProcess;
    milliseconds turnaround = default_turnaround;
    Placement placement = Placement::Scheduler;
};

std::optional<long> whole_number(const char* text, long most)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || number < 0 || number > most)
        return std::nullopt;
    return number;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pty") == 0) {
            options.mode = Mode::Pty;
            continue;
        }
        if (std::strcmp(argv[i], "--window") == 0) {
            options.mode = Mode::Window;
            continue;
        }
        if (std::strcmp(argv[i], "--cpus") == 0 && i + 1 < argc) {
            ++i;
            if (std::strcmp(argv[i], "same") == 0)
                options.placement = Placement::SameCpu;
            else if (std::strcmp(argv[i], "apart") == 0)
                options.placement = Placement::Apart;
            else
                return std::nullopt;
            continue;
        }
        if (std::strcmp(argv[i], "--turnaround") == 0 && i + 1 < argc) {
            const auto ms = whole_number(argv[++i], 1000);
            if (!ms)
                return std::nullopt;
            options.turnaround = milliseconds(*ms);
            continue;
        }
        const auto seconds = whole_number(argv[i], 3600);
        if (!seconds || *seconds == 0)
            return std::nullopt;
        options.length = std::chrono::seconds(*seconds);
    }
    if (options.mode == Mode::InProcess && options.placement != Placement::Scheduler)
        return std::nullopt; // one process: nothing to place
    return options;
}

// The CPUs of this process and of the simulator; -1: the scheduler's choice.
struct Cpus {
    int console = -1;
    int simulator = -1;
};

// The first one or two CPUs this process may run on, as the placement asks.
std::optional<Cpus> choose_cpus(Placement placement)
{
    if (placement == Placement::Scheduler)
        return Cpus{};
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::nullopt;
    std::array<int, 2> first{-1, -1};
    std::size_t found = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && found < first.size(); ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            first[found++] = cpu;
    }
    if (found == 0 || (placement == Placement::Apart && found < 2))
        return std::nullopt;
    return Cpus{first[0], placement == Placement::Apart ? first[1] : first[0]};
}

// Binds the calling thread, and the threads and processes it starts later, to one CPU.
bool bind_to_cpu(int cpu)
{
    if (cpu < 0)
        return true;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

// The CPU a process last ran on (field 39 of /proc/PID/stat); -1 if unknown.
int last_cpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold spaces: the fields are counted after it,
    // where the third (the state) comes first.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int processor_index = 39 - 3;
    bool ok = false;
    const int cpu = fields.size() > processor_index ? fields[processor_index].toInt(&ok) : -1;
    return ok ? cpu : -1;
}

struct Usage {
    double cpu = 0.0;    // user and system seconds of this process
    long switches = 0;   // voluntary context switches: times the process slept and woke
};

Usage usage_now()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

struct Result {
    int readings = 0;
    nanoseconds wall{};
    Usage used;
};

// Counts the level readings over the measuring window, which starts and ends at a
// reading, and ends the run with it.
class Meter {
public:
    Meter(zorvan::EventLoop& loop, std::chrono::seconds length) : m_loop(loop), m_length(length) {}

    void reading()
    {
        const nanoseconds now = m_loop.now();
        if (!m_first) {
            m_first = now;
            return;
        }
        if (!m_start) {
            if (now - *m_first < settling)
                return;
            m_start = now;
            m_usage_at_start = usage_now();
            return;
        }
        ++m_result.readings;
        m_result.wall = now - *m_start;
        if (m_result.wall < m_length)
            return;
        const Usage usage = usage_now();
        m_result.used = {usage.cpu - m_usage_at_start.cpu, usage.switches - m_usage_at_start.switches};
        QCoreApplication::quit();
    }

    std::optional<Result> result() const
    {
        if (m_result.readings == 0 || m_result.wall < m_length)
            return std::nullopt;
        return m_result;
    }

private:
    zorvan::EventLoop& m_loop;
    std::chrono::seconds m_length;
    std::optional<nanoseconds> m_first;
    std::optional<nanoseconds> m_start;
    Usage m_usage_at_start;
    Result m_result;
};

// Runs the link until the meter ends the run, or gives up when the cycle never gets going.
std::optional<Result> measure(const zorvan::ReceiverLink& link, zorvan::EventLoop& loop, std::chrono::seconds length)
{
    Meter meter(loop, length);
    const auto reading = QObject::connect(&link, &zorvan::ReceiverLink::level_read, [&meter] { meter.reading(); });
    QTimer::singleShot(start_limit + settling + length, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    QObject::disconnect(reading);
    return meter.result();
}

nanoseconds char_time_of_line()
{
    zorvan::QtEventLoop loop;
    zorvan::SimulatedLine line(loop);
    line.set_settings(line_settings);
    return line.char_time();
}

// The most readings the cycle allows, and how that figure is made up.
struct Bound {
    nanoseconds cycle{};
    QString formula;
    nanoseconds line_cycle{}; // tick and line time alone, without the receiver's turnaround
};

QString ms_text(nanoseconds t) { return QString::number(duration<double, std::milli>(t).count(), 'f', 2); }

Bound line_bound(nanoseconds char_time, milliseconds latency)
{
    const nanoseconds out = level_request_length * char_time;
    const nanoseconds back = level_reply_length * char_time;
    return {pacing + out + latency + back,
            QStringLiteral("tick %1 ms + %2 char out %3 ms + reply latency %4 ms + %5 chars back %6 ms")
                .arg(ms_text(pacing)).arg(level_request_length).arg(ms_text(out))
                .arg(ms_text(latency)).arg(level_reply_length).arg(ms_text(back)),
            pacing + out + back};
}

void report(const char* mode, const Bound& bound, const Result& result)
{
    const double wall = duration<double>(result.wall).count();
    const double rate = result.readings / wall;
    const double most = 1.0 / duration<double>(bound.cycle).count();
    std::array<double, 3> load{};
    const bool have_load = getloadavg(load.data(), 3) == 3;

    std::printf("mode                   %s\n", mode);
    std::printf("measured over          %.2f s, %d level readings\n", wall, result.readings);
    std::printf("level readings/s       %.2f\n", rate);
    std::printf("most the line allows   %.2f  = 1 / %s ms  (%s)\n", most, qPrintable(ms_text(bound.cycle)),
                qPrintable(bound.formula));
    std::printf("ratio                  %.3f  (goal >= 0.95)\n", rate / most);
    std::printf("ratio, line alone      %.3f  (against 1 / %s ms: tick and line time, no turnaround)\n",
                rate * duration<double>(bound.line_cycle).count(), qPrintable(ms_text(bound.line_cycle)));
    std::printf("CPU s per wall s       %.4f  (goal <= 0.01; this process only)\n", result.used.cpu / wall);
    std::printf("wake-ups per reading   %.2f  (voluntary context switches of this process)\n",
                static_cast<double>(result.used.switches) / result.readings);
    if (have_load)
        std::printf("load average           %.2f %.2f %.2f  (at the end)\n", load[0], load[1], load[2]);
}

int run_in_process(std::chrono::seconds length, milliseconds reply_latency)
{
    zorvan::QtEventLoop loop;
    zorvan::SimulatedSetup sim{loop, zorvan::InitialCts::Low};
    sim.receiver.set_reply_latency(reply_latency);
    if (!sim.line.set_settings(line_settings))
        return 1;
    zorvan::Receiver receiver{sim.line, loop};
    receiver.control().set_send_interval(pacing);
    receiver.control().switch_port();
    sim.line.set_cts(true);

    const auto result = measure(receiver.link(), loop, length);
    if (!result) {
        std::fprintf(stderr, "poll_cycle_bench: the poll cycle did not run\n");
        return 1;
    }
    report("in-process (console, simulated line and receiver in this process)",
           line_bound(sim.line.char_time(), reply_latency), *result);
    return 0;
}

// A pseudo-terminal passes characters at once, so the simulator's reply latency
// stands in for the line time of the four characters as well, to keep the cycle
// (and so the work per second) that of the 2400-baud line.
Bound pty_bound(milliseconds turnaround)
{
    const nanoseconds char_time = char_time_of_line();
    const milliseconds line_time = std::chrono::floor<milliseconds>((level_request_length + level_reply_length) * char_time);
    const milliseconds latency = turnaround + line_time;
    return {pacing + latency,
            QStringLiteral("tick %1 ms + simulator latency %2 ms: %3 ms turnaround + %4 ms for the %5 characters "
                           "at 2400 baud, which a pseudo-terminal does not take")
                .arg(ms_text(pacing)).arg(latency.count()).arg(turnaround.count())
                .arg(line_time.count()).arg(level_request_length + level_reply_length),
            pacing + line_time};
}

// Starts zorvan-sim with the latency of the bound; returns its device, empty on failure.
QString start_simulator(zorvan::bench::SimulatorProcess& simulator, const Bound& bound)
{
    const auto latency = std::chrono::floor<milliseconds>(bound.cycle - pacing);
    return simulator.start({QStringLiteral("--latency"), QString::number(latency.count())}, "poll_cycle_bench");
}

// Measures the link and prints the figures; `mode` names the run with its device.
int measure_and_report(const zorvan::ReceiverLink& link, zorvan::EventLoop& loop, std::chrono::seconds length,
                       const Bound& bound, const QString& mode, const QString& device)
{
    const auto result = measure(link, loop, length);
    if (!result) {
        std::fprintf(stderr, "poll_cycle_bench: the poll cycle did not run over %s\n", qPrintable(device));
        return 1;
    }
    report(qPrintable(mode), bound, *result);
    return 0;
}

// Starts zorvan-sim for the turnaround and hands its device and the cycle's bound to
// `run`, which sets the console up over it and measures; the simulator stops after.
const char* placement_name(Placement placement)
{
    switch (placement) {
    case Placement::SameCpu:
        return "same CPU";
    case Placement::Apart:
        return "apart";
    case Placement::Scheduler:
        break;
    }
    return "the scheduler's";
}

int with_simulator(milliseconds turnaround, Placement placement, int simulator_cpu,
                   const std::function<int(const QString&, const Bound&)>& run)
{
    const Bound bound = pty_bound(turnaround);
    zorvan::bench::SimulatorProcess simulator([simulator_cpu] { bind_to_cpu(simulator_cpu); });
    const QString device = start_simulator(simulator, bound);
    if (device.isEmpty())
        return 1;
    const int status = run(device, bound);
    if (status == 0)
        std::printf("CPUs                   console on %d, simulator on %d at the end  (placement: %s)\n",
                    last_cpu(QCoreApplication::applicationPid()), last_cpu(simulator.pid()),
                    placement_name(placement));
    return status;
}

int run_over_pty(std::chrono::seconds length, const QString& device, const Bound& bound)
{
    zorvan::QtEventLoop loop;
    zorvan::QtSerialPort port;
    port.set_device_path(device);
    if (!port.set_settings(line_settings))
        return 1;
    zorvan::Receiver receiver{port, loop};
    receiver.control().set_send_interval(pacing);
    receiver.control().switch_port();
    if (!port.is_open()) {
        std::fprintf(stderr, "poll_cycle_bench: cannot open %s\n", qPrintable(device));
        return 1;
    }
    return measure_and_report(
        receiver.link(), loop, length, bound,
        QStringLiteral("pty (zorvan-sim as a child process on %1, console over QSerialPort)").arg(device), device);
}

int run_whole_console(std::chrono::seconds length, const QString& device, const Bound& bound)
{
    const auto console = zorvan::bench::DeviceConsole::open(device, pacing, "poll_cycle_bench");
    if (!console)
        return 1;
    return measure_and_report(console->link(), console->loop(), length, bound,
                              QStringLiteral("window (whole console on platform %1, zorvan-sim on %2)")
                                  .arg(QApplication::platformName(), device),
                              device);
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [seconds 1..3600, default 10] [--pty | --window] [--turnaround MS, default 5]"
                     " [--cpus same | apart, with --pty or --window]\n",
                     argv[0]);
        return 2;
    }
    // Bound before any thread starts, so that Qt's threads share the console's CPU.
    const auto cpus = choose_cpus(options->placement);
    if (!cpus || !bind_to_cpu(cpus->console)) {
        std::fprintf(stderr, "poll_cycle_bench: cannot place the processes %s: too few CPUs allowed\n",
                     placement_name(options->placement));
        return 1;
    }
    if (options->mode == Mode::Window) {
        zorvan::prepare_display();
        QApplication app(argc, argv);
        return with_simulator(options->turnaround, options->placement, cpus->simulator,
                              [&](const QString& device, const Bound& bound) {
                                  return run_whole_console(options->length, device, bound);
                              });
    }
    QCoreApplication app(argc, argv);
    if (options->mode == Mode::Pty)
        return with_simulator(options->turnaround, options->placement, cpus->simulator,
                              [&](const QString& device, const Bound& bound) {
                                  return run_over_pty(options->length, device, bound);
                              });
    return run_in_process(options->length, options->turnaround);
}
