// SPDX-License-Identifier: GPL-3.0-or-later
#include "rfc2217_client.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <initializer_list>
#include <string>

namespace zorvan {
namespace {

// Telnet command bytes as the wire carries them; the verbs from sb (250) to dont (254) and iac
// (255) sit next to each other, and the tests below rely on those exact values.
constexpr int iac = 255;
constexpr int se = 240;
constexpr int nop = 241;
constexpr int ga = 249;
constexpr int sb = 250;
constexpr int will = 251;
constexpr int wont = 252;
constexpr int do_ = 253;
constexpr int dont = 254;
// Option numbers; unknown stands for an option the client has no handling for, so the rows below
// expect it refused both ways.
constexpr int binary = 0;
constexpr int echo = 1;
constexpr int sga = 3;
constexpr int com_port = 44;
constexpr int unknown = 99;

// Builds a byte string from ints; char(value) keeps the low eight bits, so 0xff and iac both
// become one 0xFF byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

// Stops at the first NUL, so only text without zero bytes belongs here.
QByteArray text(const char* s) { return QByteArray(s); }

// One three-byte negotiation, for example request(do_, com_port) is FF FD 2C.
QByteArray request(int verb, int option) { return bytes({iac, verb, option}); }

// What the server sends inside the com port option, already escaped by the caller.
QByteArray com(int code, const QByteArray& value) { return bytes({iac, sb, com_port, code}) + value + bytes({iac, se}); }

// A modem state report (code 107) with a single value byte; the CTS tests read bit 0x10 of that
// byte.
QByteArray notify(int modem_state) { return com(107, bytes({modem_state})); }

// The line settings as they must go out for 2400 baud, 7 data bits, even parity, 2 stop
// bits, no flow control, and CTS changes asked for.
const QByteArray settings_2400e72 = bytes({
    iac, sb, com_port, 1, 0x00, 0x00, 0x09, 0x60, iac, se, //
    iac, sb, com_port, 2, 7, iac, se,                      //
    iac, sb, com_port, 3, 3, iac, se,                      //
    iac, sb, com_port, 4, 2, iac, se,                      //
    iac, sb, com_port, 5, 1, iac, se,                      //
    iac, sb, com_port, 11, 0x10, iac, se,
});

// Debian's ser2net 4.3.11 on connecting, and after the client's offers: its own offers,
// a refusal of our echo, and the first modem state (CTS low on a pseudo-terminal).
const QByteArray ser2net_greeting =
    bytes({iac, will, sga, iac, do_, sga, iac, will, echo, iac, dont, echo, iac, do_, binary, iac, will, binary,
           iac, do_, com_port});
// After the client's own offers, ser2net reports the modem state and sends DO SGA once more; the
// first row expects neither of these to be answered.
const QByteArray ser2net_after_offers = notify(0x00) + request(do_, sga);

// Space-separated hex, so a failing EXPECT_EQ prints the two byte strings readably.
std::string hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// greeting() hands its offers back directly rather than queueing them, so they never show up in
// take_output() later.
Rfc2217Client greeted_client()
{
    // A default ComLine produces the same settings bytes as ComLine{2400, 7, even, two}, as the
    // first row and SendsTheLineItWasGiven both show.
    Rfc2217Client client{ComLine{}};
    client.greeting();
    return client;
}

// A client whose com port option is on and whose settings went out already.
Rfc2217Client connected_client()
{
    Rfc2217Client client = greeted_client();
    // DO com_port makes the client send the line settings; take_output() throws them away so each
    // test sees only its own answers.
    client.receive(request(do_, com_port));
    client.take_output();
    return client;
}

TEST(Rfc2217Client, GreetingOffersComPortBinaryAndSuppressedGoAheadOnce)
{
    Rfc2217Client client{ComLine{}};
    // Three offers (WILL) and two requests (DO); a second call returns nothing, and the option
    // only counts as accepted once the server sends DO.
    EXPECT_EQ(hex(client.greeting()), hex(request(will, com_port) + request(will, binary) + request(will, sga) +
                                           request(do_, binary) + request(do_, sga)));
    EXPECT_EQ(hex(client.greeting()), "");
    EXPECT_FALSE(client.com_port_accepted());
}

struct NegotiationRow {
    const char* name;
    // When false, every option is still off on the client's side, so the server's DO or WILL
    // arrives first and the client answers it itself.
    bool greeted; // the client sent its offers before the server spoke
    QByteArray from_server;
    QByteArray expected_output;
    QByteArray expected_data;
    bool com_port_accepted;
};

// Each row gets a fresh client. The "offers taken before ours arrive" row shows an ungreeted
// client answering DO com_port with WILL com_port plus the settings. The "settings go out only
// once" row shows DO, DONT, DO producing the settings a single time. The last row shows that an
// IAC command inside an unfinished subnegotiation ends that subnegotiation.
TEST(Rfc2217Client, AnswersEveryOptionAsTheQMethodSays)
{
    const NegotiationRow rows[] = {
        {"ser2net's greeting", true, ser2net_greeting + ser2net_after_offers,
         request(dont, echo) + settings_2400e72, {}, true},
        {"our offers taken, nothing to answer but the settings", true,
         request(do_, com_port) + request(do_, binary) + request(will, binary) + request(do_, sga) +
             request(will, sga),
         settings_2400e72, {}, true},
        {"offers taken before ours arrive", false,
         request(do_, com_port) + request(will, binary) + request(do_, sga),
         request(will, com_port) + settings_2400e72 + request(do_, binary) + request(will, sga), {}, true},
        {"repeated agreement answered once", false, request(do_, binary) + request(do_, binary) + request(do_, binary),
         request(will, binary), {}, false},
        {"the server's echo refused", true, request(will, echo), request(dont, echo), {}, false},
        {"echo asked of us refused", true, request(do_, echo), request(wont, echo), {}, false},
        {"an unknown option refused both ways", true, request(will, unknown) + request(do_, unknown),
         request(dont, unknown) + request(wont, unknown), {}, false},
        {"com port commands from the server refused", true, request(will, com_port), request(dont, com_port), {},
         false},
        {"a repeated refusal waits in the output once", true,
         request(will, echo) + request(will, echo) + request(do_, unknown) + request(do_, unknown),
         request(dont, echo) + request(wont, unknown), {}, false},
        {"refusals of our offers need no answer", true,
         request(dont, com_port) + request(wont, binary) + request(dont, sga), {}, {}, false},
        {"an option already off needs no answer", false, request(wont, echo) + request(dont, unknown), {}, {}, false},
        {"a withdrawn option acknowledged once", true,
         request(will, binary) + request(wont, binary) + request(wont, binary) + request(do_, sga) +
             request(dont, sga),
         request(dont, binary) + request(wont, sga), {}, false},
        {"settings go out only once", true, request(do_, com_port) + request(dont, com_port) + request(do_, com_port),
         settings_2400e72 + request(wont, com_port) + request(will, com_port), {}, true},
        {"commands without meaning dropped", true,
         text("a") + bytes({iac, nop, iac, ga, iac, 242, iac, 'X', iac, se}) + text("b"), {}, text("ab"), false},
        {"doubled 0xFF is one data byte", true, bytes({'a', iac, iac, iac, iac, 'b'}), {},
         bytes({'a', 0xff, 0xff, 'b'}), false},
        {"a subnegotiation never reaches the data", true,
         text("a") + com(101, bytes({0, 0, 9, 0x60})) + bytes({iac, sb, unknown, iac, iac, 'z', iac, se}) +
             text("b"),
         {}, text("ab"), false},
        {"a subnegotiation without its end gives way to the next command", true,
         bytes({iac, sb, com_port, 107, 0x10, iac, will, echo}) + text("a"), request(dont, echo), text("a"), false},
    };
    for (const NegotiationRow& row : rows) {
        SCOPED_TRACE(row.name);
        Rfc2217Client client{ComLine{}};
        // A greeted client is waiting for answers to its own offers, so the server's matching DO
        // or WILL needs no reply.
        if (row.greeted)
            client.greeting();
        client.receive(row.from_server);
        // Output and data are taken separately: negotiation answers never mix with the serial data
        // stream.
        EXPECT_EQ(hex(client.take_output()), hex(row.expected_output));
        EXPECT_EQ(hex(client.take_data()), hex(row.expected_data));
        EXPECT_EQ(client.com_port_accepted(), row.com_port_accepted);
    }
}

TEST(Rfc2217Client, SendsTheLineItWasGiven)
{
    // 2400 baud is sent as four big-endian bytes 00 00 09 60. Even parity goes out as value 3
    // under code 3, and two stop bits as value 2 under code 4.
    Rfc2217Client client{ComLine{2400, 7, ComParity::even, ComStopBits::two}};
    client.greeting();
    client.receive(request(do_, com_port));
    EXPECT_EQ(hex(client.take_output()), hex(settings_2400e72));

    // A baud rate holding 0xFF is escaped inside the subnegotiation.
    Rfc2217Client odd{ComLine{0x0001c2ff, 8, ComParity::none, ComStopBits::one_and_a_half}};
    odd.greeting();
    odd.receive(request(do_, com_port));
    const QByteArray sent = odd.take_output();
    // The first 20 bytes are the 11-byte baud command (with the doubled FF), the 7-byte data-bits
    // command, and the start of the parity command.
    EXPECT_EQ(hex(sent.left(20)),
              hex(bytes({iac, sb, com_port, 1, 0x00, 0x01, 0xc2, iac, iac, iac, se, iac, sb, com_port, 2, 8, iac, se,
                         iac, sb})));
    // Parity none is sent as 1 and one and a half stop bits as 3.
    EXPECT_TRUE(sent.contains(bytes({com_port, 3, 1, iac, se})));
    EXPECT_TRUE(sent.contains(bytes({com_port, 4, 3, iac, se})));
}

TEST(Rfc2217Client, KeepsTheSettingsTheServerAcknowledged)
{
    Rfc2217Client client = connected_client();
    // Holds nothing until the server confirms a value.
    EXPECT_FALSE(client.acknowledged().baud);
    // ser2net's answers to 2400e72, in its own order.
    client.receive(com(101, bytes({0, 0, 9, 0x60})) + com(102, bytes({7})) + com(103, bytes({3})) +
                   com(104, bytes({2})) + com(105, bytes({1})));
    EXPECT_EQ(client.acknowledged().baud, 2400u);
    EXPECT_EQ(client.acknowledged().data_bits, 7);
    EXPECT_EQ(client.acknowledged().parity, 3);
    EXPECT_EQ(client.acknowledged().stop_bits, 2);

    // A value of the wrong length is no answer; an escaped 0xFF in the baud rate is one byte.
    client.receive(com(102, bytes({8, 8})) + com(101, bytes({0, 0, 0})) + com(101, bytes({0, 0, 0x25, iac, iac})));
    EXPECT_EQ(client.acknowledged().data_bits, 7);
    EXPECT_EQ(client.acknowledged().baud, 0x25ffu);
    EXPECT_EQ(hex(client.take_output()), "");
}

TEST(Rfc2217Client, IgnoresComPortAnswersBeforeTheOptionIsOn)
{
    Rfc2217Client client = greeted_client();
    // Before DO com_port, both the modem state and the baud confirmation are dropped.
    client.receive(notify(0x10) + com(101, bytes({0, 0, 9, 0x60})));
    EXPECT_FALSE(client.cts());
    EXPECT_FALSE(client.acknowledged().baud);
}

TEST(Rfc2217Client, TurnsModemStateNotificationsIntoCtsChanges)
{
    struct Step {
        int modem_state;
        bool cts;
        bool changed;
    };
    // A change is judged against the last known CTS, not taken from the delta bit. So 0x10 after
    // 0xef counts as a change without bit 0x01, and 0xb0 keeps CTS up with no change.
    const Step steps[] = {
        {0x00, false, true},  // the first report counts as a change, even with CTS low
        {0x00, false, false}, // ser2net repeats it after the mask is set
        {0x11, true, true},   // CTS up, with its delta bit
        {0xb0, true, false},  // other lines move, CTS stays
        {0xef, false, true},  // every line but CTS
        {0x10, true, true},
    };
    Rfc2217Client client = connected_client();
    // cts() stays empty until the first report arrives.
    EXPECT_FALSE(client.cts().has_value());
    EXPECT_FALSE(client.take_cts_changed());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.modem_state);
        client.receive(notify(step.modem_state));
        EXPECT_EQ(client.cts(), std::optional<bool>(step.cts));
        EXPECT_EQ(client.take_cts_changed(), step.changed);
        // take_cts_changed() clears the flag, so a second call right away returns false.
        EXPECT_FALSE(client.take_cts_changed());
    }
    // Two changes before the caller looks are one flag; a report of the wrong length is none.
    client.receive(notify(0x00) + notify(0x10) + com(107, bytes({0x00, 0x00})));
    EXPECT_EQ(client.cts(), std::optional<bool>(true));
    EXPECT_TRUE(client.take_cts_changed());
}

TEST(Rfc2217Client, DoublesOxFFForSending)
{
    // Each 0xFF becomes FF FF, and every other byte goes out unchanged.
    EXPECT_EQ(hex(Rfc2217Client::encode(bytes({'a', 0xff, 'b', 0xff, 0xff}))),
              hex(bytes({'a', iac, iac, 'b', iac, iac, iac, iac})));
    EXPECT_EQ(hex(Rfc2217Client::encode(text("C01\r"))), hex(text("C01\r")));
}

TEST(Rfc2217Client, PurgesTheServersInputOnlyWithTheComPortOption)
{
    EXPECT_EQ(hex(greeted_client().purge_input()), "");
    // Purge command code 12 with value 1. Without the com port option, nothing is produced.
    EXPECT_EQ(hex(connected_client().purge_input()), hex(bytes({iac, sb, com_port, 12, 1, iac, se})));
}

// Every way of cutting this sample into three reads gives the same data, answers and CTS.
TEST(Rfc2217Client, ReadsTheSameWhereverTheInputIsCut)
{
    // 30 bytes covering a doubled FF, a WILL echo, a CTS report, a doubled FF followed by a NOP,
    // an escaped baud confirmation, and data. Cutting at every pair of points gives 496 cases.
    const QByteArray sample = text("x") + bytes({iac, iac}) + text("y") + request(will, echo) +
                              bytes({iac, sb, com_port, 107, 0x10, iac, se}) + bytes({iac, iac, iac, nop}) +
                              com(101, bytes({0, 0, 0x25, iac, iac})) + text("z");
    const QByteArray data = bytes({'x', 0xff, 'y', 0xff, 'z'});
    // Both ends are included, so empty first, middle or last pieces are fed too.
    for (qsizetype first = 0; first <= sample.size(); ++first) {
        for (qsizetype second = first; second <= sample.size(); ++second) {
            SCOPED_TRACE(testing::Message() << "cut at " << first << " and " << second);
            Rfc2217Client client = connected_client();
            QByteArray got;
            for (const QByteArray& piece :
                 {sample.left(first), sample.mid(first, second - first), sample.mid(second)}) {
                client.receive(piece);
                got += client.take_data();
            }
            ASSERT_EQ(hex(got), hex(data));
            // Output is taken only once, after all three pieces, and it must hold the echo refusal
            // exactly one time.
            ASSERT_EQ(hex(client.take_output()), hex(request(dont, echo)));
            ASSERT_EQ(client.cts(), std::optional<bool>(true));
            ASSERT_EQ(client.acknowledged().baud, 0x25ffu);
        }
    }
}

TEST(Rfc2217Client, DropsAnOverlongSubnegotiationWholeAndGoesOn)
{
    Rfc2217Client client = connected_client();
    // A modem state report padded past the limit: dropped, though it starts like a good one.
    const QByteArray padded = bytes({iac, sb, com_port, 107, 0x10}) +
                              QByteArray(Rfc2217Client::max_subnegotiation, 'p') + bytes({iac, iac, iac, se});
    client.receive(padded + text("ok"));
    // The dropped report leaves CTS unknown, and the data after it still comes through.
    EXPECT_FALSE(client.cts());
    EXPECT_EQ(hex(client.take_data()), hex(text("ok")));

    // One that never ends holds no more than the limit, however much comes.
    client.receive(bytes({iac, sb, com_port}));
    const QByteArray chunk(64 * 1024, 'e');
    for (int i = 0; i < 16; ++i) {
        client.receive(chunk);
        ASSERT_LE(client.held_bytes(), Rfc2217Client::max_subnegotiation);
    }
    EXPECT_EQ(hex(client.take_data()), "");
    // IAC SE closes the dropped subnegotiation; after it, data and a fresh report are handled
    // normally.
    client.receive(bytes({iac, se}) + text("on") + notify(0x10));
    EXPECT_EQ(hex(client.take_data()), hex(text("on")));
    EXPECT_EQ(client.cts(), std::optional<bool>(true));
    EXPECT_EQ(hex(client.take_output()), "");
}

TEST(Rfc2217Client, HoldsASubnegotiationUpToTheLimit)
{
    // The option byte and the padding make up the subnegotiation.
    for (const qsizetype padding : {Rfc2217Client::max_subnegotiation - 1, Rfc2217Client::max_subnegotiation}) {
        SCOPED_TRACE(padding);
        Rfc2217Client client = connected_client();
        client.receive(bytes({iac, sb, com_port}) + QByteArray(padding, 'p'));
        EXPECT_EQ(client.held_bytes(), padding < Rfc2217Client::max_subnegotiation ? padding + 1 : 0);
        // IAC SE still ends the dropped subnegotiation, so "a" comes through as data.
        client.receive(bytes({iac, se}) + text("a"));
        EXPECT_EQ(client.held_bytes(), 0);
        EXPECT_EQ(hex(client.take_data()), hex(text("a")));
    }
}

TEST(Rfc2217Client, PassesAMegabyteOfDataThrough)
{
    QByteArray sent(1024 * 1024, Qt::Uninitialized);
    // A fixed seed makes the megabyte the same on every run. size/4 words fill all 1 MiB, since 1
    // MiB divides by 4.
    QRandomGenerator random(2217);
    random.fillRange(reinterpret_cast<quint32*>(sent.data()), sent.size() / 4);
    const QByteArray wire = Rfc2217Client::encode(sent);
    // Checks that the random data held 0xFF bytes, so there was escaping to undo.
    ASSERT_GT(wire.size(), sent.size());

    Rfc2217Client client = connected_client();
    QByteArray got;
    // 4093 does not divide the wire size evenly, so the cuts move through the stream and can split
    // an escaped pair.
    for (qsizetype at = 0; at < wire.size(); at += 4093) {
        client.receive(QByteArrayView(wire).sliced(at, std::min<qsizetype>(4093, wire.size() - at)));
        got += client.take_data();
    }
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(hex(client.take_output()), "");
}

TEST(Rfc2217Client, AnswersAFloodOfRequestsWithAFewBytes)
{
    const QByteArray round =
        request(will, echo) + request(do_, echo) + request(will, unknown) + request(do_, binary) + request(will, sga);
    QByteArray flood;
    while (flood.size() < 1024 * 1024)
        flood += round;
    const QByteArray refusals = request(dont, echo) + request(wont, echo) + request(dont, unknown);

    Rfc2217Client client = greeted_client();
    client.receive(flood);
    EXPECT_EQ(hex(client.take_output()), hex(refusals));

    // Read by read, each read is answered at most once per refused option.
    for (qsizetype at = 0; at < flood.size(); at += 4096) {
        client.receive(QByteArrayView(flood).sliced(at, std::min<qsizetype>(4096, flood.size() - at)));
        ASSERT_LE(client.take_output().size(), refusals.size());
    }
    EXPECT_EQ(hex(client.take_data()), "");
}

// The server may change its mind, and each change is answered; only a server that
// draws answers faster than they are taken is cut off, and the client says so.
TEST(Rfc2217Client, KeepsAtMostAFewKiBOfAnswersToAServerTogglingAnOption)
{
    // Each toggle is answered with DONT binary followed by DO binary, 6 bytes per toggle. At
    // 200,000 toggles that is far past max_pending_output.
    const QByteArray toggle = request(wont, binary) + request(will, binary);
    struct Case {
        const char* name;
        int toggles;
        bool overflowed;
    };
    const Case cases[] = {
        {"a few changes of mind", 10, false},
        {"a flood never read", 200'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rfc2217Client client = connected_client();
        // Switches binary on from the server's side first, so every WONT that follows is a real
        // change of mind.
        client.receive(request(will, binary));
        client.take_output();
        for (int i = 0; i < c.toggles; ++i)
            client.receive(toggle);
        const QByteArray output = client.take_output();
        EXPECT_LE(output.size(), max_pending_output);
        EXPECT_EQ(client.output_overflowed(), c.overflowed);
        if (!c.overflowed) {
            // The expected answers are the toggles with wont swapped for dont and will for do_;
            // the option byte 0 is left untouched by either swap.
            EXPECT_EQ(output, toggle.repeated(c.toggles).replace(char(wont), char(dont)).replace(char(will), char(do_)));
        }
    }
}

TEST(Rfc2217Client, KnowsWhenTheServerRefusesTheComPortOption)
{
    struct Case {
        const char* name;
        QByteArray from_server;
        bool refused;
    };
    // com_port_refused() follows the server's latest word on the com port option; refusing other
    // options leaves it false.
    const Case cases[] = {
        {"refused", request(dont, com_port), true},
        {"taken", request(do_, com_port), false},
        {"taken, then withdrawn", request(do_, com_port) + request(dont, com_port), true},
        {"refused, then taken", request(dont, com_port) + request(do_, com_port), false},
        {"other options refused", request(dont, binary) + request(dont, sga), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rfc2217Client client = greeted_client();
        client.receive(c.from_server);
        EXPECT_EQ(client.com_port_refused(), c.refused);
    }
}

} // namespace
} // namespace zorvan
