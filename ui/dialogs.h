// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_chooser.h"
#include "prompter.h"

#include <utility>

class QWidget;

namespace zorvan {

// Every dialog the console shows: questions, messages and file choices. The program hands
// one to whatever it wires, and each piece keeps the part it uses; a test hands in its
// own, so nothing waits for a modal box.
class Dialogs : public Prompter, public FileChooser {};

// The dialogs of one prompter and one file chooser.
template <class Asking, class Choosing>
class JoinedDialogs : public Dialogs {
public:
    JoinedDialogs() = default;
    JoinedDialogs(Asking asking, Choosing choosing) : prompter(std::move(asking)), files(std::move(choosing)) {}

    bool ask_yes_no(const QString& title, const QString& text, Default default_answer, Icon icon) override
    {
        return prompter.ask_yes_no(title, text, default_answer, icon);
    }
    int ask_choice(const QString& title, const QString& text, const QStringList& answers, int default_answer) override
    {
        return prompter.ask_choice(title, text, answers, default_answer);
    }
    void report_error(const QString& title, const QString& text) override { prompter.report_error(title, text); }
    void inform(const QString& title, const QString& text) override { prompter.inform(title, text); }
    QString file_to_open(const QString& caption, const QString& filters) override
    {
        return files.file_to_open(caption, filters);
    }
    QString file_to_save(const QString& caption, const QString& filters, QString& selected_filter) override
    {
        return files.file_to_save(caption, filters, selected_filter);
    }

    Asking prompter;
    Choosing files;
};

// The desktop's message boxes and file dialogs over the window.
class QtDialogs final : public JoinedDialogs<MessageBoxPrompter, DialogFileChooser> {
public:
    explicit QtDialogs(QWidget* parent) : JoinedDialogs(MessageBoxPrompter(parent), DialogFileChooser(parent)) {}
};

} // namespace zorvan
