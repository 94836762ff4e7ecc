// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs.h"

#include <cstdio>

// The benchmarks' dialogs: they answer no to every question, say nothing of notes, print
// errors, so a benchmark that goes wrong says why, and cancel every file dialog.
class SilentDialogs : public zorvan::Dialogs {
public:
    bool ask_yes_no(const QString&, const QString&, Default, Icon) override { return false; }
    int ask_choice(const QString&, const QString&, const QStringList&, int default_answer) override
    {
        return default_answer;
    }
    void report_error(const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    void inform(const QString&, const QString&) override {}
    QString file_to_open(const QString&, const QString&) override { return {}; }
    QString file_to_save(const QString&, const QString&, QString&) override { return {}; }
};
