// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace zorvan {

// A note beside an old station file whose reading broke off (zorvan.mdb.unreadable beside
// zorvan.mdb): the file as it was then, by device, inode, size and time of change, and what
// the operator was told. The next start tells it again without a box and without reading
// the file, until the file is changed or replaced.
class JetRefusalMark {
public:
    explicit JetRefusalMark(const QString& station_file);

    // What the operator was told of the file as it is now; empty when nothing was, or the
    // file changed since.
    QString told() const;
    void remember(const QString& message) const;
    // Removes the note, which only this class makes.
    void forget() const;

private:
    QString m_station_file;
    QString m_mark;
};

} // namespace zorvan
