// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"
#include "reception_report.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace zorvan {

class FileChooser;
class Prompter;

// "Empfangsbericht": a reception report on one log entry, in German or English, ready to
// copy into a mail or to save as a text file. The listener's own lines (name, place,
// receiver, antenna) are kept in a settings file of the user's, so they are typed once.
class ReceptionReportWindow : public QWidget {
    Q_OBJECT
public:
    ReceptionReportWindow(FileChooser& files, Prompter& prompter, QString settings_path, QWidget* parent = nullptr);

    // Shows the report on `entry`.
    void show_entry(const LogEntry& entry);
    QString report() const;

private:
    void build();
    void load_listener();
    void save_listener() const;
    Listener listener() const;
    void refresh();
    void Kopieren_Click();
    void Speichern_Click();

    FileChooser& m_files;
    Prompter& m_prompter;
    QString m_settings_path;
    LogEntry m_entry;
    QComboBox* m_language = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_place = nullptr;
    QLineEdit* m_receiver = nullptr;
    QLineEdit* m_antenna = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace zorvan
