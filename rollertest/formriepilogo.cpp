// The summaries on the roller test form: the live imbalance label, the partial summary of a
// step and the final summaries of a car and of a truck. The form only paints the summary
// records the run builds (texts already translated, pass or fail per cell); it computes
// nothing of its own.

#include "rollertest/formprovarullibase.h"

#include "rollertest/efficienza.h"

#include <QDial>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <tuple>
#include <utility>

namespace {

// Looks of the labels: background and text colour.
struct TASPETTOETICHETTA {
    QColor sfondo, testo;
};

const TASPETTOETICHETTA kPassoSuperato{QColor(0, 128, 0), Qt::white};
const TASPETTOETICHETTA kPassoNonSuperato{QColor(234, 0, 0), QColor(255, 255, 0)};
const TASPETTOETICHETTA kPassoNonGiudicato{QColor(0, 88, 176), Qt::white};
const TASPETTOETICHETTA kSuperato{QColor(0, 128, 0), Qt::white};
const TASPETTOETICHETTA kNonSuperato{QColor(255, 0, 0), QColor(255, 255, 0)};
const TASPETTOETICHETTA kBianco{Qt::white, Qt::black};
const TASPETTOETICHETTA kComandoBasso{QColor(255, 0, 0), Qt::white};

void applica(QLabel* l, const TASPETTOETICHETTA& a)
{
    l->setStyleSheet(QStringLiteral("background-color: %1; color: %2;").arg(a.sfondo.name(), a.testo.name()));
}

// The plain look of a cell: the panel's own colours.
void semplice(QLabel* l)
{
    l->setStyleSheet(QString());
}

// How the plain and the marked state of a final-summary cell look.
enum class TTAVOLOZZA {
    Giudizio,     // plain / green passed / red failed
    Comando,      // command force: white, red with white text when too low
    Resistenza,   // rolling resistance: white, red with yellow text when too high
};

void dipingi(QLabel* l, const TCELLA& c, TTAVOLOZZA tavolozza = TTAVOLOZZA::Giudizio)
{
    l->setVisible(c.visibile);
    l->setText(c.testo);
    switch (tavolozza) {
    case TTAVOLOZZA::Giudizio:
        if (c.giudizio == TGIUDIZIO::NonGiudicato)
            semplice(l);
        else
            applica(l, c.giudizio == TGIUDIZIO::Superato ? kSuperato : kNonSuperato);
        break;
    case TTAVOLOZZA::Comando:
        applica(l, c.giudizio == TGIUDIZIO::NonSuperato ? kComandoBasso : kBianco);
        break;
    case TTAVOLOZZA::Resistenza:
        applica(l, c.giudizio == TGIUDIZIO::NonSuperato ? kNonSuperato : kBianco);
        break;
    }
}

void dipingi(QLabel* l, const TETICHETTA& e)
{
    if (e.visibile)
        l->setVisible(*e.visibile);
    if (e.testo)
        l->setText(*e.testo);
    switch (e.aspetto) {
    case TASPETTO::Invariato: break;
    case TASPETTO::Superato: applica(l, kPassoSuperato); break;
    case TASPETTO::NonSuperato: applica(l, kPassoNonSuperato); break;
    case TASPETTO::NonGiudicato: applica(l, kPassoNonGiudicato); break;
    }
}

// A label that acts on a click.
class TCLIC : public QObject {
public:
    TCLIC(QLabel* etichetta, std::function<void()> azione) : QObject(etichetta), m_azione(std::move(azione))
    {
        etichetta->installEventFilter(this);
        etichetta->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_azione();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_azione;
};

// The columns of the truck table: name prefix of a service row and of a parking row (none:
// the parking rows have no such cell), the header caption and the cell of the row record.
struct TCOLONNAAUTOCARRO {
    const char* prefisso;
    const char* prefissoStaz;
    const char* intestazione;
    TCELLA TRIGAAUTOCARRO::*cella;
};

constexpr TCOLONNAAUTOCARRO kColonne[] = {
    {"lblAsse", "lblAsseStaz", "ASSE", &TRIGAAUTOCARRO::lblAsse},
    {"massaSxAsse", "massaSxAsseStaz", "MASSA SX", &TRIGAAUTOCARRO::massaSx},
    {"massaDxAsse", "massaDxAsseStaz", "MASSA DX", &TRIGAAUTOCARRO::massaDx},
    {"massaTotAsse", "massaTotAsseStaz", "MASSA TOT", &TRIGAAUTOCARRO::massaTot},
    {"frenoSxAsse", "frenoSxAsseStaz", "FRENO SX", &TRIGAAUTOCARRO::frenoSx},
    {"dissAsse", "dissAsseStaz", "DISS. %", &TRIGAAUTOCARRO::diss},
    {"frenoDxAsse", "frenoDxAsseStaz", "FRENO DX", &TRIGAAUTOCARRO::frenoDx},
    {"effSxAsse", "effSxAsseStaz", "EFF. SX %", &TRIGAAUTOCARRO::effSx},
    {"effDxAsse", "effDxAsseStaz", "EFF. DX %", &TRIGAAUTOCARRO::effDx},
    {"pedAsse", "pedAsseStaz", "SFORZO", &TRIGAAUTOCARRO::ped},
    {"pressAsse", nullptr, "PRESSIONE", &TRIGAAUTOCARRO::press},
    {"rrSX_Asse", nullptr, "RR SX %", &TRIGAAUTOCARRO::rrSX},
    {"rrDX_Asse", nullptr, "RR DX %", &TRIGAAUTOCARRO::rrDX},
};
constexpr int kRigheAutocarro = 9;
constexpr int kRigheStazAutocarro = 5;

TTAVOLOZZA tavolozzaColonna(TCELLA TRIGAAUTOCARRO::*cella)
{
    return cella == &TRIGAAUTOCARRO::rrSX || cella == &TRIGAAUTOCARRO::rrDX ? TTAVOLOZZA::Resistenza
                                                                            : TTAVOLOZZA::Giudizio;
}

} // namespace

void TFORMPROVARULLIBASE::costruisciRiepiloghi()
{
    const auto riquadro = [](QWidget* padre, const char* nome, QRect r) {
        auto* f = new QFrame(padre);
        f->setObjectName(QString::fromLatin1(nome));
        f->setGeometry(r);
        return f;
    };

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
        applica(*l.valore, kPassoNonGiudicato);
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

    // Final summary of a car or motorcycle.
    RIEPILOGOAUTO = riquadro(RIEPILOGOFINALE, "RIEPILOGOAUTO", {0, 0, 640, 600});
    const int colonne[] = {10, 125, 210, 295, 380, 465, 550};
    // Column headers (named, so that the form's translation finds them).
    const std::pair<const char*, const char*> intestazioni[] = {
        {"", ""},
        {"LABPESO", "PESO [N]"},
        {"LABFRENOSX", "FRENO SX"},
        {"LABEFFSX", "EFF. SX %"},
        {"LABDISS", "DISS. %"},
        {"LABFRENODX", "FRENO DX"},
        {"LABEFFDX", "EFF. DX %"},
    };
    for (int c = 1; c < 7; ++c)
        etichetta(RIEPILOGOAUTO, intestazioni[c].first, QString::fromLatin1(intestazioni[c].second),
                  {colonne[c], 20, 82, 40}, 22);
    etichetta(RIEPILOGOAUTO, "LABASSE1", QStringLiteral("ASSE 1"), {colonne[0], 65, 110, 40}, 22);
    etichetta(RIEPILOGOAUTO, "LABASSE2", QStringLiteral("ASSE 2"), {colonne[0], 110, 110, 40}, 22);
    const auto riga = [&](QWidget* padre, int yRiga, std::initializer_list<std::pair<QLabel**, const char*>> celle,
                          int prima) {
        int c = prima;
        for (auto [campo, nome] : celle) {
            if (campo)
                *campo = etichetta(padre, nome, QString(), {colonne[c], yRiga, 82, 40}, 23);
            ++c;
        }
    };
    riga(RIEPILOGOAUTO, 65,
         {{&PESO_SX1, "PESO_SX1"}, {&FRENO_SX1, "FRENO_SX1"}, {&EFF_SX1, "EFF_SX1"}, {&FRENO_DISS1, "FRENO_DISS1"},
          {&FRENO_DX1, "FRENO_DX1"}, {&EFF_DX1, "EFF_DX1"}},
         1);
    riga(RIEPILOGOAUTO, 110,
         {{&PESO_SX2, "PESO_SX2"}, {&FRENO_SX2, "FRENO_SX2"}, {&EFF_SX2, "EFF_SX2"}, {&FRENO_DISS2, "FRENO_DISS2"},
          {&FRENO_DX2, "FRENO_DX2"}, {&EFF_DX2, "EFF_DX2"}},
         1);
    LABOVAL = etichetta(RIEPILOGOAUTO, "LABOVAL", QStringLiteral("Oval."), {0, 20, 76, 40}, 22);
    for (auto [campo, nome, yRiga] : {std::tuple{&OVAL_SX1, "OVAL_SX1", 65}, std::tuple{&OVAL_DX1, "OVAL_DX1", 65},
                                      std::tuple{&OVAL_SX2, "OVAL_SX2", 110}, std::tuple{&OVAL_DX2, "OVAL_DX2", 110}})
        *campo = etichetta(RIEPILOGOAUTO, nome, QString(), {0, yRiga, 37, 40}, 23);
    colonneRiepilogoAuto(false);
    // The parking rows: the second lies over the first and is shown by its axle number.
    PANELSTAZ = riquadro(RIEPILOGOAUTO, "PANELSTAZ", {0, 155, 640, 40});
    LABSTAZ = etichetta(PANELSTAZ, "LABSTAZ", QStringLiteral("ASSE STAZ"), {colonne[0], 0, 85, 40}, 22);
    LbStaticText26 = etichetta(PANELSTAZ, "LbStaticText26", QString(), {colonne[0] + 88, 0, 22, 40}, 22);
    new TCLIC(LbStaticText26, [this] { LbStaticText26Click(); });
    riga(PANELSTAZ, 0,
         {{&PEDSTAZ, "PEDSTAZ"}, {&FRENO_SXSTAZ, "FRENO_SXSTAZ"}, {&EFF_SXSTAZ, "EFF_SXSTAZ"},
          {&FRENO_DISSSTAZ, "FRENO_DISSSTAZ"}, {&FRENO_DXSTAZ, "FRENO_DXSTAZ"}, {&EFF_DXSTAZ, "EFF_DXSTAZ"}},
         1);
    TipoPedStaz = etichetta(PANELSTAZ, "TipoPedStaz", QString(), {colonne[1], 0, 82, 40}, 23);
    PEDSTAZ->hide();
    TipoPedStaz->hide();
    PANELSTAZ2 = riquadro(PANELSTAZ, "PANELSTAZ2", {colonne[2], 0, 640 - colonne[2], 40});
    PANELSTAZ2->setStyleSheet(QString::fromLatin1("QFrame#PANELSTAZ2 { background-color: rgb(0, 30, 60); }"));
    const auto rigaStaz2 = [&](std::initializer_list<std::pair<QLabel**, const char*>> celle) {
        int c = 2;
        for (auto [campo, nome] : celle)
            *campo = etichetta(PANELSTAZ2, nome, QString(), {colonne[c++] - colonne[2], 0, 82, 40}, 23);
    };
    rigaStaz2({{&FRENO_SXSTAZ2, "FRENO_SXSTAZ2"}, {&EFF_SXSTAZ2, "EFF_SXSTAZ2"}, {&FRENO_DISSSTAZ2, "FRENO_DISSSTAZ2"},
               {&FRENO_DXSTAZ2, "FRENO_DXSTAZ2"}, {&EFF_DXSTAZ2, "EFF_DXSTAZ2"}});
    PANELSTAZ2->hide();
    TipoPed1 = etichetta(RIEPILOGOAUTO, "TipoPed1", QStringLiteral("Pedale"), {10, 205, 200, 40}, 22);
    PED1 = etichetta(RIEPILOGOAUTO, "PED1", QString(), {215, 205, 100, 40}, 23);
    TipoPed2 = etichetta(RIEPILOGOAUTO, "TipoPed2", QStringLiteral("Pedale"), {325, 205, 200, 40}, 22);
    PED2 = etichetta(RIEPILOGOAUTO, "PED2", QString(), {530, 205, 100, 40}, 23);

    // Totals: caption, value, verdict.
    const auto totale = [&](int yRiga, QLabel** lab, const char* nomeLab, const char* testo, QLabel** valore,
                            const char* nomeValore, QLabel** esito, const char* nomeEsito) {
        *lab = etichetta(RIEPILOGOAUTO, nomeLab, QString::fromLatin1(testo), {10, yRiga, 285, 40}, 24);
        (*lab)->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        *valore = etichetta(RIEPILOGOAUTO, nomeValore, QString(), {305, yRiga, 150, 40}, 25);
        if (esito)
            *esito = etichetta(RIEPILOGOAUTO, nomeEsito, QString(), {465, yRiga, 165, 40}, 25);
    };
    QLabel* labPeso = nullptr;
    totale(260, &labPeso, "LABPESOTOTALE", "PESO TOTALE [N] / [Kg]", &PESOTOTALEN, "PESOTOTALEN", &PESOTOTALEKG,
           "PESOTOTALEKG");
    totale(305, &LABEFFTOTALESERVIZIO, "LABEFFTOTALESERVIZIO", "Eff. Freno Servizio", &EFFTOTALESERVIZIO,
           "EFFTOTALESERVIZIO", &ESITOEFFSERVIZIO, "ESITOEFFSERVIZIO");
    totale(350, &LABEFFTOTALESOCCORSO, "LABEFFTOTALESOCCORSO", "Eff. Freno Soccorso", &EFFTOTALESOCCORSO,
           "EFFTOTALESOCCORSO", &ESITOEFFSOCCORSO, "ESITOEFFSOCCORSO");
    totale(395, &LABEFFTOTALESTAZ, "LABEFFTOTALESTAZ", "Eff. Freno Stazionamento", &EFFTOTALESTAZ, "EFFTOTALESTAZ",
           &ESITOEFFSTAZ, "ESITOEFFSTAZ");
    totale(440, &LABEFFTOTALESTAZCOMB, "LABEFFTOTALESTAZCOMB", "Eff. Staz. Combinazione", &EFFTOTALESTAZCOMB,
           "EFFTOTALESTAZCOMB", &ESITOEFFSTAZCOMB, "ESITOEFFSTAZCOMB");
    ESITOFINALE = etichetta(RIEPILOGOAUTO, "ESITOFINALE", QString(), {10, 500, 620, 80}, 0);
    QFont grande = ESITOFINALE->font();
    grande.setPixelSize(48);
    grande.setBold(true);
    ESITOFINALE->setFont(grande);

    PANEL_VEICOLO = riquadro(RIEPILOGOFINALE, "PANEL_VEICOLO", {650, 20, 364, 530});
    AUTOALTO = etichetta(PANEL_VEICOLO, "AUTOALTO", QString(), {44, 20, 276, 440}, 0);
    AUTOALTO->setScaledContents(true);
    FRECCIASX = etichetta(PANEL_VEICOLO, "FRECCIASX", QStringLiteral("\u25C0"), {0, 200, 40, 80}, 0);
    FRECCIADX = etichetta(PANEL_VEICOLO, "FRECCIADX", QStringLiteral("\u25B6"), {324, 200, 40, 80}, 0);
    for (QLabel* f : {FRECCIASX, FRECCIADX}) {
        applica(f, {QColor(0, 30, 60), QColor(255, 0, 0)});
        QFont freccia = f->font();
        freccia.setPixelSize(40);
        f->setFont(freccia);
        f->hide();
    }
    // The suspension and drift summaries open from the vehicle picture.
    sosLink = etichetta(PANEL_VEICOLO, "sosLink", QStringLiteral("SOS"), {44, 475, 130, 40}, 0);
    derLink = etichetta(PANEL_VEICOLO, "derLink", QStringLiteral("DER"), {190, 475, 130, 40}, 0);
    sosLink->hide();
    derLink->hide();
    // The links open the suspension and drift summaries of the test.
    new TCLIC(sosLink, [this] { prova().sosLinkClick(); });
    new TCLIC(derLink, [this] { prova().derLinkClick(); });
    // The final charts' button beside the vehicle picture.
    pulsanteGraficoFinale = new QPushButton(QStringLiteral("Grafici"), RIEPILOGOFINALE);
    pulsanteGraficoFinale->setObjectName(QStringLiteral("pulsanteGraficoFinale"));
    pulsanteGraficoFinale->setGeometry(650, 560, 140, 40);
    pulsanteGraficoFinale->setFocusPolicy(Qt::NoFocus);
    connect(pulsanteGraficoFinale, &QPushButton::clicked, this, [this] { prova().pulsanteGraficoFinaleClick(); });

    // Final summary of a truck.
    RIEPILOGOAUTOCARRO = riquadro(RIEPILOGOFINALE, "RIEPILOGOAUTOCARRO", {0, 0, 1024, 671});
    PANEL_AUTOCARRO = riquadro(RIEPILOGOAUTOCARRO, "PANEL_AUTOCARRO", {0, 0, 1024, 440});
    // The first column holds "ASSE STAZ n", the others figures.
    const auto xColonna = [](int c) { return c == 0 ? 10 : 115 + (c - 1) * 74; };
    const auto larghezza = [](int c) { return c == 0 ? 102 : 71; };
    for (std::size_t c = 0; c < std::size(kColonne); ++c)
        etichetta(PANEL_AUTOCARRO, "", QString::fromLatin1(kColonne[c].intestazione),
                  {xColonna(int(c)), 5, larghezza(int(c)), 26}, 26)
            ->setObjectName(QStringLiteral("LAB") + QString::fromLatin1(kColonne[c].prefisso));
    const auto cella = [&](const char* prefisso, int n, int c, int yRiga) {
        const QString nome = QString::fromLatin1(prefisso) + QString::number(n);
        QLabel* l = etichetta(PANEL_AUTOCARRO, "", QString(), {xColonna(c), yRiga, larghezza(c), 26}, 27);
        l->setObjectName(nome);
        l->hide();
        m_celleAutocarro.insert(nome, l);
    };
    for (int n = 1; n <= kRigheAutocarro; ++n)
        for (std::size_t c = 0; c < std::size(kColonne); ++c)
            cella(kColonne[c].prefisso, n, int(c), 35 + (n - 1) * 28);
    for (int n = 1; n <= kRigheStazAutocarro; ++n)
        for (std::size_t c = 0; c < std::size(kColonne); ++c)
            if (kColonne[c].prefissoStaz)
                cella(kColonne[c].prefissoStaz, n, int(c), 300 + (n - 1) * 28);
    const auto totaleAutocarro = [&](int riga, QLabel** lab, const char* nomeLab, const char* testo, QLabel** valore,
                                     const char* nomeValore) {
        const int yRiga = 450 + riga * 30;
        *lab = etichetta(RIEPILOGOAUTOCARRO, nomeLab, QString::fromLatin1(testo), {10, yRiga, 380, 28}, 28);
        (*lab)->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        *valore = etichetta(RIEPILOGOAUTOCARRO, nomeValore, QString(), {400, yRiga, 150, 28}, 29);
    };
    QLabel* labMassa = nullptr;
    totaleAutocarro(0, &labMassa, "LABMASSATOTALE", "MASSA TOTALE [daN] / [Kg]", &massaTotaleN, "massaTotaleN");
    massaTotaleN->setGeometry(400, 450, 85, 28);
    massaTotaleKg = etichetta(RIEPILOGOAUTOCARRO, "massaTotaleKg", QString(), {490, 450, 85, 28}, 29);
    totaleAutocarro(1, &LABEFFTOTALESERVIZIOAUTOCARRO, "LABEFFTOTALESERVIZIOAUTOCARRO", "Eff. Freno Servizio",
                    &EFFTOTALESERVIZIOAUTOCARRO, "EFFTOTALESERVIZIOAUTOCARRO");
    totaleAutocarro(2, &LABEFFTOTALESERVIZIOESTRAUTOCARRO, "LABEFFTOTALESERVIZIOESTRAUTOCARRO",
                    "Eff. Freno Servizio (estrapolata)", &EFFTOTALESERVIZIOESTRAUTOCARRO,
                    "EFFTOTALESERVIZIOESTRAUTOCARRO");
    totaleAutocarro(3, &LABEFFTOTALESOCCORSOAUTOCARRO, "LABEFFTOTALESOCCORSOAUTOCARRO", "Eff. Freno Soccorso",
                    &EFFTOTALESOCCORSOAUTOCARRO, "EFFTOTALESOCCORSOAUTOCARRO");
    totaleAutocarro(4, &LABEFFTOTALESOCCORSOAUTOCARROESTR, "LABEFFTOTALESOCCORSOAUTOCARROESTR",
                    "Eff. Freno Soccorso (estrapolata)", &EFFTOTALESOCCORSOESTRAUTOCARRO,
                    "EFFTOTALESOCCORSOESTRAUTOCARRO");
    totaleAutocarro(5, &LABEFFTOTALESTAZAUTOCARRO, "LABEFFTOTALESTAZAUTOCARRO", "Eff. Freno Stazionamento",
                    &EFFTOTALESTAZAUTOCARRO, "EFFTOTALESTAZAUTOCARRO");
    totaleAutocarro(6, &LABEFFTOTALESTAZCOMBAUTOCARRO, "LABEFFTOTALESTAZCOMBAUTOCARRO", "Eff. Staz. Combinazione",
                    &EFFTOTALESTAZCOMBAUTOCARRO, "EFFTOTALESTAZCOMBAUTOCARRO");
    ESITOFINALEAUTOCARRO = etichetta(RIEPILOGOAUTOCARRO, "ESITOFINALEAUTOCARRO", QString(), {590, 520, 424, 80}, 0);
    QFont medio = grande;
    medio.setPixelSize(40);
    ESITOFINALEAUTOCARRO->setFont(medio);
    // The secondary-brake layout opens from the truck summary.
    lblImpostaFrenoSoccorso->setGeometry(590, 465, 424, 40);
    new TCLIC(lblImpostaFrenoSoccorso, [this] { lblImpostaFrenoSoccorsoClick(); });
    lblImpostaFrenoSoccorso->hide();
    RIEPILOGOAUTO->hide();
    RIEPILOGOAUTOCARRO->hide();
}

// ---- live imbalance ----

void TFORMPROVARULLIBASE::mostraDissimetria(const QString& testo, bool entroLimite)
{
    // The dial's section between the two forces shows again, green within the limit.
    m_opacitaQuadrante = 200;
    NewCompass->setProperty("coloreSezione", entroLimite ? QColor(0, 128, 0) : QColor(255, 0, 0));
    // The label takes the section's colour when its text changes.
    if (lblDissimetria->text() == testo)
        return;
    lblDissimetria->setText(testo);
    lblDissimetriaChange();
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
}

// ---- final summaries ----

void TFORMPROVARULLIBASE::mostraRiepilogoFinale(const TRIEPILOGOFINALE& r, const QString& cartellaDati)
{
    if (!r.compilato)
        return;
    PanelMISURE->hide();
    if (r.autocarro)
        mostraRiepilogoAutocarro(r);
    else
        mostraRiepilogoAuto(r, cartellaDati);
}

void TFORMPROVARULLIBASE::colonneRiepilogoAuto(bool ovalizzazione)
{
    // Six value columns of 82 px from x 125, or of 72 px from x 105 with the ovality column
    // (two cells of 37 px) at the right.
    const int primo = ovalizzazione ? 105 : 125;
    const int passo = ovalizzazione ? 75 : 85;
    const int larghezza = ovalizzazione ? 72 : 82;
    const char* intestazioni[] = {"LABPESO", "LABFRENOSX", "LABEFFSX", "LABDISS", "LABFRENODX", "LABEFFDX"};
    const std::array<std::array<QLabel*, 6>, 2> righe{{{PESO_SX1, FRENO_SX1, EFF_SX1, FRENO_DISS1, FRENO_DX1, EFF_DX1},
                                                       {PESO_SX2, FRENO_SX2, EFF_SX2, FRENO_DISS2, FRENO_DX2, EFF_DX2}}};
    for (int c = 0; c < 6; ++c) {
        const int x = primo + c * passo;
        if (auto* l = RIEPILOGOAUTO->findChild<QLabel*>(QString::fromLatin1(intestazioni[c])))
            l->setGeometry(x, l->y(), larghezza, l->height());
        for (const auto& riga : righe)
            riga[static_cast<std::size_t>(c)]->setGeometry(x, riga[static_cast<std::size_t>(c)]->y(), larghezza,
                                                           riga[static_cast<std::size_t>(c)]->height());
    }
    const int xOval = primo + 6 * passo;
    LABOVAL->setGeometry(xOval, LABOVAL->y(), 76, LABOVAL->height());
    for (QLabel* l : {OVAL_SX1, OVAL_SX2})
        l->setGeometry(xOval, l->y(), 37, l->height());
    for (QLabel* l : {OVAL_DX1, OVAL_DX2})
        l->setGeometry(xOval + 39, l->y(), 37, l->height());
    for (QLabel* l : {LABOVAL, OVAL_SX1, OVAL_DX1, OVAL_SX2, OVAL_DX2})
        l->setVisible(ovalizzazione);
}

void TFORMPROVARULLIBASE::mostraRiepilogoAuto(const TRIEPILOGOFINALE& r, const QString& cartellaDati)
{
    RIEPILOGOAUTOCARRO->hide();
    PANEL_AUTOCARRO->hide();
    lblImpostaFrenoSoccorso->hide();
    pulsanteGraficoFinale->hide();
    RIEPILOGOAUTO->show();
    PANEL_VEICOLO->show();
    sosLink->setVisible(servizi.CONFIGURAZIONE.PROVASOSATTIVA);
    derLink->setVisible(servizi.CONFIGURAZIONE.PROVADERATTIVA);

    // The vehicle picture, when its file is there and reads as a picture.
    QPixmap immagine;
    if (!r.immagineVeicolo.isEmpty()) {
        const QString file = QDir(cartellaDati).filePath(r.immagineVeicolo);
        if (QFileInfo(file).isFile() && !immagine.load(file))
            immagine = QPixmap();
    }
    AUTOALTO->setPixmap(immagine);
    AUTOALTO->show();
    FRECCIASX->setVisible(r.FRECCIASX);
    FRECCIADX->setVisible(r.FRECCIADX);

    const std::pair<QLabel*, const TCELLA*> celle[] = {
        {PESO_SX1, &r.PESO_SX1},
        {FRENO_SX1, &r.FRENO_SX1},
        {EFF_SX1, &r.EFF_SX1},
        {FRENO_DISS1, &r.FRENO_DISS1},
        {FRENO_DX1, &r.FRENO_DX1},
        {EFF_DX1, &r.EFF_DX1},
        {PESO_SX2, &r.PESO_SX2},
        {FRENO_SX2, &r.FRENO_SX2},
        {EFF_SX2, &r.EFF_SX2},
        {FRENO_DISS2, &r.FRENO_DISS2},
        {FRENO_DX2, &r.FRENO_DX2},
        {EFF_DX2, &r.EFF_DX2},
        {TipoPed1, &r.TipoPed1},
        {TipoPed2, &r.TipoPed2},
        {LABSTAZ, &r.LABSTAZ},
        {LbStaticText26, &r.LbStaticText26},
        {FRENO_SXSTAZ, &r.FRENO_SXSTAZ},
        {EFF_SXSTAZ, &r.EFF_SXSTAZ},
        {FRENO_DXSTAZ, &r.FRENO_DXSTAZ},
        {EFF_DXSTAZ, &r.EFF_DXSTAZ},
        {FRENO_DISSSTAZ, &r.FRENO_DISSSTAZ},
        {FRENO_SXSTAZ2, &r.FRENO_SXSTAZ2},
        {EFF_SXSTAZ2, &r.EFF_SXSTAZ2},
        {FRENO_DXSTAZ2, &r.FRENO_DXSTAZ2},
        {EFF_DXSTAZ2, &r.EFF_DXSTAZ2},
        {FRENO_DISSSTAZ2, &r.FRENO_DISSSTAZ2},
        {PESOTOTALEN, &r.PESOTOTALEN},
        {PESOTOTALEKG, &r.PESOTOTALEKG},
        {EFFTOTALESERVIZIO, &r.EFFTOTALESERVIZIO},
        {ESITOEFFSERVIZIO, &r.ESITOEFFSERVIZIO},
        {LABEFFTOTALESOCCORSO, &r.LABEFFTOTALESOCCORSO},
        {EFFTOTALESOCCORSO, &r.EFFTOTALESOCCORSO},
        {ESITOEFFSOCCORSO, &r.ESITOEFFSOCCORSO},
        {EFFTOTALESTAZ, &r.EFFTOTALESTAZ},
        {ESITOEFFSTAZ, &r.ESITOEFFSTAZ},
        {EFFTOTALESTAZCOMB, &r.EFFTOTALESTAZCOMB},
        {ESITOEFFSTAZCOMB, &r.ESITOEFFSTAZCOMB},
        {ESITOFINALE, &r.ESITOFINALE},
    };
    for (auto [l, c] : celle)
        dipingi(l, *c);
    dipingi(PED1, r.PED1, TTAVOLOZZA::Comando);
    dipingi(PED2, r.PED2, TTAVOLOZZA::Comando);
    colonneRiepilogoAuto(r.colonnaOvalizzazione);
    if (r.colonnaOvalizzazione)
        for (auto [l, c] : {std::pair{OVAL_SX1, &r.OVAL_SX1}, std::pair{OVAL_DX1, &r.OVAL_DX1},
                            std::pair{OVAL_SX2, &r.OVAL_SX2}, std::pair{OVAL_DX2, &r.OVAL_DX2}})
            dipingi(l, *c);
    // Each total's caption goes with its value.
    LABEFFTOTALESOCCORSO->setVisible(r.EFFTOTALESOCCORSO.visibile);
    LABEFFTOTALESTAZ->setVisible(r.EFFTOTALESTAZ.visibile);
    LABEFFTOTALESTAZCOMB->setVisible(r.EFFTOTALESTAZCOMB.visibile);

    // The parking rows start on the first parking axle.
    PANELSTAZ->setVisible(r.PANELSTAZ);
    PANELSTAZ2->hide();
    PEDSTAZ->hide();
    TipoPedStaz->hide();
}

void TFORMPROVARULLIBASE::mostraRiepilogoAutocarro(const TRIEPILOGOFINALE& r)
{
    RIEPILOGOAUTO->hide();
    PANEL_VEICOLO->hide();
    RIEPILOGOAUTOCARRO->show();
    PANEL_AUTOCARRO->show();
    lblImpostaFrenoSoccorso->show();
    lblImpostaFrenoSoccorso->raise();

    for (QLabel* l : std::as_const(m_celleAutocarro)) {
        l->hide();
        semplice(l);
    }
    for (int n = 1; n <= kRigheStazAutocarro; ++n)
        cellaAutocarro(QStringLiteral("lblAsseStaz%1").arg(n))->setText(QStringLiteral(" "));
    const auto riga = [this](const TRIGAAUTOCARRO& rg, int n, bool stazionamento) {
        for (const TCOLONNAAUTOCARRO& c : kColonne) {
            const char* prefisso = stazionamento ? c.prefissoStaz : c.prefisso;
            if (!prefisso)
                continue;
            if (QLabel* l = cellaAutocarro(QString::fromLatin1(prefisso) + QString::number(n)))
                dipingi(l, rg.*(c.cella), tavolozzaColonna(c.cella));
        }
    };
    for (const TRIGAAUTOCARRO& rg : r.righe)
        if (rg.asse >= 1 && rg.asse <= kRigheAutocarro)
            riga(rg, rg.asse, false);
    int n = 0;
    for (const TRIGAAUTOCARRO& rg : r.righeStaz)
        if (++n <= kRigheStazAutocarro)
            riga(rg, n, true);

    const std::tuple<QLabel*, QLabel*, const TCELLA*> totali[] = {
        {nullptr, massaTotaleN, &r.massaTotaleN},
        {nullptr, massaTotaleKg, &r.massaTotaleKg},
        {LABEFFTOTALESERVIZIOAUTOCARRO, EFFTOTALESERVIZIOAUTOCARRO, &r.EFFTOTALESERVIZIOAUTOCARRO},
        {LABEFFTOTALESERVIZIOESTRAUTOCARRO, EFFTOTALESERVIZIOESTRAUTOCARRO, &r.EFFTOTALESERVIZIOESTRAUTOCARRO},
        {LABEFFTOTALESOCCORSOAUTOCARRO, EFFTOTALESOCCORSOAUTOCARRO, &r.EFFTOTALESOCCORSOAUTOCARRO},
        {LABEFFTOTALESOCCORSOAUTOCARROESTR, EFFTOTALESOCCORSOESTRAUTOCARRO, &r.EFFTOTALESOCCORSOESTRAUTOCARRO},
        {LABEFFTOTALESTAZAUTOCARRO, EFFTOTALESTAZAUTOCARRO, &r.EFFTOTALESTAZAUTOCARRO},
        {LABEFFTOTALESTAZCOMBAUTOCARRO, EFFTOTALESTAZCOMBAUTOCARRO, &r.EFFTOTALESTAZCOMBAUTOCARRO},
        {nullptr, ESITOFINALEAUTOCARRO, &r.ESITOFINALEAUTOCARRO},
    };
    for (auto [didascalia, l, c] : totali) {
        dipingi(l, *c);
        if (didascalia)
            didascalia->setVisible(c->visibile);
    }
}

void TFORMPROVARULLIBASE::chiusuraAutomatica()
{
    Timerchiudi->start();
}

// ---- parking-axle switch of the car summary ----

void TFORMPROVARULLIBASE::LbStaticText26Click()
{
    if (LbStaticText26->text() == QLatin1String("2")) {
        PANELSTAZ2->show();
        PANELSTAZ2->raise();
        LbStaticText26->setText(QStringLiteral("1"));
        LABSTAZ->setText(servizi.TRADUCI(QStringLiteral("ASSE STAZ")) + QStringLiteral(" 2"));
    } else if (LbStaticText26->text() == QLatin1String("1")) {
        PANELSTAZ2->hide();
        LbStaticText26->setText(QStringLiteral("2"));
        LABSTAZ->setText(servizi.TRADUCI(QStringLiteral("ASSE STAZ")) + QStringLiteral(" 1"));
    }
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
