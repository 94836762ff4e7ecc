// SPDX-License-Identifier: GPL-3.0-or-later
// What a telnet com port server sends: any byte stream, cut anywhere, reads the same as
// in one piece, costs bounded memory and draws bounded answers, and what waits to be
// written stays within its bound however long the server goes on; and a stream built of
// data and telnet commands gives back exactly its data, whatever commands stand around it.

#include "check.h"
#include "rfc2217_client.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>

namespace {

using zorvan::Rfc2217Client;
using zorvan::fuzz::check;

constexpr std::uint8_t iac = 255;
constexpr std::uint8_t se = 240;
constexpr std::uint8_t sb = 250;
// The settings the client sends once, with room to spare.
constexpr qsizetype settings_bytes = 64;
// How much a server that repeats its stream sends before the answers are looked at: far
// more than the bound on what waits to be written.
constexpr qsizetype repeated_bytes = 16 * zorvan::max_pending_output;

qsizetype count_0xff(QByteArrayView bytes) { return std::count(bytes.begin(), bytes.end(), char(iac)); }

// Feeds `stream` in pieces of 0 to 16 bytes, checking at every step that an open
// subnegotiation stays within its limit; data is taken after every piece.
QByteArray feed_in_pieces(Rfc2217Client& client, QByteArrayView stream, std::uint32_t seed)
{
    std::minstd_rand cuts(seed);
    QByteArray data;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype length = std::min<qsizetype>(qsizetype(cuts() % 17), stream.size() - at);
        client.receive(stream.sliced(at, length));
        check(client.held_bytes() <= Rfc2217Client::max_subnegotiation, "a subnegotiation is held up to its limit");
        data += client.take_data();
        at += length;
    }
    return data;
}

void read_any_stream(QByteArrayView stream)
{
    Rfc2217Client whole{zorvan::ComLine{}};
    whole.greeting();
    whole.receive(stream);
    const QByteArray data = whole.take_data();
    const QByteArray output = whole.take_output();

    Rfc2217Client cut{zorvan::ComLine{}};
    cut.greeting();
    check(feed_in_pieces(cut, stream, std::uint32_t(stream.size())) == data, "cutting the input changes no data");
    check(cut.take_output() == output, "cutting the input changes no answer");
    check(cut.cts() == whole.cts(), "cutting the input changes no modem state");
    check(cut.com_port_accepted() == whole.com_port_accepted(), "cutting the input changes no option");
    check(cut.acknowledged().baud == whole.acknowledged().baud, "cutting the input changes no acknowledged line");

    check(data.size() <= stream.size(), "data is never more than what came");
    check(2 * count_0xff(data) <= count_0xff(stream), "every 0xFF of the data came doubled");
    check(output.size() <= stream.size() + settings_bytes, "the answers are never more than the requests");
    check(output.size() <= zorvan::max_pending_output, "what waits to be written stays within its bound");
}

// A server that says the same again and again and never reads what it is answered.
void repeat_stream(QByteArrayView stream)
{
    if (stream.isEmpty())
        return;
    Rfc2217Client client{zorvan::ComLine{}};
    client.greeting();
    for (qsizetype sent = 0; sent < repeated_bytes; sent += stream.size()) {
        client.receive(stream);
        client.take_data();
    }
    check(client.take_output().size() <= zorvan::max_pending_output, "what waits to be written stays within its bound");
}

// A server stream of tokens: data (0xFF doubled), option requests, subnegotiations of
// any length, and commands without meaning on a serial line.
void read_built_stream(FuzzedDataProvider& provider)
{
    QByteArray stream;
    QByteArray sent_data;
    while (provider.remaining_bytes() > 0) {
        switch (provider.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const std::string data = provider.ConsumeRandomLengthString(32);
            sent_data.append(data.data(), qsizetype(data.size()));
            stream += Rfc2217Client::encode(QByteArrayView(data.data(), qsizetype(data.size())));
            break;
        }
        case 1:
            stream.append(char(iac)).append(char(provider.ConsumeIntegralInRange(251, 254)));
            stream.append(char(provider.ConsumeIntegral<std::uint8_t>()));
            break;
        case 2: {
            const std::string payload = provider.ConsumeRandomLengthString(300);
            stream.append(char(iac)).append(char(sb));
            stream += Rfc2217Client::encode(QByteArrayView(payload.data(), qsizetype(payload.size())));
            stream.append(char(iac)).append(char(se));
            break;
        }
        default: {
            const auto command = provider.ConsumeIntegral<std::uint8_t>();
            if (command != iac && command != sb && command < 251)
                stream.append(char(iac)).append(char(command));
        }
        }
    }
    Rfc2217Client client{zorvan::ComLine{}};
    client.greeting();
    check(feed_in_pieces(client, stream, std::uint32_t(sent_data.size())) == sent_data,
          "the data is exactly what the server sent as data");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    read_any_stream(QByteArrayView(bytes, qsizetype(size)));
    repeat_stream(QByteArrayView(bytes, qsizetype(size)));
    FuzzedDataProvider provider(bytes, size);
    read_built_stream(provider);
    return 0;
}
