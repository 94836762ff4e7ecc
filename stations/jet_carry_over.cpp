// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet_carry_over.h"

#include "station_exchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zorvan {
namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The names themselves, not what a symbolic link points to: a link to the old file is no
// copy of it.
bool same_file(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0 && ::lstat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether the name is taken, by a dangling symbolic link too.
bool name_taken(const QString& name)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0;
}

QString part_name(const QString& path)
{
    return path + QStringLiteral(".part");
}

// A group that shared the old file shares the new one: it gets the old file's mode and
// group (the group only where the owner may give it).
void take_access(const QString& part, const QString& path)
{
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) != 0)
        return;
    const QByteArray name = QFile::encodeName(part);
    if (::chown(name.constData(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The mode without the group's bits when the group stays another.
        old.st_mode &= ~static_cast<mode_t>(S_IRWXG);
    }
    ::chmod(name.constData(), old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
}

StoreStatus build(const QString& part, const JetStations& old)
{
    StationStore store;
    StoreStatus status = store.open(part);
    if (status)
        status = store.append(old.as_list().records);
    return status;
}

// The renames are in the folder's own data: synced, they outlast a power cut.
void sync_folder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Kept::Before: an earlier carry-over gave the old file this name; it is not ours to remove.
enum class Kept { No, Before, Linked, Renamed };

// Gives the old bytes their second name while the first still holds them. A file system
// without hard links gets a rename instead, which leaves a moment without a station file;
// a name another file took meanwhile is never renamed over.
Kept keep_old(const QString& path, const QString& kept)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(kept);
    if (::link(from.constData(), to.constData()) == 0)
        return Kept::Linked;
    if (errno == EEXIST)
        return same_file(path, kept) ? Kept::Before : Kept::No;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return Kept::No;
    return std::rename(from.constData(), to.constData()) == 0 ? Kept::Renamed : Kept::No;
}

// Puts the old file back as it was before keep_old().
void restore_old(const QString& path, const QString& kept, Kept how)
{
    if (how == Kept::Linked)
        QFile::remove(kept);
    if (how == Kept::Renamed)
        std::rename(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData());
}

bool replace(const QString& part, const QString& path)
{
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
}

QString stations_text(int count)
{
    return count == 1 ? QStringLiteral("1 Station") : QStringLiteral("%1 Stationen").arg(count);
}

} // namespace

QString CarryOver::summary() const
{
    if (!status)
        return status.message;
    QString text = QStringLiteral("%1 aus der alten Stationsdatei übernommen. Die alte Datei bleibt unverändert "
                                  "als \"%2\" erhalten.")
                       .arg(stations_text(taken), native(kept_as));
    if (!rows_left.empty())
        text += QStringLiteral("\nNicht übernommen:\n") + refused_lines_text(rows_left);
    if (!left_behind.isEmpty())
        text += u'\n' + left_behind;
    return text;
}

void JetCarryOver::discard_leftovers(const QString& path)
{
    // The file before its journal: a journal left without its file can roll nothing back.
    const QString part = part_name(path);
    QFile::remove(part);
    for (const char* journal : {"-journal", "-wal", "-shm"})
        QFile::remove(part + QLatin1String(journal));
    // The store makes the new file under a name of its own first (part.XXXXXX).
    const QFileInfo info(part);
    const QDir folder = info.absoluteDir();
    const QString made = info.fileName() + QStringLiteral(".??????");
    for (const QString& name : folder.entryList({made, made + QStringLiteral("-journal")}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

void JetCarryOver::finish_interrupted(const QString& path)
{
    // A whole new file waits under its passing name only between keeping the old file by
    // a rename and putting the new one in its place; a journal beside it means it is not whole.
    const QString part = part_name(path);
    if (name_taken(path) || !name_taken(part) || name_taken(part + QStringLiteral("-journal")))
        return;
    if (replace(part, path))
        sync_folder(path);
}

QString JetCarryOver::kept_name(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".jet"));
    const QString suffix = QStringLiteral(".") + info.suffix();
    QString name = stem + suffix;
    for (int number = 1; name_taken(name) && !same_file(name, path); ++number)
        name = stem + QStringLiteral(".%1").arg(number) + suffix;
    return name;
}

QString JetCarryOver::obstacle(const QString& path)
{
    // The mode bits, not access(): a file the operator protected stays so for root too.
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0 && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return QStringLiteral("Die alte Stationsdatei \"%1\" ist schreibgeschützt und wird nicht übernommen; sie bleibt, "
                              "wie sie ist.")
            .arg(native(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return {};
    const QString why = errno == EROFS ? QStringLiteral("liegt auf einem schreibgeschützten Dateisystem")
                                       : QStringLiteral("ist nicht beschreibbar");
    return QStringLiteral("Der Ordner \"%1\" %2; die alte Stationsdatei \"%3\" wird nicht übernommen und bleibt, wie sie ist.")
        .arg(native(folder), why, native(path));
}

CarryOver JetCarryOver::carry_over(const QString& path, const JetStations& old)
{
    CarryOver result{{}, static_cast<int>(old.stations.size()), kept_name(path), old.rows_left, old.left_behind()};
    if (const QString why = obstacle(path); !why.isEmpty()) {
        result.status = StoreStatus::failure(why);
        return result;
    }
    const QString part = part_name(path);
    discard_leftovers(path);
    result.status = build(part, old);
    if (result.status)
        take_access(part, path);
    if (!result.status) {
        result.status.message = QStringLiteral("Die alte Stationsdatei \"%1\" ist nicht übernommen und bleibt, wie sie ist. %2")
                                    .arg(native(path), result.status.message);
    } else if (const Kept how = keep_old(path, result.kept_as); how == Kept::No) {
        result.status = StoreStatus::failure(QStringLiteral("Die alte Stationsdatei \"%1\" kann nicht in \"%2\" umbenannt werden; "
                                                            "sie bleibt, wie sie ist.")
                                                 .arg(native(path), native(result.kept_as)));
    } else if (!replace(part, path)) {
        restore_old(path, result.kept_as, how);
        result.status = StoreStatus::failure(QStringLiteral("Die neue Stationsdatei \"%1\" kann nicht angelegt werden; "
                                                            "die alte bleibt, wie sie ist.")
                                                 .arg(native(path)));
    }
    sync_folder(path);
    discard_leftovers(path);
    return result;
}

} // namespace zorvan
