// SPDX-License-Identifier: GPL-3.0-or-later
#include "ulmat.h"

#include "classic_style.h"
#include "fonts.h"
#include "frame_caption.h"
#include "front_panel.h"
#include "key_preview.h"
#include "key_table.h"
#include "logo.h"
#include "operator_focus.h"
#include "port_switch_face.h"
#include "twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <array>
#include <utility>

namespace zorvan {

namespace {

constexpr int client_width_twips = 9465;
constexpr int client_height_twips = 10560;

// One notch of a mouse wheel, in the eighths of a degree Qt reports.
constexpr int wheel_notch = 120;

} // namespace

Ulmat::Ulmat(Receiver& receiver, QWidget* parent)
    : QWidget(parent), m_style(std::make_unique<ClassicStyle>()), m_receiver(receiver), m_link(receiver.link()),
      m_control(receiver.control())
{
    setObjectName(QStringLiteral("Ulmat"));
    setWindowTitle(QStringLiteral("Zorvan  Steuerungsprogramm V1.42 Orvek"));
    setWindowIcon(ulmat_icon());
    setFont(arial_font(9.75));
    QPalette palette = classic_palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(px(client_width_twips), px(client_height_twips));

    m_panel = build_front_panel(*this, m_colours);
    m_switch_face = new PortSwitchFace(*m_panel.port_switch, m_link, m_colours);
    m_style->apply_beneath(*this);

    m_status = std::make_unique<StatusDisplay>(m_panel.status, m_colours, m_link.loop());

    m_key_preview = new KeyPreview([this](int code) { Ulmat_KeyDown(code); }, this);
    wire_keys();
    wire_console_commands();
    wire_entries();
    wire_link();
    m_panel.store->setFocus();
    show_default_button(m_panel.store);
}

Ulmat::~Ulmat()
{
    // The controls go first, while the display they call into still exists.
    disconnect(&m_link, nullptr, this, nullptr);
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void Ulmat::show_line_settings(const QString& caption, const QStringList& problems)
{
    set_frame_caption(*m_panel.receiver_frame, caption);
    m_settings_problems = problems;
    show_line_state();
}

// The receiver frame's tip and the port switch's description say how the line stands;
// the tip is made anew each time it shows, so the time of the last reply is current.
void Ulmat::show_line_state()
{
    const QString words = m_link.line_words();
    m_switch_face->show_line_words(words);
    QStringList tip = m_settings_problems;
    tip << words;
    m_panel.receiver_frame->setToolTip(tip.join(u'\n'));
}

void Ulmat::wire_keys()
{
    for (std::size_t k = 0; k < m_panel.status.mode_keys.size(); ++k) {
        const int digit = static_cast<int>(k) + 1;
        connect(m_panel.status.mode_keys[k], &QPushButton::clicked, this, [this, digit] { Zorvan_MOD_Click(digit); });
        connect(m_panel.status.bandwidth_keys[k], &QPushButton::clicked, this, [this, digit] { Zorvan_BW_Click(digit); });
    }
    connect(m_panel.step_up, &QPushButton::clicked, this, [this] { up_Click(); });
    connect(m_panel.step_down, &QPushButton::clicked, this, [this] { down_Click(); });
    connect(m_panel.call, &QPushButton::clicked, this, [this] { Call_Click(); });
    connect(m_panel.store, &QPushButton::clicked, this, [this] { Store_Click(); });
    connect(m_panel.call98, &QPushButton::clicked, this, [this] { Call9x_Click(QStringLiteral("98")); });
    connect(m_panel.call99, &QPushButton::clicked, this, [this] { Call9x_Click(QStringLiteral("99")); });
    connect(m_panel.channel_down, &QPushButton::clicked, this, [this] { CH_MINUS_Click(); });
    connect(m_panel.channel_up, &QPushButton::clicked, this, [this] { CH_PLUS_Click(); });
    connect(m_panel.enter, &QPushButton::clicked, this, [this] { ENTER_Click(); });
    connect(m_panel.port_switch, &QPushButton::clicked, this, [this] { RS232_switch_Click(); });
    for (QPushButton* head : m_panel.column_heads)
        connect(head, &QPushButton::clicked, this, [this] { dummybutton1_Click(); });
    // Activated, not index changed: choosing an item runs it, even the one already shown,
    // and the program setting the index queues nothing.
    connect(m_panel.step, &QComboBox::activated, this, [this](int index) { Step_Click(index); });
    connect(m_panel.regelung, &QComboBox::activated, this, [this](int index) { Regelung_Click(index); });
}

// A shortcut of the whole application takes the key before any window sees it, so the
// key preview never turns Ctrl+L into the receiver's bandwidth key L.
void Ulmat::wire_console_commands()
{
    const std::array<std::pair<Qt::Key, void (Ulmat::*)()>, 1> commands{{{log_entry_letter, &Ulmat::log_entry_key_pressed}}};
    for (const auto& [letter, pressed] : commands) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | letter), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, pressed);
    }
}

void Ulmat::wire_entries()
{
    connect(m_panel.channel, &QLineEdit::textChanged, this, [this] {
        m_control.note_channel(m_panel.channel->text());
        Channel_Change();
    });
    // A channel chosen by another client shows in the box without sending the last
    // command again, as a change the operator makes there would.
    connect(&m_control, &ReceiverControl::channel_chosen, this, [this](const QString& channel) {
        const QSignalBlocker quiet(m_panel.channel);
        m_panel.channel->setText(channel);
    });
    m_panel.channel->setMaxLength(8);
    m_panel.channel->installEventFilter(this);
    m_panel.qrg->installEventFilter(this);
    m_panel.status.level->installEventFilter(this);
    m_panel.receiver_frame->installEventFilter(this);
    m_panel.status.frequency->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { show_default_button(now); });
}

void Ulmat::wire_link()
{
    connect(&m_link, &ReceiverLink::status_decoded, this, [this](const StatusFrame& frame) { m_status->show_status(frame); });
    connect(&m_link, &ReceiverLink::level_read, this, [this](double level) { m_status->show_level(level); });
    connect(&m_link, &ReceiverLink::line_state_changed, this, [this] { show_line_state(); });
    show_line_state();
}

bool Ulmat::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && operator_focus_change(event)) {
        const bool in = type == QEvent::FocusIn;
        if (watched == m_panel.channel)
            in ? Channel_GotFocus() : Channel_LostFocus();
        else if (watched == m_panel.qrg)
            in ? QRG_GotFocus() : QRG_LostFocus();
    } else if (watched == m_panel.status.level && type == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_panel.status.level->rect().contains(mouse->position().toPoint()))
            m_status->Feldstaerke_Click();
    } else if (watched == m_panel.receiver_frame && type == QEvent::ToolTip) {
        show_line_state();
    } else if (watched == m_panel.status.frequency && type == QEvent::Wheel) {
        Zorvan_Frequenz_Anzeige_Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Enter clicks the push button that has the focus (it is drawn as the default button
// then, see show_default_button); anywhere else it reaches the window and clicks `ENTER`.
void Ulmat::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_panel.enter->click();
    event->accept();
}

// The default button is drawn where Enter goes: the focused push button takes Enter
// itself, the check box drawn as a button does not, and everywhere else it is `ENTER`.
void Ulmat::show_default_button(QWidget* focused)
{
    if (!focused || !isAncestorOf(focused))
        return;
    auto* button = qobject_cast<QPushButton*>(focused);
    QPushButton* chosen = button && !button->isCheckable() ? button : m_panel.enter;
    if (chosen == m_default_button)
        return;
    if (m_default_button)
        m_default_button->setDefault(false);
    chosen->setDefault(true);
    m_default_button = chosen;
}

// Each notch of the wheel is one step, up or down; a fine wheel's parts of a notch add up.
void Ulmat::Zorvan_Frequenz_Anzeige_Wheel(int delta)
{
    m_wheel_rest += delta;
    for (; m_wheel_rest >= wheel_notch; m_wheel_rest -= wheel_notch)
        up_Click();
    for (; m_wheel_rest <= -wheel_notch; m_wheel_rest += wheel_notch)
        down_Click();
}

void Ulmat::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_key_preview->watch(window()->windowHandle());
}

void Ulmat::focus_enter() { m_panel.enter->setFocus(Qt::OtherFocusReason); }

void Ulmat::Zorvan_MOD_Click(int digit)
{
    m_control.set_mode(digit);
    focus_enter();
}

void Ulmat::Zorvan_BW_Click(int digit)
{
    m_control.set_bandwidth(digit);
    // The lower sideband key keeps the focus, so Enter repeats it.
    if (digit != 8)
        focus_enter();
}

void Ulmat::up_Click()
{
    m_control.step_up();
    focus_enter();
}

void Ulmat::down_Click()
{
    m_control.step_down();
    focus_enter();
}

void Ulmat::Step_Click(int index)
{
    m_control.set_step(m_panel.step->itemText(index));
    focus_enter();
}

void Ulmat::Regelung_Click(int index)
{
    m_control.set_agc(m_panel.regelung->itemText(index));
    focus_enter();
}

void Ulmat::Call_Click()
{
    m_control.call_channel(m_panel.channel->text());
    focus_enter();
}

void Ulmat::Store_Click()
{
    m_control.store_channel(m_panel.channel->text());
    focus_enter();
}

void Ulmat::Call9x_Click(const QString& channel)
{
    m_control.restart_watchdog();
    m_panel.channel->setText(channel);
    m_control.call_channel(channel);
    focus_enter();
}

// A channel box holding anything but a whole number counts as empty.
std::optional<int> Ulmat::channel_number() const
{
    bool ok = false;
    const int number = m_panel.channel->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

void Ulmat::CH_MINUS_Click()
{
    step_channel(-1);
}

void Ulmat::CH_PLUS_Click()
{
    step_channel(+1);
}

// The channels run 1 ... 99 and wrap both ways; each text set runs the box's Change.
void Ulmat::step_channel(int delta)
{
    m_control.restart_watchdog();
    if (!channel_number())
        m_panel.channel->setText(QStringLiteral("1"));
    const int stepped = *channel_number() + delta;
    m_panel.channel->setText(QString::number(stepped));
    if (delta < 0 && stepped <= 0)
        m_panel.channel->setText(QStringLiteral("99"));
    if (delta > 0 && stepped >= 100)
        m_panel.channel->setText(QStringLiteral("1"));
    m_control.call_channel(m_panel.channel->text());
    focus_enter();
}

QPushButton* Ulmat::command_button(const CommandKey& key) const
{
    const auto digit_index = static_cast<std::size_t>(key.digit - 1);
    switch (key.group) {
    case CommandKey::Group::Mode:
        return m_panel.status.mode_keys.at(digit_index);
    case CommandKey::Group::Bandwidth:
        return m_panel.status.bandwidth_keys.at(digit_index);
    case CommandKey::Group::StepUp:
        return m_panel.step_up;
    case CommandKey::Group::StepDown:
        return m_panel.step_down;
    case CommandKey::Group::ChannelUp:
        return m_panel.channel_up;
    case CommandKey::Group::ChannelDown:
        break;
    }
    return m_panel.channel_down;
}

void Ulmat::ENTER_Click()
{
    m_control.tune(m_panel.qrg->text());
    m_control.start_sending();
    m_panel.qrg->clear();
}

void Ulmat::RS232_switch_Click()
{
    m_control.switch_port();
    focus_enter();
}

void Ulmat::dummybutton1_Click() { focus_enter(); }

// The last command queued goes out again.
void Ulmat::Channel_Change() { m_control.repeat_last(); }

void Ulmat::Channel_GotFocus()
{
    m_flags.channel_focus = true;
    m_panel.channel->clear();
}

void Ulmat::Channel_LostFocus() { m_flags.channel_focus = false; }
void Ulmat::QRG_GotFocus() { m_flags.qrg_focus = true; }
void Ulmat::QRG_LostFocus() { m_flags.qrg_focus = false; }

void Ulmat::Ulmat_KeyDown(int key_code)
{
    // The side windows' function keys, each with the signal that opens or closes its window.
    const std::array<std::pair<Qt::Key, void (Ulmat::*)()>, 4> window_keys{{{plot_window_key, &Ulmat::plot_key_pressed},
                                                                            {log_window_key, &Ulmat::log_key_pressed},
                                                                            {schedule_window_key, &Ulmat::schedule_key_pressed},
                                                                            {scan_window_key, &Ulmat::scan_key_pressed}}};
    for (const auto& [key, pressed] : window_keys) {
        if (key_code == function_key_code(key)) {
            emit(this->*pressed)();
            return;
        }
    }
    if (key_code == vk::delete_key)
        m_panel.stations.deldate->click();
    if (m_flags.qrg_focus || m_flags.db_focus)
        return;
    if (const auto key = command_key(key_code))
        command_button(*key)->click();
    else if (key_code == vk::decimal)
        m_panel.qrg->setText(m_panel.qrg->text() + u'.');
    if (m_flags.channel_focus)
        return;
    if (key_code >= vk::numpad0 && key_code <= vk::numpad9)
        m_panel.qrg->setText(m_panel.qrg->text() + QString::number(key_code - vk::numpad0));
}

} // namespace zorvan
