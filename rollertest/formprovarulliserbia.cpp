/*
 * Adds an ovality panel to the base roller form, reduces the suspension panel to a single value,
 * and makes the run that drives both. The constructor builds the widgets once. After that
 * impostaOvalizzazione prepares the panel for a measurement (band, sides shown, bars at zero) and
 * mostraOvalizzazione repaints the live figures. The latter touches neither band nor visibility,
 * so the preparation has to come first.
 */
#include "rollertest/formprovarulliserbia.h"

#include "rollertest/quadranteovalizzazione.h"

#include <QDial>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

// The base constructor runs first and supplies the panels that the new widgets are parented to, so
// nothing here may move into the initialiser list ahead of it.
TFORMPROVARULLISERBIA::TFORMPROVARULLISERBIA(TPROGRAMMA& p, TSERVIZIPROVA& s, bool testLiberoAsse, QWidget* parent)
    : TFORMPROVARULLIBASE(p, s, parent), m_testLiberoAsse(testLiberoAsse)
{
    setObjectName(QStringLiteral("FORMPROVARULLI"));

    QWidget* ova = PanelOVALIZZAZIONE;
    quadranteOVAL = new TQUADRANTEOVALIZZAZIONE(ova);
    quadranteOVAL->setObjectName(QStringLiteral("quadranteOVAL"));
    disegna(quadranteOVAL, {312, 90, 400, 400});
    labelOvaFrenoSX = etichetta(ova, "labelOvaFrenoSX", QStringLiteral("FRENO SX"), {40, 20, 240, 40}, 1);
    labelOvaFrenoDX = etichetta(ova, "labelOvaFrenoDX", QStringLiteral("FRENO DX"), {744, 20, 240, 40}, 1);
    valoreOvaFrenoSX = etichetta(ova, "valoreOvaFrenoSX", QStringLiteral("0"), {40, 70, 240, 90}, 0);
    valoreOvaFrenoDX = etichetta(ova, "valoreOvaFrenoDX", QStringLiteral("0"), {744, 70, 240, 90}, 0);
    for (auto [barra, nome, x] : {std::tuple{&ovalFrenoSxTrack, "ovalFrenoSxTrack", 120},
                                  std::tuple{&ovalFrenoDxTrack, "ovalFrenoDxTrack", 824}}) {
        *barra = new QProgressBar(ova);
        (*barra)->setObjectName(QString::fromLatin1(nome));
        (*barra)->setOrientation(Qt::Vertical);
        (*barra)->setTextVisible(false);
        (*barra)->setRange(0, 1000);
        // Centres each 80-wide bar under its 240-wide caption: left 120 + 40 = 160 = 40 + 120,
        // right 824 + 40 = 864 = 744 + 120.
        disegna(*barra, {x, 170, 80, 300});
    }
    // The seconds left, read from the driver's seat like the count-down: a box as tall.
    lbsecondiovalizzazione = etichetta(ova, "lbsecondiovalizzazione", QStringLiteral("0 s"), {412, 585, 200, 70}, 0);
    cronometro = etichetta(ova, "cronometro", QStringLiteral("4"), {412, 500, 200, 80}, 0);

    // The suspension panel shows one wheel at a time, its trace in the upper graph and its
    // value beside it under the caption "Valore EUSAMA": the base form's two side values
    // have no place in it.
    delete valoreEUSAMASX;
    // Nulled because the base class still holds the pointer. mostraEusama reaches its labels
    // through etichettaEusamaSinistra and etichettaEusamaDestra, which this form overrides, so it
    // never paints the deleted ones.
    valoreEUSAMASX = nullptr;
    delete ValoreeusamaDX;
    ValoreeusamaDX = nullptr;
    labelEusama = etichetta(PanelGraficoSOS, "labelEusama", QStringLiteral("Valore EUSAMA"), {650, 50, 180, 40}, 9);
    // Takes the rectangle of the left value just deleted.
    valoreEUSAMA = etichetta(PanelGraficoSOS, "valoreEUSAMA", QStringLiteral("-"), {650, 100, 180, 80});

    // The step summary's captions of this form (a line the summary shows without a caption
    // of its own shows these; the translation reaches them by the labels' names).
    for (auto [didascalia, testo] : {std::pair{RIEPILOGO_EFFICIENZA, "EFFICIENZA FRENO SERVIZIO:"},
                                     std::pair{RIEPILOGO_SOCCORSO, "EFF. SOCCORSO:"},
                                     std::pair{RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB, "EFF.STAZ. COMB.:"},
                                     std::pair{SFORZO1LABEL, "SFORZO 1"}, std::pair{SFORZO2LABEL, "SFORZO 2"}})
        didascalia->setText(QString::fromLatin1(testo));
    caratteriDiProgetto();
}

void TFORMPROVARULLISERBIA::impostaFondoScala(int massimo)
{
    // The base call keeps its own scale in step; the ovality gauge then gets the same maximum.
    TFORMPROVARULLIBASE::impostaFondoScala(massimo);
    quadranteOVAL->impostaFondoScala(massimo);
}

void TFORMPROVARULLISERBIA::impostaOvalizzazione(double inizio, double fine, bool sinistro, bool destro,
                                                  const QString& didascaliaSX)
{
    quadranteOVAL->impostaBanda(inizio, fine);
    quadranteOVAL->impostaValori(std::nullopt, std::nullopt);
    labelOvaFrenoSX->setText(didascaliaSX);
    // The casts give the list one element type; labels and a progress bar would not deduce to a
    // common one.
    for (QWidget* w : {static_cast<QWidget*>(labelOvaFrenoSX), static_cast<QWidget*>(valoreOvaFrenoSX),
                       static_cast<QWidget*>(ovalFrenoSxTrack)})
        w->setVisible(sinistro);
    for (QWidget* w : {static_cast<QWidget*>(labelOvaFrenoDX), static_cast<QWidget*>(valoreOvaFrenoDX),
                       static_cast<QWidget*>(ovalFrenoDxTrack)})
        w->setVisible(destro);
    ovalFrenoSxTrack->setValue(0);
    ovalFrenoDxTrack->setValue(0);
}

void TFORMPROVARULLISERBIA::mostraOvalizzazione(std::optional<double> frenoSX, std::optional<double> frenoDX,
                                                 double comandoSX, double comandoDX, const QString& secondi,
                                                 int secondiTenuta)
{
    quadranteOVAL->impostaValori(frenoSX, frenoDX);
    // A missing or negative force reads "0". Halves go to the even number in the default rounding
    // mode: 2.5 gives "2", 3.5 gives "4".
    const auto testo = [](std::optional<double> f) {
        return !f || *f < 0 ? QStringLiteral("0") : QString::number(std::nearbyint(*f), 'f', 0);
    };
    valoreOvaFrenoSX->setText(testo(frenoSX));
    valoreOvaFrenoDX->setText(testo(frenoDX));
    // QProgressBar ignores a value outside its range and would stay at the old one, hence the
    // clamp: 1200 fills the bar at 1000, -3 empties it.
    const auto barra = [](QProgressBar* b, double v) {
        b->setValue(std::clamp(static_cast<int>(std::lround(v)), b->minimum(), b->maximum()));
    };
    barra(ovalFrenoSxTrack, comandoSX);
    barra(ovalFrenoDxTrack, comandoDX);
    lbsecondiovalizzazione->setText(secondi);
    cronometro->setText(QString::number(secondiTenuta));
}

void TFORMPROVARULLISERBIA::FormShowEdizione()
{
    // The decimal separator of every number the program shows is ".".
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    // Process-wide: it reaches QLocale objects default-constructed from now on, not only those of
    // this form.
    QLocale::setDefault(c);
    // Widgets that already exist keep their locale, so the form is set too and passes it to
    // children without one of their own.
    setLocale(c);
}

std::unique_ptr<TPROVARULLIBASE> TFORMPROVARULLISERBIA::creaProva()
{
    auto p = std::make_unique<TPROVARULLISERBIA>(programma, servizi, *this);
    // Set before the run is handed over, so the caller never sees it without the flag.
    p->FLAG_TEST_LIBERO_ASSE = m_testLiberoAsse;
    return p;
}

std::vector<std::pair<QWidget*, const QWidget*>> TFORMPROVARULLISERBIA::controlliCentrati() const
{
    // The first of each pair is moved, the second is its reference. No reference is itself moved
    // here, so the order of the pairs does not matter.
    return {{PROGRESSFRENOSX, LabelFrenoSX},
            {PROGRESSFRENODX, LabelFrenoDX},
            {NewCompass, lblDissimetria},
            {labelSinistra, LabelFrenoSX},
            {labelDestra, LabelFrenoDX},
            {SFORZOCOMANDO_BAR_SX, sforzoComandoSX},
            {iconaSforzoLevaStazSX, sforzoComandoSX},
            {iconaSforzoPedaleSX, sforzoComandoSX},
            {iconaSforzoLevaSX, sforzoComandoSX},
            {SFORZOCOMANDO_BAR_DX, sforzoComandoDX},
            {iconaSforzoLevaStazDX, sforzoComandoDX},
            {iconaSforzoPedaleDX, sforzoComandoDX},
            {iconaSforzoLevaDX, sforzoComandoDX}};
}
