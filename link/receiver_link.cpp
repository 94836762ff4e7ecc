#include "receiver_link.h"

namespace zorvan {

using namespace std::chrono_literals;

namespace {
constexpr auto senden_design_interval = 10ms;
constexpr auto totmann_interval = 1000ms;
} // namespace

ReceiverLink::ReceiverLink(LinkState& state, SerialPort& port, EventLoop& loop)
    : m_state(state), m_port(port), m_loop(loop),
      m_senden(loop.create_timer(senden_design_interval)),
      m_totmann(loop.create_timer(totmann_interval))
{
    m_senden->on_tick([this] { senden_tick(); });
    m_totmann->on_tick([this] { totmann_tick(); });
    m_port.on_event([this](SerialEvent event) { on_serial_event(event); });
    m_totmann->start();
}

ReceiverLink::~ReceiverLink() { m_port.on_event({}); }

void ReceiverLink::set_locate_hook(std::function<void()> hook) { m_locate_hook = std::move(hook); }
void ReceiverLink::set_status_hook(std::function<void(const StatusFrame&)> hook) { m_status_hook = std::move(hook); }
void ReceiverLink::set_level_hook(std::function<void(const QString&)> hook) { m_level_hook = std::move(hook); }
void ReceiverLink::set_switch_colour_hook(std::function<void(SwitchColour)> hook) { m_switch_colour_hook = std::move(hook); }

void ReceiverLink::set_switch_colour(SwitchColour colour)
{
    m_switch_colour = colour;
    if (m_switch_colour_hook)
        m_switch_colour_hook(colour);
}

// Filled in by the poll-cycle work.
void ReceiverLink::queue(const QString& command)
{
    m_state.next_command = command;
    m_state.command_pending = true;
}
void ReceiverLink::mark_pending() { m_state.command_pending = true; }
void ReceiverLink::restart_watchdog()
{
    m_state.totman = 0;
    m_totmann->stop();
    m_totmann->start();
}
void ReceiverLink::start_senden() { m_senden->start(); }
void ReceiverLink::rs232_switch_click() {}
void ReceiverLink::get_FST() {}
void ReceiverLink::get_FRQ() {}
void ReceiverLink::show_FRQ() {}
void ReceiverLink::show_FST() {}
void ReceiverLink::pause_seconds(double) {}
void ReceiverLink::on_serial_event(SerialEvent) {}
void ReceiverLink::senden_tick() {}
void ReceiverLink::totmann_tick() {}

} // namespace zorvan
