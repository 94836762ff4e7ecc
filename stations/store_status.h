// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

namespace zorvan {

// What another program did to a record since the console read it.
enum class Conflict { None, Changed, Deleted };

// The outcome of a call that touches the station file. A failure carries a message for
// the operator that names the file and the reason.
struct StoreStatus {
    bool ok = true;
    QString message;
    // A write refused because another program changed or deleted the record meanwhile.
    Conflict conflict = Conflict::None;
    // What is wrong with the file in a few words, for a place with little room; empty
    // where the message names no file.
    QString reason = QString();

    static StoreStatus failure(QString text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

} // namespace zorvan
