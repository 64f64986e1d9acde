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
};
void ridimensionaCaratteri(QWidget& form, const TRIDIMENSIONA& d, RegoleCaratteri regole);
