// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_chooser.h"

#include <QFileDialog>

namespace zorvan {

QString DialogFileChooser::file_to_open(const QString& caption, const QString& filters)
{
    // An empty directory lets the dialog start where Qt chooses; Qt returns an empty string on
    // cancel.
    return QFileDialog::getOpenFileName(m_parent, caption, QString(), filters);
}

QString DialogFileChooser::file_to_save(const QString& caption, const QString& filters, QString& selected_filter)
{
    // Qt reads selected_filter as the preset filter and writes the operator's choice back into it.
    return QFileDialog::getSaveFileName(m_parent, caption, QString(), filters, &selected_filter);
}

} // namespace zorvan
