// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace zorvan {

// The window's file dialogs. Injected so tests pick a file without a modal dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The file to read; empty when the operator cancels.
    virtual QString file_to_open(const QString& caption, const QString& filters) = 0;
    // The file to write; empty when the operator cancels. `selected_filter` comes in as
    // the filter offered first and goes out as the one the operator chose.
    virtual QString file_to_save(const QString& caption, const QString& filters, QString& selected_filter) = 0;
    // The file to write, of the one kind `filter` names; empty when the operator cancels.
    QString file_to_save_as(const QString& caption, const QString& filter)
    {
        QString chosen_filter = filter;
        return file_to_save(caption, filter, chosen_filter);
    }
};

class DialogFileChooser : public FileChooser {
public:
    explicit DialogFileChooser(QWidget* parent) : m_parent(parent) {}
    QString file_to_open(const QString& caption, const QString& filters) override;
    QString file_to_save(const QString& caption, const QString& filters, QString& selected_filter) override;

private:
    QWidget* m_parent;
};

} // namespace zorvan
