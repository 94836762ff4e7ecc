// SPDX-License-Identifier: GPL-3.0-or-later
// zorvan-jet-reader FILE: reads an old station file in Jet format and writes what it read to
// standard output for the console, which runs it under limits (see JetReader).

#include "jet_reader.h"
#include "jet_station_file.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QByteArray answer = zorvan::JetReader::encode(zorvan::JetStationFile::read(QFile::decodeName(argv[1])));
    const bool written = std::fwrite(answer.constData(), 1, static_cast<std::size_t>(answer.size()), stdout)
                             == static_cast<std::size_t>(answer.size());
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
