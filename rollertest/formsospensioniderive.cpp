// The suspension and drift panels of the roller test form and their summaries: widgets,
// and the painting of what the run hands over.

#include "rollertest/formprovarullibase.h"

#include "provacomune/grafico.h"
#include "rollertest/numdisplay.h"

#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

QColor colore(TCLASSECOLORE c)
{
    switch (c) {
    case TCLASSECOLORE::Rosso: return QColor(255, 0, 0);
    case TCLASSECOLORE::Giallo: return QColor(255, 255, 0);
    case TCLASSECOLORE::Lime: return QColor(0, 255, 0);
    case TCLASSECOLORE::Verde: return QColor(0, 128, 0);
    case TCLASSECOLORE::Invariato: break;
    }
    return {};
}

// A judged value: its text, and the colour of its class (none: the colour stays).
void dipingi(QLabel* l, const TVALORESOSPENSIONE& v)
{
    l->setVisible(v.visibile);
    if (!v.testo.isEmpty())
        l->setText(v.testo);
    const QColor c = colore(v.classe);
    if (c.isValid())
        l->setStyleSheet(QStringLiteral("background-color: %1; color: black;").arg(c.name()));
}

// The suspension channels of a graph: 1 front left, 2 front right, 3 rear left, 4 rear
// right, each in its own colour (channel 0 grey).
const QColor kColoriCanali[] = {QColor(128, 128, 128), QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0),
                                QColor(128, 128, 0)};

// One trace in one channel of a graph: values, then their times, 8 ms per sample. The
// samples are the board connection's processed trace (elaborazione_dati_sospensioni), which
// holds one value for every 8 ms of the panel's run, in order: each sample is labelled with
// the time it stands for. Labelled 5 ms apart, the time axis and the span
// taken from the time slots would read 1.6 times short of the panel's real run (6 s shown
// for the 9.6 s of a trace's 1199 samples).
void caricaTraccia(TGrafico* g, int canale, const std::vector<int32_t>& traccia, int fattoreTempo)
{
    for (int i = 0; i < 10; ++i)
        g->Canali[static_cast<std::size_t>(i)].Visible = i == canale;
    for (std::size_t i = 0; i < std::size(kColoriCanali); ++i)
        g->Canali[i].Color = kColoriCanali[i];
    auto valori = std::make_unique<ttabvalori>();
    auto tempi = std::make_unique<TGrafico::TVALORI>();
    const int n = std::min<int>(static_cast<int>(traccia.size()), TGrafico::kCampioni);
    for (int i = 0; i < n; ++i) {
        (*valori)[canale][i] = traccia[static_cast<std::size_t>(i)];
        (*tempi)[i] = 8 * i;
    }
    // The time span: from sample 1199 down, the running maximum up to the first time below it.
    qint32 massimo = 0;
    for (int i = std::min(1199, TGrafico::kCampioni - 1); i >= 0; --i) {
        if ((*tempi)[i] < massimo)
            break;
        massimo = (*tempi)[i];
    }
    g->setValoriXOrig(*valori);
    g->setValoriYOrig(*tempi);
    g->setValoriX(*valori);
    g->setValoriY(*tempi);
    const int larghezza = std::max(g->width() - 30, 1);
    g->setTempo(std::max(massimo * fattoreTempo / larghezza, 1));
}

} // namespace

void TFORMPROVARULLIBASE::costruisciSospensioniDeriva()
{
    // The captions share a scale of their own group; the values (untagged) read in theirs.
    titoloProva = etichetta(panelDeriva, "titoloProva", QStringLiteral("PROVA DERIVA"), {12, 10, 1000, 50}, 6);
    labelSuperiore = etichetta(panelDeriva, "labelSuperiore", QStringLiteral("AVVIO PROVA"), {12, 70, 1000, 50}, 6);
    labelCentrale = etichetta(panelDeriva, "labelCentrale", QStringLiteral("-"), {12, 130, 1000, 50}, 6);
    derivaTrackBar = new QSlider(Qt::Horizontal, panelDeriva);
    derivaTrackBar->setObjectName(QStringLiteral("derivaTrackBar"));
    derivaTrackBar->setRange(-40, 40);
    derivaTrackBar->setSingleStep(5);
    derivaTrackBar->setPageStep(5);
    derivaTrackBar->setTickInterval(5);
    derivaTrackBar->setTickPosition(QSlider::TicksBelow);
    derivaTrackBar->setEnabled(false);
    disegna(derivaTrackBar, {112, 190, 800, 50});
    panelValoreDeriva->LbValore->setText(QStringLiteral("0"));

    TitoloSuperiore = etichetta(RIEPILOGO_FINALE_DERIVA, "TitoloSuperiore", QStringLiteral("REPORT FINALE PROVA DERIVA"),
                                {12, 10, 1000, 60}, 7);
    titoloLabelDerivaANT = etichetta(RIEPILOGO_FINALE_DERIVA, "titoloLabelDerivaANT",
                                     QStringLiteral("Valore DERIVA ANTERIORE"), {12, 120, 400, 60}, 8);
    labelDerivaFinaleANT = etichetta(RIEPILOGO_FINALE_DERIVA, "labelDerivaFinaleANT", QString(), {420, 120, 280, 60});
    labelDirezioneANT = etichetta(RIEPILOGO_FINALE_DERIVA, "labelDirezioneANT", QString(), {710, 120, 300, 60});
    titoloLabelDerivaPOS = etichetta(RIEPILOGO_FINALE_DERIVA, "titoloLabelDerivaPOS",
                                     QStringLiteral("Valore DERIVA POSTERIORE"), {12, 220, 400, 60}, 8);
    labelDerivaFinalePOS = etichetta(RIEPILOGO_FINALE_DERIVA, "labelDerivaFinalePOS", QString(), {420, 220, 280, 60});
    labelDirezionePOS = etichetta(RIEPILOGO_FINALE_DERIVA, "labelDirezionePOS", QString(), {710, 220, 300, 60});
    for (QLabel* l : {titoloLabelDerivaPOS, labelDerivaFinalePOS, labelDirezionePOS})
        l->hide();

    valoreEUSAMASX = etichetta(PanelGraficoSOS, "valoreEUSAMASX", QStringLiteral("-"), {650, 100, 180, 80});
    ValoreeusamaDX = etichetta(PanelGraficoSOS, "ValoreeusamaDX", QStringLiteral("-"), {650, 400, 180, 80});
    labelSbilanciamento = etichetta(PanelGraficoSOS, "labelSbilanciamento", QStringLiteral("Sbilanciam. SX/DX"),
                                    {840, 230, 180, 40}, 9);
    valoreSbilanciamento = etichetta(PanelGraficoSOS, "valoreSbilanciamento", QStringLiteral("-"), {840, 280, 180, 80});

    const auto cella = [this](const char* nome, int x, int y) {
        return etichetta(RIEPILOGO_FINALE_SOS, nome, QStringLiteral("-"), {x, y, 160, 60});
    };
    valoreAntSX = cella("valoreAntSX", 100, 100);
    valoreAntDX = cella("valoreAntDX", 764, 100);
    sbilanciamentoAnteriore = cella("sbilanciamentoAnteriore", 432, 100);
    pesoRuotaAntSX = cella("pesoRuotaAntSX", 100, 170);
    pesoRuotaAntDX = cella("pesoRuotaAntDX", 764, 170);
    valorePosSX = cella("valorePosSX", 100, 330);
    valorePosDX = cella("valorePosDX", 764, 330);
    sbilanciamentoPosteriore = cella("sbilanciamentoPosteriore", 432, 330);
    pesoRuotaPosSX = cella("pesoRuotaPosSX", 100, 400);
    pesoRuotaPosDX = cella("pesoRuotaPosDX", 764, 400);
    pesoTotaleVeicolo = cella("pesoTotaleVeicolo", 432, 520);
}

void TFORMPROVARULLIBASE::mostraBarraDeriva(int mm)
{
    derivaTrackBar->setValue(mm);
    derivaTrackBar->setToolTip(QStringLiteral("%1 mm").arg(mm));
}

void TFORMPROVARULLIBASE::mostraValoreDeriva(const QString& testo)
{
    panelValoreDeriva->LbValore->setText(testo);
}

void TFORMPROVARULLIBASE::mostraRiepilogoDeriva(const TRIEPILOGODERIVA& r)
{
    labelDerivaFinaleANT->setText(r.derivaAnteriore);
    labelDirezioneANT->setText(r.direzioneAnteriore);
    labelDerivaFinalePOS->setText(r.derivaPosteriore);
    labelDirezionePOS->setText(r.direzionePosteriore);
    for (QLabel* l : {titoloLabelDerivaPOS, labelDerivaFinalePOS, labelDirezionePOS})
        l->setVisible(r.posterioreVisibile);
    adattaTesti(RIEPILOGO_FINALE_DERIVA);
}

void TFORMPROVARULLIBASE::mostraEusama(const TPANNELLOEUSAMA& p)
{
    dipingi(etichettaEusamaSinistra(), p.sx);
    if (QLabel* dx = etichettaEusamaDestra())
        dipingi(dx, p.dx);
    dipingi(valoreSbilanciamento, p.sbilanciamento);
    labelSbilanciamento->setVisible(p.sbilanciamento.visibile);
    adattaTesti(PanelGraficoSOS);
}

void TFORMPROVARULLIBASE::mostraGraficiSospensioni(const std::vector<int32_t>& sx, const std::vector<int32_t>& dx,
                                                   int asse, int fattoreTempo)
{
    // The axle's own channels: the front axle in channels 1 and 2, the rear one in 3 and 4
    // (a further axle takes the channels of the axle two places before it, as its trace).
    const int canaleSX = (2 * std::max(asse, 1) - 2) % 4 + 1;
    caricaTraccia(Grafico1, canaleSX, sx, fattoreTempo);
    caricaTraccia(Grafico2, canaleSX + 1, dx, fattoreTempo);
    Grafico2->show();
}

void TFORMPROVARULLIBASE::mostraGraficoSospensioniRuota(const std::vector<int32_t>& traccia, int ruota,
                                                        int fattoreTempo)
{
    // The wheel's own channel (a further axle's wheels take the channels of the wheels two
    // axles before them, as their traces do).
    caricaTraccia(Grafico1, (std::max(ruota, 1) - 1) % 4 + 1, traccia, fattoreTempo);
    Grafico2->hide();
}

void TFORMPROVARULLIBASE::mostraRiepilogoSospensioni(const TRIEPILOGOSOSPENSIONI& r)
{
    dipingi(valoreAntSX, r.antSX);
    dipingi(valoreAntDX, r.antDX);
    dipingi(valorePosSX, r.posSX);
    dipingi(valorePosDX, r.posDX);
    dipingi(sbilanciamentoAnteriore, r.sbilanciamentoAnteriore);
    dipingi(sbilanciamentoPosteriore, r.sbilanciamentoPosteriore);
    pesoRuotaAntSX->setText(r.pesoRuotaAntSX);
    pesoRuotaAntDX->setText(r.pesoRuotaAntDX);
    pesoRuotaPosSX->setText(r.pesoRuotaPosSX);
    pesoRuotaPosDX->setText(r.pesoRuotaPosDX);
    pesoTotaleVeicolo->setText(r.pesoTotaleVeicolo);
    adattaTesti(RIEPILOGO_FINALE_SOS);
}
