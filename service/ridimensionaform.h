#pragma once
// The fonts of a service form after its window was resized: the layouts place and size
// the controls; the text of each control follows its new size by the rules of
// taratura.h, never beyond what fits in the control (so a font never makes its control,
// and the window, grow again).

#include "service/taratura.h"

class QWidget;

enum class RegoleCaratteri {
    Taratura,   // the calibration form: captions fitted, combo and edit fonts by the factor
    Vista,      // the live plate view: captions and buttons by their height or width
    // The controls form: every label fitted (its height, lowered in steps of 2 % until the
    // text fits with 15 pixels to spare); then the captions (property "Tag" 0 or none)
    // share the smallest of their scales. Buttons are the form's own.
    Controlli,
    // The roller diagnostics: labels fitted in steps of 5 % with 20 pixels to spare,
    // buttons by the live plate view's rule.
    Diagnosi,
};
// A label whose text changes at run time names the longest text it shows in the property
// "testoMassimo"; the fitting measures that one. No font goes below kMinimoPixelFont.
constexpr int kMinimoPixelFont = 6;
// Returns the common scale of the captions (percent) under the controls' rules, else 0.
int ridimensionaCaratteri(QWidget& form, const TRIDIMENSIONA& d, RegoleCaratteri regole);
