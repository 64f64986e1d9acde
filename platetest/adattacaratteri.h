#pragma once
// Fonts fitted to labels when the plate test's form changes size: each label's font is as
// tall as the label allows with its text fitting inside, and related labels share the
// smallest size of their group so that they read alike. The shrinking stops at 9 pixels,
// whatever the size of the window. Mends a text the operator cannot read: shrinking on
// until the text fits with its 15 pixels to spare, the truck's final summary on a
// 1024 x 720 screen gets letters 7 pixels high, and a text that fits its label at no size
// (a label lower than its 15 pixels to spare) shrank its font to nothing, gone from the
// screen. At 9 pixels those texts still show whole in their labels.

#include <QFont>
#include <QSize>
#include <QString>

#include <vector>

class QLabel;

// Pixels of the smallest font any label gets.
inline constexpr int kCarattereMinimoPx = 9;

// The font height, in percent of the label's height, at which `testo` fits a label of
// `etichetta` with 15 pixels to spare both ways: from 100 % down in steps of 2 %, never
// below the percentage that gives `minimoPx` (nor below 2 %).
int percentualeCarattere(const QFont& base, const QString& testo, const QSize& etichetta, int minimoPx = kCarattereMinimoPx);

// Fits every group of labels: the smallest percentage found in a group, applied to the
// lowest label of the group, is the one font size of all its labels (at least `minimoPx`).
void adattaCaratteri(const std::vector<std::vector<QLabel*>>& gruppi, int minimoPx = kCarattereMinimoPx);
