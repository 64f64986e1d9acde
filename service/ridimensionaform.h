#pragma once
// The fonts of a service form after its window was resized: the layouts place and size
// the controls (they stand in for growing each control's position and size by the
// window's percentages, which a layout does at any size); the text of each control
// follows its new size by the rules of taratura.h, never beyond what fits in the control
// (so a font never makes its control, and the window, grow again).

#include "service/taratura.h"

#include <QSize>

#include <optional>

class QLabel;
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
// The size the service forms are designed for: they open over their screen's free area,
// never smaller than this (provacomune/aperturaform.h).
inline constexpr QSize kProgettoServizio{800, 600};
// A label whose text changes at run time names the longest text it shows in the property
// "testoMassimo"; the fitting measures that one. No font goes below kMinimoPixelFont.
// Labels fitted by their height or width (Taratura, Vista) that name one group in the
// property "gruppo" (1 and up) share one size, the smallest any of them fits.
constexpr int kMinimoPixelFont = 6;
// Returns the common scale of the captions (percent) under the controls' rules, else 0.
int ridimensionaCaratteri(QWidget& form, const TRIDIMENSIONA& d, RegoleCaratteri regole);
// The resize a service form's fonts follow: that of ridimensionamento, and the first size
// the window is shown in (it opens maximised over its screen), which fits them as they are.
std::optional<TRIDIMENSIONA> ridimensionamentoFinestra(QSize vecchia, QSize nuova);

// The texts of a service form following its window. The form's resizeEvent hands each
// resize over; the last one is kept, so that a page or panel shown later, and a text that
// grew past its label, take their fonts too. A text whose room the layout sets (a label
// that ignores its own size) and whose room changes afterwards (a column widened by a
// longer drop-down) is fitted again once the change has settled.
class TCARATTERIFORM {
public:
    TCARATTERIFORM(QWidget& form, RegoleCaratteri regole);
    ~TCARATTERIFORM();
    TCARATTERIFORM(const TCARATTERIFORM&) = delete;
    TCARATTERIFORM& operator=(const TCARATTERIFORM&) = delete;
    // A resize of the window: true when the texts were fitted.
    bool ridimensionata(QSize vecchia, QSize nuova);
    // The texts of what the form shows now fitted to the window's size (a page or panel
    // was shown); nothing before the window's first fitting.
    void adatta();
    // `l` took a new text: the texts are fitted again when it no longer fits its label.
    void testoCambiato(const QLabel& l);
    // The captions' common scale of the last fitting under the controls' rules, else 0.
    int scalaComune() const { return m_scala; }

private:
    class Osservatore;
    QWidget& m_form;
    RegoleCaratteri m_regole;
    std::optional<TRIDIMENSIONA> m_ultima;
    int m_scala = 0;
    Osservatore* m_osservatore;   // owned by the form
};
