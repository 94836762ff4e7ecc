// SPDX-License-Identifier: GPL-3.0-or-later
// A program the carry-over's kill test runs and kills: it carries the old station file
// it is given over into a new one, as the console does at start, and says "done" at the end.

#include "jet_carry_over.h"
#include "jet_station_file.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const zorvan::CarryOver done = zorvan::JetCarryOver::carry_over(path, zorvan::JetStationFile::read(path));
    if (!done.status) {
        std::fprintf(stderr, "%s\n", qPrintable(done.status.message));
        return 1;
    }
    std::puts("done");
    return 0;
}
