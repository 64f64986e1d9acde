// The summaries on the roller test form: the live imbalance label, the partial summary of a
// step and the final summaries of a car and of a truck. The form only paints the summary
// records the run builds (texts already translated, pass or fail per cell); it computes
// nothing of its own.

#include "rollertest/formprovarullibase.h"

#include "rollertest/efficienza.h"

#include <QDial>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Looks of the partial summary's values (the final summary's are the shared ones): lit
// lamps, the light colour brightening the top of the colour.
struct TASPETTOPASSO {
    QColor sfondo, luce, testo;
};
const TASPETTOPASSO kPassoSuperato{QColor(0, 128, 0), QColor(0, 185, 0), Qt::white};
const TASPETTOPASSO kPassoNonSuperato{QColor(234, 0, 0), QColor(255, 62, 62), QColor(255, 255, 0)};
const TASPETTOPASSO kPassoNonGiudicato{QColor(0, 88, 176), QColor(21, 138, 255), Qt::white};

void applicaAspettoPasso(QLabel* l, const TASPETTOPASSO& a)
{
    l->setStyleSheet(QStringLiteral("background-color: %1; color: %2; "
                                    "background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %3, stop: 1 %1);")
                         .arg(a.sfondo.name(), a.testo.name(), a.luce.name()));
    l->setProperty("coloreLuce", a.luce);
}

void dipingi(QLabel* l, const TETICHETTA& e)
{
    if (e.visibile)
        l->setVisible(*e.visibile);
    if (e.testo)
        l->setText(*e.testo);
    switch (e.aspetto) {
    case TASPETTO::Invariato: break;
    case TASPETTO::Superato: applicaAspettoPasso(l, kPassoSuperato); break;
    case TASPETTO::NonSuperato: applicaAspettoPasso(l, kPassoNonSuperato); break;
    case TASPETTO::NonGiudicato: applicaAspettoPasso(l, kPassoNonGiudicato); break;
    }
}

} // namespace

void TFORMPROVARULLIBASE::costruisciRiepiloghi()
{
    // Partial summary: one caption and one value per line, on the left half (the step's
    // charts take the right half).
    struct TLINEA {
        QLabel** didascalia;
        const char* nomeDidascalia;
        const char* testo;
        QLabel** valore;
        const char* nomeValore;
    };
    const TLINEA linee[] = {
        {&RIEPILOGO_EFFICIENZA, "RIEPILOGO_EFFICIENZA", "EFFICIENZA SERVIZIO:", &EFFICIENZA_SERV, "EFFICIENZA_SERV"},
        {&RIEPILOGO_DISSIMMETRIA, "RIEPILOGO_DISSIMMETRIA", "DISSIMMETRIA:", &DISSIMMETRIA_ASSE, "DISSIMMETRIA_ASSE"},
        {&RIEPILOGO_SOCCORSO, "RIEPILOGO_SOCCORSO", "EFFICIENZA SOCCORSO:", &EFFICIENZA_SOCCORSO, "EFFICIENZA_SOCCORSO"},
        {&RIEPILOGO_EFFICIENZA_STAZIONAMENTO, "RIEPILOGO_EFFICIENZA_STAZIONAMENTO", "EFFICIENZA STAZIONAMENTO:",
         &EFFICIENZA_STAZ, "EFFICIENZA_STAZ"},
        {&RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB, "RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB",
         "EFFICIENZA STAZ. COMBINAZIONE:", &EFFICIENZA_STAZ_COMB, "EFFICIENZA_STAZ_COMB"},
        {&RIEPILOGO_DISSIMMETRIA_STAZ, "RIEPILOGO_DISSIMMETRIA_STAZ", "DISSIMMETRIA STAZIONAMENTO:",
         &DISSIMMETRIA_STAZ, "DISSIMMETRIA_STAZ"},
        {&SFORZO1LABEL, "SFORZO1LABEL", "PEDALE", &SFORZO1, "SFORZO1"},
        {&SFORZO2LABEL, "SFORZO2LABEL", "LEVA", &SFORZO2, "SFORZO2"},
        // The ovality of each wheel (an edition that measures it), in a column on the right.
        {&LB_OVALIZZAZIONE_SX, "LB_OVALIZZAZIONE_SX", "OVAL. SX", &OVALIZZAZIONE_SX, "OVALIZZAZIONE_SX"},
        {&LB_OVALIZZAZIONE_DX, "LB_OVALIZZAZIONE_DX", "OVAL. DX", &OVALIZZAZIONE_DX, "OVALIZZAZIONE_DX"},
    };
    int y = 20;
    for (const TLINEA& l : linee) {
        const bool destra = l.didascalia == &LB_OVALIZZAZIONE_SX || l.didascalia == &LB_OVALIZZAZIONE_DX;
        if (destra && l.didascalia == &LB_OVALIZZAZIONE_SX)
            y = 20;
        const int x = destra ? 540 : 10;
        *l.didascalia = etichetta(RIEPILOGO, l.nomeDidascalia, QString::fromLatin1(l.testo), {x, y, destra ? 150 : 330, 56}, 20);
        (*l.didascalia)->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        *l.valore = etichetta(RIEPILOGO, l.nomeValore, QString(), {destra ? x + 160 : 350, y, destra ? 120 : 170, 56}, 21);
        applicaAspettoPasso(*l.valore, kPassoNonGiudicato);
        for (QLabel* e : {*l.didascalia, *l.valore}) {
            QFont f = e->font();
            f.setPixelSize(22);
            e->setFont(f);
        }
        // Each line is shown by the step's outcome.
        (*l.didascalia)->hide();
        (*l.valore)->hide();
        y += 62;
    }

    // Final summary of a car or truck: the shared panels, then this form's links and keys.
    costruisciRiepilogoFinale(RIEPILOGOFINALE, [this](const QString& t) { return servizi.TRADUCI(t); });
    // The suspension and drift summaries open from the vehicle picture.
    sosLink = etichetta(PANEL_VEICOLO, "sosLink", QStringLiteral("SOS"), {44, 475, 130, 40}, 5);
    derLink = etichetta(PANEL_VEICOLO, "derLink", QStringLiteral("DER"), {190, 475, 130, 40}, 5);
    sosLink->hide();
    derLink->hide();
    // The links open the suspension and drift summaries of the test.
    azioneClic(sosLink, [this] { prova().sosLinkClick(); });
    azioneClic(derLink, [this] { prova().derLinkClick(); });
    // The final charts' button beside the vehicle picture.
    pulsanteGraficoFinale = new QPushButton(QStringLiteral("Grafici"), RIEPILOGOFINALE);
    pulsanteGraficoFinale->setObjectName(QStringLiteral("pulsanteGraficoFinale"));
    disegna(pulsanteGraficoFinale, {650, 560, 140, 40});
    pulsanteGraficoFinale->setFocusPolicy(Qt::NoFocus);
    connect(pulsanteGraficoFinale, &QPushButton::clicked, this, [this] { prova().pulsanteGraficoFinaleClick(); });
    // The plate photo's button in the summary's bottom right corner, under the totals of a
    // truck too.
    fotoButton = new QPushButton(QStringLiteral("FOTO"), RIEPILOGOFINALE);
    fotoButton->setObjectName(QStringLiteral("fotoButton"));
    disegna(fotoButton, {874, 615, 140, 40});
    fotoButton->setFocusPolicy(Qt::NoFocus);
    fotoButton->hide();
    connect(fotoButton, &QPushButton::clicked, this, &TFORMPROVARULLIBASE::fotoButtonClick);

    // The secondary-brake layout opens from the truck summary.
    disegna(lblImpostaFrenoSoccorso, {590, 465, 424, 40});
    azioneClic(lblImpostaFrenoSoccorso, [this] { lblImpostaFrenoSoccorsoClick(); });
    lblImpostaFrenoSoccorso->hide();
}

// ---- live imbalance ----

void TFORMPROVARULLIBASE::mostraDissimetria(const QString& testo, std::optional<bool> entroLimite)
{
    // The dial's section between the two forces shows again, green within the limit.
    if (entroLimite) {
        NewCompass->impostaOpacitaSezione(200);
        NewCompass->impostaColoreSezione(*entroLimite ? QColor(0, 128, 0) : QColor(255, 0, 0));
    }
    // The label takes the section's colour when its text changes.
    if (lblDissimetria->text() == testo)
        return;
    lblDissimetria->setText(testo);
    lblDissimetriaChange();
}

void TFORMPROVARULLIBASE::sezioneQuadrante(double inizio, double fine)
{
    NewCompass->impostaSezione(inizio, fine);
}

void TFORMPROVARULLIBASE::trasparenzaQuadrante()
{
    NewCompass->impostaOpacitaSezione(0);
}

// ---- partial summary ----

void TFORMPROVARULLIBASE::mostraRiepilogoPasso(const TRIEPILOGOPASSO& r)
{
    if (!r.aggiornato)
        return;
    const std::pair<QLabel*, const TETICHETTA*> coppie[] = {
        {RIEPILOGO_EFFICIENZA, &r.RIEPILOGO_EFFICIENZA},
        {EFFICIENZA_SERV, &r.EFFICIENZA_SERV},
        {RIEPILOGO_DISSIMMETRIA, &r.RIEPILOGO_DISSIMMETRIA},
        {DISSIMMETRIA_ASSE, &r.DISSIMMETRIA_ASSE},
        {RIEPILOGO_SOCCORSO, &r.RIEPILOGO_SOCCORSO},
        {EFFICIENZA_SOCCORSO, &r.EFFICIENZA_SOCCORSO},
        {RIEPILOGO_EFFICIENZA_STAZIONAMENTO, &r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO},
        {EFFICIENZA_STAZ, &r.EFFICIENZA_STAZ},
        {RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB, &r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB},
        {EFFICIENZA_STAZ_COMB, &r.EFFICIENZA_STAZ_COMB},
        {RIEPILOGO_DISSIMMETRIA_STAZ, &r.RIEPILOGO_DISSIMMETRIA_STAZ},
        {DISSIMMETRIA_STAZ, &r.DISSIMMETRIA_STAZ},
        {SFORZO1LABEL, &r.SFORZO1LABEL},
        {SFORZO1, &r.SFORZO1},
        {SFORZO2LABEL, &r.SFORZO2LABEL},
        {SFORZO2, &r.SFORZO2},
        {LB_OVALIZZAZIONE_SX, &r.LB_OVALIZZAZIONE_SX},
        {OVALIZZAZIONE_SX, &r.OVALIZZAZIONE_SX},
        {LB_OVALIZZAZIONE_DX, &r.LB_OVALIZZAZIONE_DX},
        {OVALIZZAZIONE_DX, &r.OVALIZZAZIONE_DX},
    };
    for (auto [l, e] : coppie)
        dipingi(l, *e);
    adattaDidascalieRiepilogo();
    adattaTesti(RIEPILOGO);
}

void TFORMPROVARULLIBASE::adattaDidascalieRiepilogo()
{
    // Designed as 22-pixel letters on lines 56 pixels high; a caption longer than its
    // label (the parking lines, a translation) takes all of them down with it.
    const QList<QLabel*> didascalie{RIEPILOGO_EFFICIENZA, RIEPILOGO_DISSIMMETRIA, RIEPILOGO_SOCCORSO,
                                    RIEPILOGO_EFFICIENZA_STAZIONAMENTO, RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB,
                                    RIEPILOGO_DISSIMMETRIA_STAZ, SFORZO1LABEL, SFORZO2LABEL, LB_OVALIZZAZIONE_SX,
                                    LB_OVALIZZAZIONE_DX};
    int pixel = std::max(1, static_cast<int>(std::lround(22.0 * RIEPILOGO_EFFICIENZA->height() / 56.0)));
    for (QLabel* l : didascalie) {
        QFont f = l->font();
        for (; pixel > 1; --pixel) {
            f.setPixelSize(pixel);
            if (QFontMetrics(f).horizontalAdvance(l->text()) <= l->contentsRect().width())
                break;
        }
    }
    for (QLabel* l : didascalie) {
        QFont f = l->font();
        f.setPixelSize(pixel);
        l->setFont(f);
    }
}

// ---- final summaries ----

void TFORMPROVARULLIBASE::mostraRiepilogoFinale(const TRIEPILOGOFINALE& r, const QString& cartellaDati)
{
    if (!r.compilato)
        return;
    PanelMISURE->hide();
    if (r.autocarro) {
        dipingiRiepilogoAutocarro(r);
        // The secondary-brake layout opens from the truck summary.
        lblImpostaFrenoSoccorso->show();
        lblImpostaFrenoSoccorso->raise();
        adattaTesti(RIEPILOGOFINALE);
        return;
    }
    PANEL_AUTOCARRO->hide();
    lblImpostaFrenoSoccorso->hide();
    pulsanteGraficoFinale->hide();
    dipingiRiepilogoAuto(r, cartellaDati);
    sosLink->setVisible(servizi.CONFIGURAZIONE.PROVASOSATTIVA);
    derLink->setVisible(servizi.CONFIGURAZIONE.PROVADERATTIVA);
    adattaTesti(RIEPILOGOFINALE);
}

void TFORMPROVARULLIBASE::fotoButtonClick()
{
    mostraPannello(Pannello::RIEPILOGOFINALE, false);
    mostraPannello(Pannello::IMMAGINETARGA, true);
    prova().VISUALIZZA_PULSANTI(QString(), QString(), QString(), QStringLiteral("F4 - USCITA"));
}

void TFORMPROVARULLIBASE::chiusuraAutomatica()
{
    Timerchiudi->start();
}

// ---- the secondary-brake dialog's recomputation ----

void TFORMPROVARULLIBASE::CALCOLO_EFFICIENZA()
{
    prova().CALCOLO_EFFICIENZA();
}

void TFORMPROVARULLIBASE::VISUALIZZA_RIEPILOGO_FINALE()
{
    prova().VISUALIZZA_RIEPILOGO_FINALE();
}

void TFORMPROVARULLIBASE::VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO()
{
    prova().VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
}
