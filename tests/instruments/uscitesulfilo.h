#pragma once
// The motor outputs as the simulated line received them, for the tests that prove a stop
// on the wire: the first output request without a motor bit after a moment, whether one
// with a motor bit came, and a watcher that stops a motor start a chosen time into the
// release of the electric brake, on the real clock.

#include "benchsim/controllerboard.h"
#include "platform/clock.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

// Motor bits of the output byte: left and right, forward and backward.
inline constexpr quint8 kBitMotori = 0x0F;
// The electric brake's bit of the output byte (set: released).
inline constexpr quint8 kBitFrenoElettrico = 32;

// The output requests to the motor board at `indirizzo` as the simulated line received
// them: the first with no motor bit at or after `da`, and whether one with a motor bit came.
inline std::optional<qint64> fermataSulFilo(const benchsim::ControllerBoardLine& line, qint64 da, int indirizzo = 1)
{
    for (const benchsim::ReceivedRequest& r : line.requests())
        if (r.atMs >= da && r.address == indirizzo && r.letter == 'O' && !r.data.isEmpty()
            && (static_cast<quint8>(r.data.at(0)) & kBitMotori) == 0)
            return r.atMs;
    return std::nullopt;
}

inline bool avvioSulFilo(const benchsim::ControllerBoardLine& line, qint64 da, int indirizzo = 1,
                         qint64 prima = std::numeric_limits<qint64>::max())
{
    for (const benchsim::ReceivedRequest& r : line.requests())
        if (r.atMs >= da && r.atMs < prima && r.address == indirizzo && r.letter == 'O' && !r.data.isEmpty()
            && (static_cast<quint8>(r.data.at(0)) & kBitMotori) != 0)
            return true;
    return false;
}

// Runs `ferma` `ritardoMs` after the board took the first release of the electric brake
// (a byte with the brake bit and no motor bit, after one without the brake bit), on the
// program clock: the manual clock's schedule, or a timer on the real clock.
class FermataNelRilascio {
public:
    FermataNelRilascio(benchsim::ControllerBoardLine& line, benchsim::ControllerBoard& board, qint64 ritardoMs,
                       std::function<void()> ferma)
        : m_board(board), m_ritardoMs(ritardoMs), m_ferma(std::move(ferma))
    {
        QObject::connect(&line, &benchsim::SerialDevice::transmit, &m_contesto, [this] { guarda(); });
    }

    qint64 rilascioMs = -1;
    qint64 fermataMs = -1;

private:
    void guarda()
    {
        const auto& storia = m_board.storiaUscite();
        for (; rilascioMs < 0 && m_visti < storia.size(); ++m_visti) {
            const quint8 b = storia[m_visti].byte;
            const quint8 prima = m_visti > 0 ? storia[m_visti - 1].byte : 0;
            if ((b & kBitFrenoElettrico) && !(b & kBitMotori) && !(prima & kBitFrenoElettrico)) {
                rilascioMs = storia[m_visti].atMs;
                const auto ferma = [this] {
                    fermataMs = platform::clock().nowMs();
                    m_ferma();
                };
                if (auto* manuale = dynamic_cast<platform::ManualClock*>(&platform::clock())) {
                    manuale->schedule(rilascioMs + m_ritardoMs, ferma);
                } else {
                    const qint64 resta = m_ritardoMs - (platform::clock().nowMs() - rilascioMs);
                    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, resta)), Qt::PreciseTimer, &m_contesto, ferma);
                }
            }
        }
    }

    benchsim::ControllerBoard& m_board;
    qint64 m_ritardoMs;
    std::function<void()> m_ferma;
    qsizetype m_visti = 0;
    QObject m_contesto;
};

// What a stop `ritardoMs` into the brake release must leave on the wire: the stop made
// inside the release second, no motor bit on the wire from the release on until the
// operator starts again (`ripartenzaMs`, when he does), the stop's first byte within
// `limiteMs` of the stop, and no start against the brake. Without a new start no motor
// runs at the end.
inline void verificaFermataNelRilascio(const benchsim::ControllerBoardLine& line, const benchsim::ControllerBoard& board,
                                       const FermataNelRilascio& f, qint64 ritardoMs, qint64 limiteMs,
                                       qint64 ripartenzaMs = std::numeric_limits<qint64>::max())
{
    ASSERT_GE(f.rilascioMs, 0) << "no brake release on the wire";
    ASSERT_GE(f.fermataMs, 0) << "no stop made";
    // Due inside the release second; on a loaded machine it may run later, but the start's
    // wait handles what came due before its deadline, so the stop still wins.
    EXPECT_GE(f.fermataMs - f.rilascioMs, ritardoMs);
    EXPECT_FALSE(avvioSulFilo(line, f.rilascioMs, board.address(), ripartenzaMs));
    const std::optional<qint64> fermata = fermataSulFilo(line, f.fermataMs, board.address());
    ASSERT_TRUE(fermata.has_value()) << "no stop on the wire";
    EXPECT_LE(*fermata - f.fermataMs, limiteMs);
    if (ripartenzaMs == std::numeric_limits<qint64>::max()) {
        EXPECT_EQ(board.uscite() & kBitMotori, 0);
    }
    EXPECT_EQ(board.avviiControFreno(), 0);
}
