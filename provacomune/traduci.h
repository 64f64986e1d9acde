#pragma once
// What every test form shares about its texts and its plan size.

#include <QString>

#include <functional>

// A plan never holds more steps than this; a vehicle that would need more is refused.
constexpr int MAXPROVEDAFARE = 10;

// The translation of one whole text (the main form's TRADUCI).
using TTRADUCI = std::function<QString(const QString&)>;
