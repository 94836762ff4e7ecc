// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prompter.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace zorvan {

// Answers every yes-no question with `answer`, every other question with `choice`, and
// keeps what was asked and told.
class FakePrompter : public Prompter {
public:
    bool ask_yes_no(const QString& title, const QString& text, Default default_answer, Icon icon) override
    {
        questions << title + u'|' + text;
        defaults.push_back(default_answer);
        icons.push_back(icon);
        if (while_asking)
            while_asking();
        return answer;
    }
    int ask_choice(const QString& title, const QString& text, const QStringList& answers, int default_answer) override
    {
        choices << title + u'|' + text + u'|' + answers.join(u'/');
        choice_defaults.push_back(default_answer);
        if (while_asking)
            while_asking();
        return choice;
    }
    void report_error(const QString&, const QString& text) override { errors << text; }
    void inform(const QString&, const QString& text) override { notes << text; }

    bool answer = true;
    int choice = 0;
    // Runs while the question is open, as the desktop's dialog keeps the events flowing.
    std::function<void()> while_asking;
    QStringList questions;
    std::vector<Default> defaults;
    std::vector<Icon> icons;
    QStringList choices;
    std::vector<int> choice_defaults;
    QStringList errors;
    QStringList notes;
};

} // namespace zorvan
