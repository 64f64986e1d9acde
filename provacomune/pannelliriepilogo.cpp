/*
 * Builds the final summary screens of cars and trucks from labels and frames, then fills them from
 * a result record. Widgets placed through `disegna` keep their rectangle in design pixels as a
 * property, and their place on screen is that rectangle times the factors of the nearest ancestor
 * panel that has them, so repeated resizing does not pile up rounding errors.
 * `costruisciRiepilogoFinale` has to run first, since the other panel methods use the labels it
 * makes. The two painting methods then hide each other's panels and pass the record's cells to
 * `dipingiCella`, which sets visibility, text and colours.
 */
#include "provacomune/pannelliriepilogo.h"

#include "platform/fileutil.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Property names of the design layout: a widget's design rectangle, a panel's factors.
constexpr const char* kDisegno = "disegno";
constexpr const char* kFattoreX = "fattoreDisegnoX";
constexpr const char* kFattoreY = "fattoreDisegnoY";

// The factors of the nearest panel laid out in proportion (1 when none is).
std::pair<double, double> fattori(const QWidget* w)
{
    // The search starts at the parent, so a panel's factors act on what lies inside it and not on
    // the panel itself. Only X is tested, because `impostaFattoriDisegno` stores the two together.
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        const QVariant x = p->property(kFattoreX);
        if (x.isValid())
            return {x.toDouble(), p->property(kFattoreY).toDouble()};
    }
    return {1.0, 1.0};
}

QRect scalato(QRect r, double fx, double fy)
{
    // The edges are rounded, not the width and height, so rectangles that touch in the design
    // still touch on screen. With a factor of 1.5, x 10 and width 85 give edges 15 and 143 (142.5
    // rounded up), and a neighbour starting at 95 begins at 143 too. The result is at least 1 px
    // each way.
    const int x = static_cast<int>(std::lround(r.x() * fx));
    const int y = static_cast<int>(std::lround(r.y() * fy));
    const int destra = static_cast<int>(std::lround((r.x() + r.width()) * fx));
    const int basso = static_cast<int>(std::lround((r.y() + r.height()) * fy));
    return {x, y, std::max(destra - x, 1), std::max(basso - y, 1)};
}

// A label that acts on a click.
class TCLIC : public QObject {
public:
    // The label is the parent of this object and deletes it with itself, so nobody has to keep the
    // pointer. Whatever the action captures must live as long as the label.
    TCLIC(QLabel* etichetta, std::function<void()> azione) : QObject(etichetta), m_azione(std::move(azione))
    {
        etichetta->installEventFilter(this);
        etichetta->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested before the cast, since only mouse events have a button. The action
        // runs on the release, which is then consumed; every other event goes on to the label.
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

// The position in this table is also the column's position on screen, and both the building and
// the painting walk it. Moving a row here moves header and cells together, while a new column
// needs a row here and a cell in TRIGAAUTOCARRO.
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

// The two rolling resistance columns stand out only when they fail; the others have a look for
// passed and one for not passed.
TTAVOLOZZA tavolozzaColonna(TCELLA TRIGAAUTOCARRO::*cella)
{
    return cella == &TRIGAAUTOCARRO::rrSX || cella == &TRIGAAUTOCARRO::rrDX ? TTAVOLOZZA::Resistenza
                                                                            : TTAVOLOZZA::Giudizio;
}

// The car table's columns: caption column, then weight, left force, left efficiency,
// imbalance, right force, right efficiency.
constexpr std::array<int, 7> kColonneAuto{10, 125, 210, 295, 380, 465, 550};

// Where the totals panel of the car summary starts in the table panel.
constexpr int kTotaliY = 255;
// Where the totals panel of the truck summary starts.
constexpr int kTotaliAutocarroY = 445;

} // namespace

// ---- looks ----

void applicaAspetto(QLabel* l, const TASPETTOETICHETTA& a)
{
    // This replaces the label's whole style sheet, so anything set there earlier is lost.
    l->setStyleSheet(QStringLiteral("background-color: %1; color: %2;").arg(a.sfondo.name(), a.testo.name()));
}

// Text and colours are set on a hidden cell as well, so the label never keeps those of an earlier
// vehicle.
void dipingiCella(QLabel* l, const TCELLA& c, TTAVOLOZZA tavolozza)
{
    using namespace aspettoriepilogo;
    l->setVisible(c.visibile);
    l->setText(c.testo);
    // Only Giudizio tells three cases apart. The other two palettes single out a failed cell and
    // give a passed and an unjudged one the same look.
    switch (tavolozza) {
    case TTAVOLOZZA::Giudizio:
        if (c.giudizio == TGIUDIZIO::NonGiudicato)
            l->setStyleSheet(QString());   // the panel's own colours
        else
            applicaAspetto(l, c.giudizio == TGIUDIZIO::Superato ? kSuperato : kNonSuperato);
        break;
    case TTAVOLOZZA::Comando:
        // A failed command force has a look of its own, different from that of a failed
        // measurement.
        applicaAspetto(l, c.giudizio == TGIUDIZIO::NonSuperato ? kComandoBasso : kBianco);
        break;
    case TTAVOLOZZA::Resistenza:
        applicaAspetto(l, c.giudizio == TGIUDIZIO::NonSuperato ? kNonSuperato : kBianco);
        break;
    }
}

// ---- design layout ----

void disegna(QWidget* w, QRect disegno)
{
    // The design rectangle is stored unscaled, for `scalaDisegno` to start from later. The widget
    // must already have its parent, because the factors are looked up through it.
    w->setProperty(kDisegno, disegno);
    const auto [fx, fy] = fattori(w);
    w->setGeometry(scalato(disegno, fx, fy));
}

QRect rettangoloDisegno(const QWidget* w)
{
    const QVariant d = w->property(kDisegno);
    // A widget that never went through `disegna` answers with its current geometry, taken as if it
    // were in design pixels.
    return d.isValid() ? d.toRect() : w->geometry();
}

void impostaFattoriDisegno(QWidget* tela, double fattoreX, double fattoreY)
{
    // Written as a negation so that NaN is refused along with zero and negative factors; the
    // earlier factors then stay in force.
    if (!(fattoreX > 0) || !(fattoreY > 0))
        return;
    // Nothing moves here: the factors act on widgets placed from now on, while `scalaDisegno` also
    // moves those already there.
    tela->setProperty(kFattoreX, fattoreX);
    tela->setProperty(kFattoreY, fattoreY);
}

void scalaDisegno(QWidget* tela, double fattoreX, double fattoreY)
{
    if (!(fattoreX > 0) || !(fattoreY > 0))
        return;
    impostaFattoriDisegno(tela, fattoreX, fattoreY);
    // The search goes down through all levels. Each rectangle is relative to its own parent, so
    // the same factors applied at every level keep nested panels in proportion. Widgets without a
    // design rectangle are left where they are.
    for (QWidget* w : tela->findChildren<QWidget*>()) {
        const QVariant d = w->property(kDisegno);
        if (d.isValid())
            w->setGeometry(scalato(d.toRect(), fattoreX, fattoreY));
    }
}

QLabel* etichettaRiepilogo(QWidget* padre, const char* nome, const QString& testo, QRect disegno, int gruppo)
{
    auto* l = new QLabel(testo, padre);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    disegna(l, disegno);
    // The number marks labels that go together in text size. Here 0 is given to the picture and to
    // the two final verdicts, whose fonts are set by hand.
    l->setProperty("gruppo", gruppo);
    return l;
}

QFrame* riquadroRiepilogo(QWidget* padre, const char* nome, QRect disegno)
{
    auto* f = new QFrame(padre);
    f->setObjectName(QString::fromLatin1(nome));
    disegna(f, disegno);
    return f;
}

// The action must not be empty, since calling an empty std::function throws. A second call on the
// same label adds a second filter and does not replace the first.
void azioneClic(QLabel* etichetta, std::function<void()> azione)
{
    new TCLIC(etichetta, std::move(azione));
}

// The result is a null pixmap when the name or the folder is empty, when no such file exists and
// when the file cannot be read as a picture, so the caller needs no check of its own.
QPixmap immagineVeicolo(const QString& cartellaDati, const QString& nome)
{
    QPixmap immagine;
    if (nome.isEmpty() || cartellaDati.isEmpty())
        return immagine;
    const QString file = platform::findFileNoCase(cartellaDati, nome);
    if (QFileInfo(file).isFile() && !immagine.load(file))
        immagine = QPixmap();
    return immagine;
}

// ---- the panels ----

void TPANNELLIRIEPILOGOFINALE::costruisciRiepilogoFinale(QWidget* RIEPILOGOFINALE, TTRADUCI traduci)
{
    // Kept for the click on the parking axle number, which composes a caption at run time; it may
    // be empty, and the text then stays as written.
    m_traduci = std::move(traduci);
    const auto& colonne = kColonneAuto;

    // Final summary of a car or motorcycle.
    RIEPILOGOAUTO = riquadroRiepilogo(RIEPILOGOFINALE, "RIEPILOGOAUTO", {0, 0, 640, 600});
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
    // Starts at 1 because column 0 holds the axle captions; the empty first entry of
    // `intestazioni` keeps its indexes in step with `colonne`.
    for (std::size_t c = 1; c < 7; ++c)
        etichettaRiepilogo(RIEPILOGOAUTO, intestazioni[c].first, QString::fromLatin1(intestazioni[c].second),
                           {colonne[c], 20, 82, 40}, 22);
    etichettaRiepilogo(RIEPILOGOAUTO, "LABASSE1", QStringLiteral("ASSE 1"), {colonne[0], 65, 110, 40}, 22);
    etichettaRiepilogo(RIEPILOGOAUTO, "LABASSE2", QStringLiteral("ASSE 2"), {colonne[0], 110, 110, 40}, 22);
    const auto riga = [&](QWidget* padre, int yRiga, std::initializer_list<std::pair<QLabel**, const char*>> celle,
                          std::size_t prima) {
        // Each cell takes the next column, beginning at `prima`: 1 for the service rows, 2 for the
        // parking row, which has no weight, so its left force lands at x 210. The label is stored
        // through the address of its member.
        std::size_t c = prima;
        for (auto [campo, nome] : celle)
            *campo = etichettaRiepilogo(padre, nome, QString(), {colonne[c++], yRiga, 82, 40}, 23);
    };
    riga(RIEPILOGOAUTO, 65,
         {{&PESO_SX1, "PESO_SX1"}, {&FRENO_SX1, "FRENO_SX1"}, {&EFF_SX1, "EFF_SX1"}, {&FRENO_DISS1, "FRENO_DISS1"},
          {&FRENO_DX1, "FRENO_DX1"}, {&EFF_DX1, "EFF_DX1"}},
         1);
    riga(RIEPILOGOAUTO, 110,
         {{&PESO_SX2, "PESO_SX2"}, {&FRENO_SX2, "FRENO_SX2"}, {&EFF_SX2, "EFF_SX2"}, {&FRENO_DISS2, "FRENO_DISS2"},
          {&FRENO_DX2, "FRENO_DX2"}, {&EFF_DX2, "EFF_DX2"}},
         1);
    // The labels of the ovality and of the separate left and right loads are made at x 0: only
    // their top and height count here, and `colonneRiepilogoAuto` gives them their column.
    LABOVAL = etichettaRiepilogo(RIEPILOGOAUTO, "LABOVAL", QStringLiteral("Oval."), {0, 20, 76, 40}, 22);
    for (auto [campo, nome, yRiga] : {std::tuple{&OVAL_SX1, "OVAL_SX1", 65}, std::tuple{&OVAL_DX1, "OVAL_DX1", 65},
                                      std::tuple{&OVAL_SX2, "OVAL_SX2", 110}, std::tuple{&OVAL_DX2, "OVAL_DX2", 110}})
        *campo = etichettaRiepilogo(RIEPILOGOAUTO, nome, QString(), {0, yRiga, 37, 40}, 23);
    LABPESOSX = etichettaRiepilogo(RIEPILOGOAUTO, "LABPESOSX", QStringLiteral("PESO SX"), {0, 20, 82, 40}, 22);
    LABPESODX = etichettaRiepilogo(RIEPILOGOAUTO, "LABPESODX", QStringLiteral("PESO DX"), {0, 20, 82, 40}, 22);
    PESO_DX1 = etichettaRiepilogo(RIEPILOGOAUTO, "PESO_DX1", QString(), {0, 65, 82, 40}, 23);
    PESO_DX2 = etichettaRiepilogo(RIEPILOGOAUTO, "PESO_DX2", QString(), {0, 110, 82, 40}, 23);
    // The parking rows: the second lies over the first and is shown by its axle number.
    PANELSTAZ = riquadroRiepilogo(RIEPILOGOAUTO, "PANELSTAZ", {0, 155, 640, 40});
    LABSTAZ = etichettaRiepilogo(PANELSTAZ, "LABSTAZ", QStringLiteral("ASSE STAZ"), {colonne[0], 0, 85, 40}, 22);
    LbStaticText26 = etichettaRiepilogo(PANELSTAZ, "LbStaticText26", QString(), {colonne[0] + 88, 0, 22, 40}, 22);
    azioneClic(LbStaticText26, [this] { LbStaticText26Click(); });
    riga(PANELSTAZ, 0,
         {{&FRENO_SXSTAZ, "FRENO_SXSTAZ"}, {&EFF_SXSTAZ, "EFF_SXSTAZ"}, {&FRENO_DISSSTAZ, "FRENO_DISSSTAZ"},
          {&FRENO_DXSTAZ, "FRENO_DXSTAZ"}, {&EFF_DXSTAZ, "EFF_DXSTAZ"}},
         2);
    // It lies inside PANELSTAZ and starts at the left force's column, so the axle caption and the
    // clickable number to its left stay in reach while it is shown.
    PANELSTAZ2 = riquadroRiepilogo(PANELSTAZ, "PANELSTAZ2", {colonne[2], 0, 640 - colonne[2], 40});
    // The opaque background hides the first parking row underneath, which would otherwise show
    // through between the cells. The selector names this frame alone, so the labels inside do not
    // take the rule.
    PANELSTAZ2->setStyleSheet(QString::fromLatin1("QFrame#PANELSTAZ2 { background-color: rgb(0, 30, 60); }"));
    // Positions are relative to PANELSTAZ2, hence the subtraction of its own left edge: the cells
    // fall at 0, 85, 170, 255 and 340.
    std::size_t c2 = 2;
    for (auto [campo, nome] : {std::pair{&FRENO_SXSTAZ2, "FRENO_SXSTAZ2"}, std::pair{&EFF_SXSTAZ2, "EFF_SXSTAZ2"},
                               std::pair{&FRENO_DISSSTAZ2, "FRENO_DISSSTAZ2"}, std::pair{&FRENO_DXSTAZ2, "FRENO_DXSTAZ2"},
                               std::pair{&EFF_DXSTAZ2, "EFF_DXSTAZ2"}}) {
        *campo = etichettaRiepilogo(PANELSTAZ2, nome, QString(), {colonne[c2] - colonne[2], 0, 82, 40}, 23);
        ++c2;
    }
    PANELSTAZ2->hide();
    // Has to follow the creation of all the table's cells and of both parking panels, which it
    // moves without checking most of the pointers.
    colonneRiepilogoAuto(false);
    // Command forces: service control 1 and 2, and the parking control where it is read.
    TipoPed1 = etichettaRiepilogo(RIEPILOGOAUTO, "TipoPed1", QStringLiteral("Pedale"), {}, 22);
    PED1 = etichettaRiepilogo(RIEPILOGOAUTO, "PED1", QString(), {}, 23);
    TipoPed2 = etichettaRiepilogo(RIEPILOGOAUTO, "TipoPed2", QStringLiteral("Pedale"), {}, 22);
    PED2 = etichettaRiepilogo(RIEPILOGOAUTO, "PED2", QString(), {}, 23);
    TipoPedStaz = etichettaRiepilogo(RIEPILOGOAUTO, "TipoPedStaz", QString(), {}, 22);
    PEDSTAZ = etichettaRiepilogo(RIEPILOGOAUTO, "PEDSTAZ", QString(), {}, 23);
    // The six labels above were made with empty rectangles and get their first real place here.
    righeComando(false);

    // Totals: caption, value, verdict.
    PANELESITOEFFTOTALI = riquadroRiepilogo(RIEPILOGOAUTO, "PANELESITOEFFTOTALI", {0, kTotaliY, 640, 600 - kTotaliY});
    const auto totale = [&](int yRiga, QLabel** lab, const char* nomeLab, const char* testo, QLabel** valore,
                            const char* nomeValore, QLabel** esito, const char* nomeEsito) {
        // Rows are given in the table panel's coordinates and turned into those of the totals
        // panel: 260 becomes 5.
        const int y = yRiga - kTotaliY;
        *lab = etichettaRiepilogo(PANELESITOEFFTOTALI, nomeLab, QString::fromLatin1(testo), {10, y, 285, 40}, 24);
        (*lab)->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        *valore = etichettaRiepilogo(PANELESITOEFFTOTALI, nomeValore, QString(), {305, y, 150, 40}, 25);
        *esito = etichettaRiepilogo(PANELESITOEFFTOTALI, nomeEsito, QString(), {465, y, 165, 40}, 25);
    };
    // This caption needs no member because nothing changes it later; the panel owns the label. Its
    // row has no verdict, so the third cell holds the weight in kilograms.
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
    ESITOFINALE = etichettaRiepilogo(PANELESITOEFFTOTALI, "ESITOFINALE", QString(), {10, 500 - kTotaliY, 620, 80}, 0);
    QFont grande = ESITOFINALE->font();
    // A fixed size in pixels: `scalaDisegno` changes geometry only and leaves fonts alone. The
    // truck's verdict starts from a copy of this font.
    grande.setPixelSize(48);
    grande.setBold(true);
    ESITOFINALE->setFont(grande);

    PANEL_VEICOLO = riquadroRiepilogo(RIEPILOGOFINALE, "PANEL_VEICOLO", {650, 20, 364, 530});
    AUTOALTO = etichettaRiepilogo(PANEL_VEICOLO, "AUTOALTO", QString(), {44, 20, 276, 440}, 0);
    // The picture is stretched to the label whatever its own size, without keeping its
    // proportions.
    AUTOALTO->setScaledContents(true);
    // The side arrows share one size of their own (a narrow box: fitted with the values, they
    // would take the values' size down to theirs).
    FRECCIASX = etichettaRiepilogo(PANEL_VEICOLO, "FRECCIASX", QStringLiteral("\u25C0"), {0, 200, 40, 80}, 30);
    FRECCIADX = etichettaRiepilogo(PANEL_VEICOLO, "FRECCIADX", QStringLiteral("\u25B6"), {324, 200, 40, 80}, 30);
    for (QLabel* f : {FRECCIASX, FRECCIADX}) {
        applicaAspetto(f, {QColor(0, 30, 60), QColor(255, 0, 0)});
        QFont freccia = f->font();
        freccia.setPixelSize(40);
        f->setFont(freccia);
        f->hide();
    }

    // Final summary of a truck.
    RIEPILOGOAUTOCARRO = riquadroRiepilogo(RIEPILOGOFINALE, "RIEPILOGOAUTOCARRO", {0, 0, kLarghezzaDisegno, kAltezzaDisegno});
    PANEL_AUTOCARRO = riquadroRiepilogo(RIEPILOGOAUTOCARRO, "PANEL_AUTOCARRO", {0, 0, kLarghezzaDisegno, 440});
    // The first column holds "ASSE STAZ n", the others figures.
    const auto xColonna = [](int c) { return c == 0 ? 10 : 115 + (c - 1) * 74; };
    // The columns stand 74 px apart with 3 px between cells. The thirteenth starts at 115 + 11 *
    // 74 = 929 and ends at 1000.
    const auto larghezza = [](int c) { return c == 0 ? 102 : 71; };
    // A header is named "LAB" plus the column's prefix; `dipingiRiepilogoAutocarro` builds the
    // same name to find it again.
    for (std::size_t c = 0; c < std::size(kColonne); ++c)
        etichettaRiepilogo(PANEL_AUTOCARRO, "", QString::fromLatin1(kColonne[c].intestazione),
                           {xColonna(int(c)), 5, larghezza(int(c)), 26}, 26)
            ->setObjectName(QStringLiteral("LAB") + QString::fromLatin1(kColonne[c].prefisso));
    // The name is the prefix plus the row number, such as "massaSxAsse3", and serves as the key by
    // which the painting finds the cell. Cells stay hidden until a row of the record fills them.
    const auto cella = [&](const char* prefisso, int n, int c, int yRiga) {
        const QString nome = QString::fromLatin1(prefisso) + QString::number(n);
        QLabel* l = etichettaRiepilogo(PANEL_AUTOCARRO, "", QString(), {xColonna(c), yRiga, larghezza(c), 26}, 27);
        l->setObjectName(nome);
        l->hide();
        m_celleAutocarro.insert(nome, l);
    };
    // Rows of 26 px every 28, from y 35. The parking rows begin at 300, so there is room for nine:
    // the ninth ends at 285, a tenth would run into them.
    for (int n = 1; n <= kRigheAutocarro; ++n)
        for (std::size_t c = 0; c < std::size(kColonne); ++c)
            cella(kColonne[c].prefisso, n, int(c), 35 + (n - 1) * 28);
    // The panel is 440 px high, which leaves room for five parking rows, the fifth ending at 438.
    // Columns without a parking prefix get no cell at all.
    for (int n = 1; n <= kRigheStazAutocarro; ++n)
        for (std::size_t c = 0; c < std::size(kColonne); ++c)
            if (kColonne[c].prefissoStaz)
                cella(kColonne[c].prefissoStaz, n, int(c), 300 + (n - 1) * 28);
    PANELESITOEFFTOTALIAUTOCARRO = riquadroRiepilogo(RIEPILOGOAUTOCARRO, "PANELESITOEFFTOTALIAUTOCARRO",
                                                     {0, kTotaliAutocarroY, kLarghezzaDisegno, kAltezzaDisegno - kTotaliAutocarroY});
    QWidget* totali = PANELESITOEFFTOTALIAUTOCARRO;
    const auto totaleAutocarro = [&](int riga, QLabel** lab, const char* nomeLab, const char* testo, QLabel** valore,
                                     const char* nomeValore) {
        // Row 0 falls at 5 px in the totals panel and row 6 at 185.
        const int yRiga = 450 + riga * 30 - kTotaliAutocarroY;
        *lab = etichettaRiepilogo(totali, nomeLab, QString::fromLatin1(testo), {10, yRiga, 380, 28}, 28);
        (*lab)->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        *valore = etichettaRiepilogo(totali, nomeValore, QString(), {400, yRiga, 150, 28}, 29);
    };
    QLabel* labMassa = nullptr;
    totaleAutocarro(0, &labMassa, "LABMASSATOTALE", "MASSA TOTALE [daN] / [Kg]", &massaTotaleN, "massaTotaleN");
    // Narrows the value from 150 to 85 px, so that it ends at 485 and the kilograms fit beside it
    // from 490.
    disegna(massaTotaleN, {400, 450 - kTotaliAutocarroY, 85, 28});
    massaTotaleKg = etichettaRiepilogo(totali, "massaTotaleKg", QString(), {490, 450 - kTotaliAutocarroY, 85, 28}, 29);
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
    ESITOFINALEAUTOCARRO =
        etichettaRiepilogo(totali, "ESITOFINALEAUTOCARRO", QString(), {590, 520 - kTotaliAutocarroY, 424, 80}, 0);
    QFont medio = grande;
    medio.setPixelSize(40);
    ESITOFINALEAUTOCARRO->setFont(medio);
    // Nothing is visible until one of the two painting methods shows its own panels.
    RIEPILOGOAUTO->hide();
    PANEL_VEICOLO->hide();
    RIEPILOGOAUTOCARRO->hide();
}

void TPANNELLIRIEPILOGOFINALE::colonneRiepilogoAuto(bool ovalizzazione, bool pesoDestro)
{
    // Six value columns of 82 px from x 125, or of 72 px from x 105 with the ovality column
    // (two cells of 37 px) at the right, or seven of 69 px from x 125 with the right wheel's
    // load after the imbalance. The rows keep their height.
    const int primo = ovalizzazione ? 105 : 125;
    // The step is the cell width plus 3 px. All layouts stay within the 640 px of the table: six
    // columns end at 125 + 5 * 85 + 82 = 632, seven at 125 + 6 * 72 + 69 = 626, and with the
    // ovality the last cell ends at 631.
    const int passo = ovalizzazione ? 75 : pesoDestro ? 72 : 85;
    const int larghezza = ovalizzazione ? 72 : pesoDestro ? 69 : 82;
    // Changes only left and width, and takes top and height from the widget as it stands now. The
    // new rectangle is stored too, or the next `scalaDisegno` would bring the old columns back.
    const auto colonna = [](QWidget* w, int x, int larg) {
        QRect d = rettangoloDisegno(w);
        d.moveLeft(x);
        d.setWidth(larg);
        w->setProperty(kDisegno, d);
        const auto [fx, fy] = fattori(w);
        const QRect g = scalato(d, fx, fy);
        w->setGeometry(g.x(), w->y(), g.width(), w->height());
    };
    // The headers have no members and are found by object name, so renaming one where it is built
    // breaks this link without an error: a null label is skipped below.
    QLabel* const labPeso = RIEPILOGOAUTO->findChild<QLabel*>(QStringLiteral("LABPESO"));
    const auto intestazione = [this](const char* nome) { return RIEPILOGOAUTO->findChild<QLabel*>(QString::fromLatin1(nome)); };
    // Header, row 1 and row 2 of each column in its order; the right wheel's load only in
    // the seven-column layout.
    std::vector<std::array<QLabel*, 3>> colonne{{pesoDestro ? LABPESOSX : labPeso, PESO_SX1, PESO_SX2},
                                                {intestazione("LABFRENOSX"), FRENO_SX1, FRENO_SX2},
                                                {intestazione("LABEFFSX"), EFF_SX1, EFF_SX2},
                                                {intestazione("LABDISS"), FRENO_DISS1, FRENO_DISS2}};
    // Added at this point because the order in the vector is the order on screen: the right load
    // becomes the fifth column, at 125 + 4 * 72 = 413, and pushes right force and right efficiency
    // one place on.
    if (pesoDestro)
        colonne.push_back({LABPESODX, PESO_DX1, PESO_DX2});
    colonne.push_back({intestazione("LABFRENODX"), FRENO_DX1, FRENO_DX2});
    colonne.push_back({intestazione("LABEFFDX"), EFF_DX1, EFF_DX2});
    for (std::size_t c = 0; c < colonne.size(); ++c)
        for (QLabel* l : colonne[c])
            if (l)
                colonna(l, primo + static_cast<int>(c) * passo, larghezza);
    if (labPeso)
        labPeso->setVisible(!pesoDestro);
    for (QLabel* l : {LABPESOSX, LABPESODX, PESO_DX1, PESO_DX2})
        l->setVisible(pesoDestro);
    // The parking rows under the columns of their cells: left force, left efficiency,
    // imbalance, then (past the right wheel's load, when shown) right force and right
    // efficiency. The first row lies in the parking panel (whose left edge is the
    // table's), the second in its own panel, which starts at the left force's column.
    const std::array<QLabel*, 5> staz{FRENO_SXSTAZ, EFF_SXSTAZ, FRENO_DISSSTAZ, FRENO_DXSTAZ, EFF_DXSTAZ};
    const std::array<QLabel*, 5> staz2{FRENO_SXSTAZ2, EFF_SXSTAZ2, FRENO_DISSSTAZ2, FRENO_DXSTAZ2, EFF_DXSTAZ2};
    // Keeps the parking cells under their headers: with the right load shown, the right force
    // moves from column 4 to column 5, at 125 + 5 * 72 = 485.
    const int salto = pesoDestro ? 1 : 0;
    const std::array<int, 5> colonneStaz{1, 2, 3, 4 + salto, 5 + salto};
    const int xStaz2 = primo + passo;
    QRect pannello2 = rettangoloDisegno(PANELSTAZ2);
    // `setLeft` leaves the right edge where it is, so the panel grows or shrinks and still ends
    // with the table: from x 210 it is 430 px wide, from x 180 it is 460.
    pannello2.setLeft(xStaz2);
    disegna(PANELSTAZ2, pannello2);
    for (std::size_t c = 0; c < staz.size(); ++c) {
        const int x = primo + colonneStaz[c] * passo;
        colonna(staz[c], x, larghezza);
        // The second row's cells are children of PANELSTAZ2, so its left edge is taken off and the
        // left force falls at 0.
        colonna(staz2[c], x - xStaz2, larghezza);
    }
    // The slot after six columns, x 555 when the ovality is shown. The left and right cells share
    // it: 37 px, a gap of 2 and 37 px more make up the header's 76.
    const int xOval = primo + 6 * passo;
    colonna(LABOVAL, xOval, 76);
    for (QLabel* l : {OVAL_SX1, OVAL_SX2})
        colonna(l, xOval, 37);
    for (QLabel* l : {OVAL_DX1, OVAL_DX2})
        colonna(l, xOval + 39, 37);
    for (QLabel* l : {LABOVAL, OVAL_SX1, OVAL_DX1, OVAL_SX2, OVAL_DX2})
        l->setVisible(ovalizzazione);
}

void TPANNELLIRIEPILOGOFINALE::righeComando(bool stazionamento)
{
    // Two caption/value pairs (service control 1 and 2), or three with the parking control:
    // left and width of each cell in either layout.
    struct TPOSTO {
        // The fields ending in 2 hold the place with two pairs, those ending in 3 the place with
        // three. The parking pair has the same place in both, where it would lie over the second
        // pair in the two-pair layout, so it is to be hidden then.
        QLabel* cella;
        int x2, larghezza2, x3, larghezza3;
    };
    const TPOSTO posti[] = {
        {TipoPed1, 10, 200, 10, 125},   {PED1, 215, 100, 140, 80},      {TipoPed2, 325, 200, 225, 125},
        {PED2, 530, 100, 355, 80},      {TipoPedStaz, 440, 115, 440, 115}, {PEDSTAZ, 560, 75, 560, 75},
    };
    for (const TPOSTO& p : posti)
        disegna(p.cella, stazionamento ? QRect(p.x3, 205, p.larghezza3, 40) : QRect(p.x2, 205, p.larghezza2, 40));
}

void TPANNELLIRIEPILOGOFINALE::dipingiRiepilogoAuto(const TRIEPILOGOFINALE& r, const QString& cartellaDati)
{
    // The same form serves both kinds of vehicle, so the panels of the other kind may still be
    // showing from an earlier result.
    RIEPILOGOAUTOCARRO->hide();
    RIEPILOGOAUTO->show();
    PANEL_VEICOLO->show();

    // The vehicle picture, when its file is there and reads as a picture.
    AUTOALTO->setPixmap(immagineVeicolo(cartellaDati, r.immagineVeicolo));
    // Shown even without a picture: the null pixmap has already cleared that of the previous
    // vehicle.
    AUTOALTO->show();
    FRECCIASX->setVisible(r.FRECCIASX);
    FRECCIADX->setVisible(r.FRECCIADX);

    // Labels and record cells are paired by hand. A cell left out of this list would keep the text
    // and colours of the vehicle before. The command forces and the optional columns are painted
    // apart, further down.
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
        {TipoPedStaz, &r.TipoPedStaz},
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
        dipingiCella(l, *c);
    dipingiCella(PED1, r.PED1, TTAVOLOZZA::Comando);
    dipingiCella(PED2, r.PED2, TTAVOLOZZA::Comando);
    dipingiCella(PEDSTAZ, r.PEDSTAZ, TTAVOLOZZA::Comando);
    // The place of the command cells follows from the parking force alone: when it is visible, the
    // first two pairs narrow to make room.
    righeComando(r.PEDSTAZ.visibile);
    // Must come before the optional cells are painted. It shows all labels of a column that is
    // switched on, and `dipingiCella` then hides those whose record cell is not visible; the other
    // way round they would reappear.
    colonneRiepilogoAuto(r.colonnaOvalizzazione, r.colonnaPesoDestro);
    if (r.colonnaPesoDestro)
        for (auto [l, c] : {std::pair{PESO_DX1, &r.PESO_DX1}, std::pair{PESO_DX2, &r.PESO_DX2}})
            dipingiCella(l, *c);
    if (r.colonnaOvalizzazione)
        for (auto [l, c] : {std::pair{OVAL_SX1, &r.OVAL_SX1}, std::pair{OVAL_DX1, &r.OVAL_DX1},
                            std::pair{OVAL_SX2, &r.OVAL_SX2}, std::pair{OVAL_DX2, &r.OVAL_DX2}})
            dipingiCella(l, *c);
    // Each total's caption goes with its value.
    PANELESITOEFFTOTALI->show();
    // The text of this caption comes from its own record cell, painted above, but its visibility
    // is taken from the value, so the two cannot part.
    LABEFFTOTALESOCCORSO->setVisible(r.EFFTOTALESOCCORSO.visibile);
    LABEFFTOTALESTAZ->setVisible(r.EFFTOTALESTAZ.visibile);
    LABEFFTOTALESTAZCOMB->setVisible(r.EFFTOTALESTAZCOMB.visibile);

    // The parking rows start on the first parking axle.
    PANELSTAZ->setVisible(r.PANELSTAZ);
    // Each painting goes back to the first parking row. The text of LbStaticText26 in the record
    // has to agree with that, since it decides what the next click does.
    PANELSTAZ2->hide();
}

void TPANNELLIRIEPILOGOFINALE::dipingiRiepilogoAutocarro(const TRIEPILOGOFINALE& r)
{
    RIEPILOGOAUTO->hide();
    PANEL_VEICOLO->hide();
    RIEPILOGOAUTOCARRO->show();
    PANEL_AUTOCARRO->show();
    PANELESITOEFFTOTALIAUTOCARRO->show();

    // Only the cells of axles present in the record are painted below, so all are cleared first;
    // otherwise a truck with fewer axles would show rows of the previous one. The const view keeps
    // the loop from detaching the container.
    for (QLabel* l : std::as_const(m_celleAutocarro)) {
        l->hide();
        l->setStyleSheet(QString());
    }
    for (int n = 1; n <= kRigheStazAutocarro; ++n)
        cellaAutocarro(QStringLiteral("lblAsseStaz%1").arg(n))->setText(QStringLiteral(" "));
    // `n` is the row on screen, which need not be the axle number. A column without a parking
    // prefix is skipped, and so is a name that has no label.
    const auto riga = [this](const TRIGAAUTOCARRO& rg, int n, bool stazionamento) {
        for (const TCOLONNAAUTOCARRO& c : kColonne) {
            const char* prefisso = stazionamento ? c.prefissoStaz : c.prefisso;
            if (!prefisso)
                continue;
            if (QLabel* l = cellaAutocarro(QString::fromLatin1(prefisso) + QString::number(n)))
                dipingiCella(l, rg.*(c.cella), tavolozzaColonna(c.cella));
        }
    };
    // Service rows are placed by axle number, so a missing axle leaves its row empty: axle 3 goes
    // to row 3 even when axle 2 is absent. Numbers outside the table are ignored.
    for (const TRIGAAUTOCARRO& rg : r.righe)
        if (rg.asse >= 1 && rg.asse <= kRigheAutocarro)
            riga(rg, rg.asse, false);
    // Parking rows are packed in the order of the record instead: axles 2 and 4 would fill rows 1
    // and 2. Those beyond the last row are not shown.
    int n = 0;
    for (const TRIGAAUTOCARRO& rg : r.righeStaz)
        if (++n <= kRigheStazAutocarro)
            riga(rg, n, true);
    // A column whose cells no row shows (the rolling resistance of a bench that does not
    // measure it) has no header either.
    for (const TCOLONNAAUTOCARRO& c : kColonne)
        if (auto* intestazione = PANEL_AUTOCARRO->findChild<QLabel*>(QStringLiteral("LAB") + QString::fromLatin1(c.prefisso)))
            intestazione->setVisible(r.righe.empty() || std::any_of(r.righe.begin(), r.righe.end(), [&c](const TRIGAAUTOCARRO& rg) {
                                         // Only the service rows count here, not the parking ones;
                                         // with no service rows at all, every header stays
                                         // visible.
                                         return (rg.*(c.cella)).visibile;
                                     }));

    // A null first entry stands for a value whose caption, if it has one, is not switched with it.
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
        dipingiCella(l, *c);
        if (didascalia)
            didascalia->setVisible(c->visibile);
    }
}

void TPANNELLIRIEPILOGOFINALE::LbStaticText26Click()
{
    const auto tr = [this](const QString& t) { return m_traduci ? m_traduci(t) : t; };
    // The number shown is the only record of which parking row is in view: it names the one that a
    // click brings up. Any other text makes the click do nothing. The second test must be an
    // `else`, because the first branch writes "1" and would otherwise be undone at once.
    if (LbStaticText26->text() == QLatin1String("2")) {
        PANELSTAZ2->show();
        // Brings the panel above the first row's cells, which are its siblings inside PANELSTAZ.
        PANELSTAZ2->raise();
        LbStaticText26->setText(QStringLiteral("1"));
        LABSTAZ->setText(tr(QStringLiteral("ASSE STAZ")) + QStringLiteral(" 2"));
    } else if (LbStaticText26->text() == QLatin1String("1")) {
        // Hiding the cover is enough to return to axle 1, since the first row's cells stayed in
        // place underneath.
        PANELSTAZ2->hide();
        LbStaticText26->setText(QStringLiteral("2"));
        LABSTAZ->setText(tr(QStringLiteral("ASSE STAZ")) + QStringLiteral(" 1"));
    }
}
