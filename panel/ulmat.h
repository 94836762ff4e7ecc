// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colours.h"
#include "front_panel.h"
#include "key_table.h"
#include "panel_flags.h"
#include "receiver.h"
#include "status_display.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace zorvan {

class ClassicStyle;
class KeyPreview;
class PortSwitchFace;

// The console's window, laid out like the receiver's front panel. It shows what the
// receiver reports; its keys only queue commands through the receiver's control, the
// link sends them.
class Ulmat : public QWidget {
    Q_OBJECT
public:
    // The receiver outlives the window.
    explicit Ulmat(Receiver& receiver, QWidget* parent = nullptr);
    ~Ulmat() override;

    const ReceiverLink& link() const { return m_receiver.link(); }
    ReceiverControl& control() { return m_receiver.control(); }
    PanelFlags& flags() { return m_flags; }
    StatusDisplay& status_display() { return *m_status; }
    // The controls, for the sections and menus the program wires to them.
    const FrontPanel& panel() const { return m_panel; }

    // Start-up: caption of Frame10, and the settings problems (if any) as its tooltip.
    void show_line_settings(const QString& caption, const QStringList& problems);

signals:
    // F9: the level plot opens or closes. No key of the keyboard table uses it.
    void plot_key_pressed();
    // F10: the log opens or closes; free in the keyboard table.
    void log_key_pressed();
    // Ctrl+L, in any of the console's windows: a new log entry.
    void log_entry_key_pressed();
    // F11: the schedule window opens or closes. No key of the keyboard table uses it either.
    void schedule_key_pressed();
    // F12: the scan window opens or closes; free in the keyboard table as well.
    void scan_key_pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void wire_keys();
    void wire_console_commands();
    void wire_entries();
    void wire_link();

    void focus_enter();
    void show_default_button(QWidget* focused);
    void show_line_state();
    std::optional<int> channel_number() const;
    void step_channel(int delta);
    QPushButton* command_button(const CommandKey& key) const;

    void Zorvan_MOD_Click(int digit);
    void Zorvan_BW_Click(int digit);
    void up_Click();
    void down_Click();
    void Step_Click(int index);
    void Regelung_Click(int index);
    void Call_Click();
    void Store_Click();
    void Call9x_Click(const QString& channel);
    void CH_MINUS_Click();
    void CH_PLUS_Click();
    void ENTER_Click();
    void RS232_switch_Click();
    void dummybutton1_Click();
    void Channel_Change();
    void Channel_GotFocus();
    void Channel_LostFocus();
    void QRG_GotFocus();
    void QRG_LostFocus();
    void Ulmat_KeyDown(int key_code);
    void Zorvan_Frequenz_Anzeige_Wheel(int delta);

    // Outlives the controls drawn with it: they go in the destructor's body.
    std::unique_ptr<ClassicStyle> m_style;
    ColourSet m_colours;
    PanelFlags m_flags;
    Receiver& m_receiver;
    const ReceiverLink& m_link;
    ReceiverControl& m_control;
    FrontPanel m_panel;
    std::unique_ptr<StatusDisplay> m_status;
    KeyPreview* m_key_preview = nullptr;
    PortSwitchFace* m_switch_face = nullptr;
    QStringList m_settings_problems;
    QPushButton* m_default_button = nullptr;
    int m_wheel_rest = 0; // eighths of a degree the wheel turned beyond whole notches
};

} // namespace zorvan
