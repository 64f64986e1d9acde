#pragma once
// The suspension tester's processing as a computation over a recorded run: the raw
// blocks the acquisition left, in, the curves in newton, out. A run can be saved and fed
// back in without a bench.

#include <QtGlobal>

#include <array>
#include <vector>

class TconnectScheda;

// What the acquisition of one suspension test leaves for the processing.
struct TRegistrazioneSospensioni {
    static constexpr int kCanali = 4;       // panel channels; odd = left side, even = right
    static constexpr int kCampioni = 1199;  // samples per block
    // Board delay of channels 1..12 (index 0 unused); a channel with delay 0 recorded nothing.
    std::array<int, 13> delays{};
    // Raw signed readings, [channel 1..4][sample 1..kCampioni] (index 0 unused).
    std::array<std::array<qint32, kCampioni + 1>, kCanali + 1> campioni{};
    // The weight zero of each side, 1 left and 2 right (index 0 unused).
    std::array<int, 3> zeriCorretti{};
};

struct TRisultatoSospensioni {
    // Channels 1..4 that recorded (index 0 unused).
    std::array<bool, TRegistrazioneSospensioni::kCanali + 1> attivo{};
    // Per active channel, samples 1..kCampioni in newton, and the same rounded to whole
    // newton (index 0 of each unused); empty for an inactive channel.
    std::array<std::vector<double>, TRegistrazioneSospensioni::kCanali + 1> newton;
    std::array<std::vector<qint32>, TRegistrazioneSospensioni::kCanali + 1> arrotondati;
};

// Converts each recorded channel with the weight cells and the calibration of its side,
// taken from `celle` (cell data, converter resolution, gain, per-channel calibration);
// nothing of `celle` changes.
TRisultatoSospensioni elaboraSospensioni(const TRegistrazioneSospensioni& run, const TconnectScheda& celle);
