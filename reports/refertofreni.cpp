/*
 * Builds the printed brake-test report as a Documento: first an empty layout of named bands and
 * cells, then the values, colours, charts and verdicts written into those cells by name. Charts
 * are created with the layout and also kept in a map under their lower-case name, so the filling
 * step can find them and load their curves. The filling goes through the axles in order, sharing a
 * running pass number and sticky verdict flags, while one overall outcome is raised when a brake
 * test is read and afterwards can only be lowered. The UK and Serbian classes change texts, logos,
 * curve numbering and visibility through small overridden methods, and the factory at the end
 * picks the class.
 */
#include "reports/refertofreni.h"

#include "reports/loghi.h"
#include "vehicle/conversioni.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace referto {


namespace {

// Columns of the results table: caption, then axle 1 SX/DX, axle 2 SX/DX, parking SX/DX.
constexpr double kColDid = 58;
constexpr double kColW = 22;
// Left edge in mm of value column c. col(2) is 58 + 22 * 2 = 102, and col(6) would be 190, the
// full width of the table, so the six columns fill the page exactly.
double col(int c) { return kColDid + kColW * c; }

} // namespace

// State carried from one axle pass to the next within one filling. passo counts the service and
// parking passes done so far and chooses the curves in the base edition. The irregular flags are
// sticky: once an axle sets one, a later regular axle must not turn the shared verdict cell back.
struct RefertoFreni::Stato {
    int assi = 0;
    int passo = 0;
    bool ovalitaPositiva = true;
    bool giudizioDissIrr = false;
    bool giudizioDissStazIrr = false;
    bool giudizioSforzoIrr = false;
};

RefertoFreni::RefertoFreni(TDATIREFERTOFRENI dati) : m_dati(std::move(dati)) {}
RefertoFreni::~RefertoFreni() = default;

// Without a translator function the text comes back unchanged, so callers need no check of their
// own.
QString RefertoFreni::tr(const QString& t) const { return m_dati.traduci ? m_dati.traduci(t) : t; }

// Needs a brake-test record as well as the exact text, so a report without that record is not
// treated as a vehicle without a parking brake.
bool RefertoFreni::stazionamentoNonPresente() const {
    return m_dati.risultato.provaFreni
           && m_dati.risultato.prova.AzionamentoFrenoStazionamento == QStringLiteral("NON PRESENTE");
}

QString RefertoFreni::testoDataOra() const { return QStringLiteral("Date/Time:"); }
QString RefertoFreni::prefissoVersione() const { return QStringLiteral("SW Ver.: "); }
// Both logos occupy the same rectangle, so the two conditions must stay opposite or the pictures
// would print over each other.
void RefertoFreni::impostaLoghi(Documento& doc) const {
    doc.abilita(QStringLiteral("LOGOORVANE"), !m_dati.PROGRAMMABRENVIK);
    doc.abilita(QStringLiteral("L5"), m_dati.PROGRAMMABRENVIK);
}
// From here to adattaGrafico come the base answers that the editions override. They are called
// from crea and the steps below it, not from the constructor, so the override of the actual
// edition is the one that runs.
bool RefertoFreni::bandeGraficiAttive() const { return m_dati.ATTIVAGRAFICI; }
bool RefertoFreni::conSospensioniEDeriva() const { return true; }
bool RefertoFreni::pesiSempreVisibili() const { return false; }
int RefertoFreni::ultimoPuntoScansione() const { return 500; }
// The base edition takes the curves in the order the passes were made: the running pass number is
// itself the vector number, and the axle and the parking flag are ignored.
int RefertoFreni::vettoreCurve(int, bool, int passo) const { return passo; }
// The threshold is stored at ten times the printed unit: 400 prints as 40. This matches the
// measured pedal force, which compilaForzaComando also divides by ten. Text that gives no number
// leaves the limit blank.
QString RefertoFreni::limiteForza(const QString& soglia) const {
    const auto v = testo::numeroOppure(soglia, 0);
    return v ? QString::number(*v / 10) : QString();
}
void RefertoFreni::adattaModulo(Documento&) const {}
void RefertoFreni::adattaGrafico(TGRAFICO&) const {}

// The name is matched without regard to case, because the keys are stored in lower case. A name
// that was not laid out gives nullptr.
const TGRAFICO* RefertoFreni::grafico(const QString& nome) const {
    const auto it = m_grafici.find(nome.toLower());
    return it == m_grafici.end() ? nullptr : it->second.get();
}

// Creates a chart, lets the edition adjust it, and registers it in two places: in the map for
// filling and in the band for drawing. Both hold the same object, so curves loaded later by
// riempiGrafico appear when the page is drawn.
std::shared_ptr<TGRAFICO> RefertoFreni::aggiungiGrafico(Banda& b, TipoGrafico tipo, const QString& nome,
                                                        const QString& titolo, double x, double y, double w,
                                                        double h) {
    auto g = std::make_shared<TGRAFICO>(nuovoGrafico(tipo, nome, titolo));
    adattaGrafico(*g);
    // The key is lowered because the layout and the filling spell some names differently, for
    // example QRgraficoDissimmetriaServizioAsse1 here and qrgraficoDissimmetriaServizioAsse1 in
    // compilaAsse. Without this those charts would stay empty.
    m_grafici[nome.toLower()] = g;
    Elemento e;
    e.tipo = TipoElemento::Disegno;
    e.nome = nome;
    e.rect = QRectF(x, y, w, h);
    // The drawing function holds its own shared pointer, so the chart lives as long as the
    // document element, even after the report object is gone or crea has cleared the map. It is a
    // pointer to const, so drawing cannot change the chart.
    std::shared_ptr<const TGRAFICO> cg = g;
    e.disegno = [cg](QPainter& p, const QRectF& r) { disegnaGrafico(p, r, *cg, p.device()->logicalDpiX()); };
    b.aggiungi(std::move(e));
    return g;
}

// The order matters: the layout must exist before the edition can adapt it and before values can
// be written by name. Clearing the map and the outcome first lets the same object produce a second
// report without traces of the first. The outcome starts as false, so a report without a brake
// test ends as IRREGOLARE.
Documento RefertoFreni::crea() {
    Documento doc;
    m_grafici.clear();
    m_esito = false;
    costruisci(doc);
    adattaModulo(doc);
    compila(doc);
    return doc;
}

// ---- layout ----

void RefertoFreni::costruisci(Documento& doc) {
    // Captions go through the translator only when the configured language asks for it; otherwise
    // the Italian source text is used as it is. The texts are decoded as UTF-8 because some
    // contain characters such as the degree sign.
    const bool trad = linguaDelReferto(m_dati.centro.LINGUA);
    auto cap = [&](const char* t) { return trad ? tr(QString::fromUtf8(t)) : QString::fromUtf8(t); };
    doc.titolo = QStringLiteral("REFERTO PROVA DEI FRENI");
    const Qt::Alignment sx = Qt::AlignLeft | Qt::AlignVCenter;

    // Title band: title, date, version, logos, centre, customer box, tester and vehicle.
    Banda& t = doc.banda(QStringLiteral("TitleBand"));
    t.altezza = 143.93;
    t.testo(0, 0, 190, 9, cap("REFERTO PROVA DEI FRENI"), 14, true, Qt::AlignCenter);
    t.campo(QStringLiteral("QRSysData1"), 0, 9, 70, 5, 8, sx);
    t.campo(QStringLiteral("qlversoftware"), 70, 9, 55, 5, 8, sx);
    t.campo(QStringLiteral("ATLmode"), 125, 9, 65, 5, 8, sx);
    // The two brand logos in the same place, the pictures the main form shows; the edition
    // enables one of them.
    for (const auto& [nome, marca] : {std::pair{"L5", "BRENVIK"}, std::pair{"LOGOORVANE", "ORVANE"}}) {
        Elemento e;
        e.tipo = TipoElemento::Immagine;
        e.nome = QString::fromLatin1(nome);
        e.rect = QRectF(150, 15, 40, 20);
        e.immagine = immagineLogo(QString::fromLatin1(marca), kAltezzaLogoPx);
        // Both pictures start disabled, and impostaLoghi turns on the right one during filling.
        e.abilitato = false;
        t.aggiungi(std::move(e));
    }
    auto& rs = t.campo(QStringLiteral("QRDBText1"), 0, 16, 105, 6, 10, sx);
    rs.grassetto = true;
    t.campo(QStringLiteral("QRDBText2"), 0, 22, 105, 5, 8, sx);
    t.campo(QStringLiteral("QRLabel1"), 0, 27, 105, 5, 8, sx);
    t.campo(QStringLiteral("QRLabel2"), 0, 32, 105, 5, 8, sx);
    t.campo(QStringLiteral("QRLabel3"), 0, 37, 105, 5, 8, sx);
    // Customer box.
    {
        // The outer box is 42 mm wide (w + 2): 14 for the caption column and 28 (w - 12) for the
        // values. Changing w therefore keeps captions, values, frame and lines aligned.
        const double x = 108, y = 16, w = 40, h = 24;
        t.cornice(x, y, w + 2, h, QStringLiteral("riquadroIntestazione"));
        t.linea(x, y + 8, x + w + 2, y + 8, QStringLiteral("lineaOintestazione1"));
        t.linea(x, y + 16, x + w + 2, y + 16, QStringLiteral("lineaOintestazione2"));
        t.linea(x + 14, y, x + 14, y + h, QStringLiteral("lineaVintestazione"));
        t.campo(QStringLiteral("titoloTargaIntestazione"), x, y, 14, 8, 7, sx, cap("Targa"));
        t.campo(QStringLiteral("titoloClienteIntestazione"), x, y + 8, 14, 8, 7, sx, cap("Cliente"));
        t.campo(QStringLiteral("titoloIndirizzoIntestazione"), x, y + 16, 14, 8, 7, sx, cap("Indirizzo"));
        t.campo(QStringLiteral("targaCliente"), x + 14, y, w - 12, 8, 7, sx);
        t.campo(QStringLiteral("nomeCliente"), x + 14, y + 8, w - 12, 8, 7, sx).aCapo = true;
        t.campo(QStringLiteral("indirizzoCliente"), x + 14, y + 16, w - 12, 8, 7, sx).aCapo = true;
        // The box starts hidden as a whole, and compilaAccettazione enables the same names when
        // there is a customer to show. An element added to the box must go into both lists, or it
        // would print alone or stay missing.
        for (const char* n : {"riquadroIntestazione", "lineaOintestazione1", "lineaOintestazione2",
                              "lineaVintestazione", "titoloTargaIntestazione", "titoloClienteIntestazione",
                              "titoloIndirizzoIntestazione", "targaCliente", "nomeCliente", "indirizzoCliente"})
            doc.abilita(QString::fromLatin1(n), false);
    }
    // Tester block.
    t.testo(0, 46, 110, 6, cap("Dati del Provafreni"), 10, true, sx);
    // Caption and cell name for each line. The rows start at 52 and step by 5, so the fourth ends
    // at 72, above the vehicle heading at 76. The "-" put in the cells remains on the page when no
    // brake-test record fills them.
    const std::pair<const char*, const char*> strumento[] = {
        {"Marca e Modello", "marcaModelloStrumento"},
        {"N° di omologazione", "omologazioneStrumento"},
        {"n° di serie", "numeroSerieStrumento"},
        {"Data Scadenza", "dataScadenzaStrumento"}};
    double y = 52;
    for (const auto& [didascalia, nome] : strumento) {
        t.testo(0, y, 40, 5, cap(didascalia), 8, false, sx);
        t.campo(QString::fromLatin1(nome), 40, y, 70, 5, 8, sx, QStringLiteral("-"));
        y += 5;
    }
    // Vehicle block and photo.
    t.testo(0, 76, 110, 6, cap("Dati del Veicolo"), 10, true, sx);
    // Six rows from 82 in steps of 5 end at 112. They reach 110 mm across, which leaves the area
    // from 115 for the picture element beside them.
    const std::pair<const char*, const char*> veicolo[] = {
        {"Marca e Modello", "marcaModelloVeicolo"}, {"Targa", "targaVeicolo"},
        {"Anno 1° Imm.", "annoPrimaImmatricolazione"}, {"Km percorsi", "kmVeicolo"},
        {"Telaio", "telaioVeicolo"}, {"Categoria Int.", "categoriaInternazionale"}};
    y = 82;
    for (const auto& [didascalia, nome] : veicolo) {
        t.testo(0, y, 40, 5, cap(didascalia), 8, false, sx);
        t.campo(QString::fromLatin1(nome), 40, y, 70, 5, 8, sx);
        y += 5;
    }
    {
        Elemento e;
        e.tipo = TipoElemento::Immagine;
        e.nome = QStringLiteral("immagineVeicolo");
        e.rect = QRectF(115, 76, 75, 60);
        e.abilitato = false;
        t.aggiungi(std::move(e));
    }

    Banda& dati = doc.banda(QStringLiteral("DATI"));
    dati.altezza = 0;

    // Results table and verdict box.
    Banda& r = doc.banda(QStringLiteral("ChildBand1"));
    // The height must cover the rows computed below: the results end at 71.5, the verdict box
    // starts at 74.5 and its heading plus five rows of 5.5 end at 107.5. One more row would reach
    // 113 and no longer fit.
    r.altezza = 111.92;
    r.testo(0, 0, 190, 7, cap("Risultati Frenata"), 11, true, sx);
    const double h = 5.5;
    r.testo(col(0), 7, 4 * kColW, 5, cap("Freno servizio"), 8, true, Qt::AlignCenter);
    r.testo(col(4), 7, 2 * kColW, 5, cap("Freno staz."), 8, true, Qt::AlignCenter);
    r.testo(col(0), 12, 2 * kColW, 5, cap("Asse Anteriore"), 8, false, Qt::AlignCenter);
    r.testo(col(2), 12, 2 * kColW, 5, cap("Asse posteriore"), 8, false, Qt::AlignCenter);
    r.testo(col(4), 12, 2 * kColW, 5, cap("Asse staz."), 8, false, Qt::AlignCenter);
    for (int c = 0; c < 6; ++c)
        r.testo(col(c), 17, kColW, 5, c % 2 ? QStringLiteral("DX") : QStringLiteral("SX"), 8, true, Qt::AlignCenter);
    r.cornice(0, 7, 190, 15);
    // One row of the results table. A null didascaliaNome gives an unnamed caption that cannot be
    // changed later by name, and a null cell leaves that column without a field.
    struct Riga {
        const char* didascalia;
        const char* didascaliaNome;
        std::array<const char*, 6> celle;
    };
    // The digit at the end of a cell name is the axle number, which compilaAsse appends to a
    // prefix to find the cell. Renaming a cell here therefore needs the same change there. Values
    // that belong to a whole axle, such as the imbalance, use the left column and leave the right
    // one null.
    const Riga righe[] = {
        {"Peso [N]", nullptr, {"PESOSTSX_1", "PESOSTDX_1", "PESOSTSX_2", "PESOSTDX_2", nullptr, nullptr}},
        {"Res. al rotolamento [N]", nullptr,
         {"FORZA_ROT_SX_1", "FORZA_ROT_DX_1", "FORZA_ROT_SX_2", "FORZA_ROT_DX_2", nullptr, nullptr}},
        {"Forza Frenante [N]", nullptr,
         {"FORZASX_1", "FORZADX_1", "FORZASX_2", "FORZADX_2", "FORZASTAZSX_2", "FORZASTAZDX_2"}},
        {"Ovalizzazione [%]", nullptr, {"OVASX_1", "OVADX_1", "OVASX_2", "OVADX_2", nullptr, nullptr}},
        {"Squilibrio al blocco [%]", "titoloSquilibrioServizio",
         {"DISSMIS_PP_1", nullptr, "DISSMIS_PP_2", nullptr, "FORZA_ROT_SX_3", "FORZA_ROT_DX_3"}},
        {"Squilibrio MAX [%]", nullptr, {"DISSMIS_1", nullptr, "DISSMIS_2", nullptr, "DISSMISSTAZ2", nullptr}},
        {"Sforzo al comando [N]", nullptr,
         {"tipoped1", "SFORZO_1", "tipoped2", "SFORZO_2", "tipopedstaz2", "SFORZO_STAZ_2"}},
    };
    y = 22;
    for (const Riga& riga : righe) {
        r.campo(riga.didascaliaNome ? QString::fromLatin1(riga.didascaliaNome) : QString(), 0, y, kColDid, h, 8, sx,
                cap(riga.didascalia));
        for (int c = 0; c < 6; ++c)
            if (riga.celle[static_cast<std::size_t>(c)])
                r.campo(QString::fromLatin1(riga.celle[static_cast<std::size_t>(c)]), col(c), y, kColW, h);
        r.linea(0, y + h, 190, y + h);
        y += h;
    }
    // Dynamic weights and the command labels sit under other cells and never print.
    for (const char* n : {"PESODINSX_1", "PESODINDX_1", "PESODINSX_2", "PESODINDX_2"}) {
        // The column is read from the cell name: character 7 is S or D for the side, character 10
        // is the axle digit. PESODINDX_2 gives 1 + 2 = 3, so col(3) = 124 mm. The fixed 22 is the
        // top of the static weight row, which these cells lie under.
        const int c = (n[7] == 'S' ? 0 : 1) + (n[10] == '2' ? 2 : 0);
        r.campo(QString::fromLatin1(n), col(c), 22, kColW, h).abilitato = false;
    }
    // These cells keep their place and name although they are disabled here. compilaStazionamento
    // still writes the parking effort and imbalance into them, and what it finds there can still
    // lower the overall outcome.
    for (const char* n : {"tipoped1", "tipoped2", "tipopedstaz2", "SFORZO_STAZ_2", "DISSMISSTAZ2"})
        doc.abilita(QString::fromLatin1(n), false);
    r.campo({}, 0, y, kColDid, h, 8, sx, cap("Peso TOTALE [Kg]"));
    r.campo(QStringLiteral("massaComplessiva"), col(0), y, 4 * kColW, h);
    r.linea(0, y + h, 190, y + h);
    y += h;
    // This row is in kilograms while the wheel weights above are in newtons; the filling divides
    // the axle and total weights by 9.81.
    r.campo({}, 0, y, kColDid, h, 8, sx, cap("Peso misurato [Kg]"));
    r.campo(QStringLiteral("PESOSTASSE_1"), col(0), y, 2 * kColW, h);
    r.campo(QStringLiteral("PESOSTASSE_2"), col(2), y, 2 * kColW, h);
    r.campo(QStringLiteral("PESOTOTALEMISURATO"), col(4), y, 2 * kColW, h);
    y += h;
    r.cornice(0, 22, 190, y - 22);

    // Verdict box: limit, value, verdict for the service and the parking brake.
    y += 3;
    // The top edge is remembered because the frame is drawn after the rows, once their total
    // height is known.
    const double yBox = y;
    r.campo(QStringLiteral("labelFrenoServizio"), col(0), y, 3 * kColW, h, 8, Qt::AlignCenter,
            cap("Freno servizio")).grassetto = true;
    r.campo(QStringLiteral("labelFrenoStaz"), col(3), y, 3 * kColW, h, 8, Qt::AlignCenter, cap("Freno staz."))
        .grassetto = true;
    y += h;
    // The cells go in the order limit, measured value, verdict, first for the service brake and
    // then for the parking brake, to match the two headings that each span three columns.
    struct RigaEsito {
        const char* didascalia;
        const char* didascaliaNome;
        std::array<const char*, 6> celle;
    };
    const RigaEsito esiti[] = {
        {"Eff. alla massa totale [%]", "titoloEffServizio",
         {"EFFSERVLIM_BIS", "EFFSERMIS_BIS", "giudizioEff1", "EFFSTAZLIM_BIS", "EFFSTAZMIS_BIS", "giudizioEff1Staz"}},
        {"Eff. alla massa misurata [%]", nullptr,
         {"EFFSERVLIM", "EFFSERMIS", "giudizioEff2", "EFFSTAZLIM", "EFFSTAZMIS", "giudizioEff2Staz"}},
        {"Dissimmetria", nullptr, {"DISSLIM_1", "QRLabel6", "giudizioDiss", "DISSLIMSTAZ2", nullptr, "giudizioDissStaz"}},
        {"Ovalizzazione [%]", "LBOVAL", {"OVALIM", nullptr, "giudizioOval", nullptr, nullptr, nullptr}},
        {"Sforzo Pedale", nullptr,
         {"limiteSFORZO", nullptr, "giudizioSforzo", "limiteSFORZO_STAZ", nullptr, "giudizioSforzoStaz"}},
    };
    for (const RigaEsito& riga : esiti) {
        r.campo(riga.didascaliaNome ? QString::fromLatin1(riga.didascaliaNome) : QString(), 0, y, kColDid, h, 8, sx,
                cap(riga.didascalia));
        for (int c = 0; c < 6; ++c)
            if (riga.celle[static_cast<std::size_t>(c)])
                r.campo(QString::fromLatin1(riga.celle[static_cast<std::size_t>(c)]), col(c), y, kColW, h);
        y += h;
    }
    // The printed limit repeats the 20 that compilaAsse compares the ovality with; the two must be
    // changed together.
    doc.imposta(QStringLiteral("OVALIM"), QStringLiteral("<=20"));
    // The row for efficiency at total mass is laid out but hidden. compilaProvaFreni still writes
    // its limits, so the names have to match there if the row is ever shown.
    for (const char* n : {"titoloEffServizio", "EFFSERVLIM_BIS", "EFFSERMIS_BIS", "giudizioEff1", "EFFSTAZLIM_BIS",
                          "EFFSTAZMIS_BIS", "giudizioEff1Staz"})
        doc.abilita(QString::fromLatin1(n), false);
    r.cornice(0, yBox, 190, y - yBox);

    // Suspension band.
    Banda& s = doc.banda(QStringLiteral("tab_Sospensioni"));
    s.altezza = 36.78;
    // Stays off until compila finds the suspension test active for the centre, and only in
    // editions that carry these bands.
    s.abilitata = false;
    s.testo(0, 2, 190, 6, cap("EUSAMA (EUropean Shock Absorber Manufactures Association)"), 9, true, Qt::AlignCenter);
    // Four columns of 45 mm start at 10, 55, 100 and 145 and end at 190, which matches the frame
    // of 180 starting at 10. The value cells below use the same positions.
    const char* teste[] = {"ASSE", "SX", "SX/DX", "DX"};
    for (int c = 0; c < 4; ++c)
        s.testo(10 + 45.0 * c, 10, 45, 6, cap(teste[c]), 8, true, Qt::AlignCenter);
    s.testo(10, 17, 45, 6, cap("ANTERIORE"), 8, false, Qt::AlignCenter);
    s.testo(10, 24, 45, 6, cap("POSTERIORE"), 8, false, Qt::AlignCenter);
    s.campo(QStringLiteral("SOS_ANT_SX"), 55, 17, 45, 6);
    s.campo(QStringLiteral("SOS_ANT_DISS"), 100, 17, 45, 6);
    s.campo(QStringLiteral("SOS_ANT_DX"), 145, 17, 45, 6);
    s.campo(QStringLiteral("SOS_POS_SX"), 55, 24, 45, 6);
    s.campo(QStringLiteral("SOS_POS_DISS"), 100, 24, 45, 6);
    s.campo(QStringLiteral("SOS_POS_DX"), 145, 24, 45, 6);
    s.cornice(10, 10, 180, 21);

    // Side-slip band, kept with the results table.
    Banda& d = doc.banda(QStringLiteral("tab_Deriva"));
    d.altezza = 29.10;
    // Enabled by compila when the side-slip test is active. Two columns of 85 mm starting at 10
    // and 95 make up the 170 mm frame.
    d.abilitata = false;
    d.conCui = QStringLiteral("ChildBand1");
    d.testo(0, 2, 190, 6, cap("REPORT FINALE PROVA DERIVA"), 9, true, Qt::AlignCenter);
    d.testo(10, 9, 85, 6, cap("Valore DERIVA ANTERIORE"), 8, true, Qt::AlignCenter);
    d.testo(95, 9, 85, 6, cap("Valore DERIVA POSTERIORE"), 8, true, Qt::AlignCenter);
    d.campo(QStringLiteral("DER_ANT"), 10, 15, 85, 6);
    d.campo(QStringLiteral("DER_ANT_DIREZIONE"), 10, 21, 85, 6);
    d.campo(QStringLiteral("DER_POS"), 95, 15, 85, 6);
    d.campo(QStringLiteral("DER_POS_DIREZIONE"), 95, 21, 85, 6);
    d.cornice(10, 9, 170, 18);

    // Chart bands: each chart with its kind, title and place (mm).
    struct BandaGrafici {
        const char* nome;
        double altezza;
        const char* titolo;   // heading label of the band (none: nullptr)
    };
    // Two sets of bands, one for two-wheel-drive and one for four-wheel-drive vehicles. The
    // heading labels are named so that compilaProvaFreni can write their text, and bands without a
    // heading start their charts higher.
    const BandaGrafici bandeGrafici[] = {
        {"tab_2wd_servizio", 69.85, "labelTitoloGrafici"}, {"tab_2wd_staz", 66.15, nullptr},
        {"tab_2wd_diss_ser", 139.17, "labelTitoliGraficiDissimmetria"}, {"tab_4wd_asse_ant", 137.58, "labelTitoloGrafico4WD"},
        {"tab_4wd_asse2", 133.09, nullptr}, {"tab4wd_staz", 65.88, nullptr}};
    for (const BandaGrafici& bg : bandeGrafici) {
        Banda& b = doc.banda(QString::fromLatin1(bg.nome));
        b.altezza = bg.altezza;
        // All chart bands start off; compila enables the set that fits the vehicle.
        b.abilitata = false;
        if (bg.titolo)
            b.campo(QString::fromLatin1(bg.titolo), 0, 0, 190, 8, 8, sx).aCapo = true;
    }
    // One chart: banda must be one of the band names listed above, and nome ends in the axle
    // number with which the filling looks it up. The width is not stored because it is 94 mm for
    // each chart.
    struct Grafico {
        const char* banda;
        TipoGrafico tipo;
        const char* nome;
        const char* titolo;
        double x, y, h;
    };
    // Two charts of 94 mm side by side: the right one starts at 96 and ends at 190, leaving a gap
    // of 2 mm.
    const double sinistra = 0, destra = 96;
    // Top plus height must stay within the band. In tab_4wd_asse_ant the lower row ends at 73 + 63
    // = 136 of 137.58, and in tab_2wd_servizio the charts end at 8.5 + 61 = 69.5 of 69.85.
    const Grafico grafici[] = {
        {"tab_2wd_servizio", TipoGrafico::FrenoTempo, "QRgraficoFrenoServizio1", "Grafico freni servizio asse 1", sinistra, 8.5, 61},
        {"tab_2wd_servizio", TipoGrafico::FrenoTempo, "QRgraficoFrenoServizio2", "Grafico freni servizio asse 2", destra, 8.5, 61},
        {"tab_2wd_staz", TipoGrafico::FrenoStaz, "QRgraficoFrenoStaz1", "Grafico freni stazionamento asse 1", sinistra, 2, 63},
        {"tab_2wd_staz", TipoGrafico::FrenoStaz, "QRgraficoFrenoStaz2", "Grafico freni stazionamento asse 2", destra, 2, 63},
        {"tab_2wd_diss_ser", TipoGrafico::Dissimmetria, "QRgraficoDissimmetriaServizioAsse1",
         "Grafico dissimmetria freno servizio asse 1", sinistra, 8, 94},
        {"tab_2wd_diss_ser", TipoGrafico::Dissimmetria, "QRgraficoDissimmetriaServizioAsse2",
         "Grafico dissimmetria freno servizio asse 2", destra, 8, 94},
        {"tab_4wd_asse_ant", TipoGrafico::FrenoTempo, "qrfreno_4wd_sx_asse1", "Grafico freni servizio sx asse 1", sinistra, 8, 63},
        {"tab_4wd_asse_ant", TipoGrafico::FrenoTempo, "qrfreno_4wd_dx_asse1", "Grafico freni servizio dx asse 1", destra, 8, 63},
        {"tab_4wd_asse_ant", TipoGrafico::Dissimmetria, "QRdiss_4wd_asse1", "Grafico dissimmetria freno servizio asse 1",
         sinistra, 73, 63},
        {"tab_4wd_asse_ant", TipoGrafico::FrenoPedale, "QRgraficoFrenoPedaleServizio1",
         "Grafico freno/sforzo servizio asse 1", destra, 73, 63},
        {"tab_4wd_asse2", TipoGrafico::FrenoTempo, "qrfreno_4wd_sx_asse2", "Grafico freni servizio sx asse 2", sinistra, 2, 63},
        {"tab_4wd_asse2", TipoGrafico::FrenoTempo, "qrfreno_4wd_dx_asse2", "Grafico freni servizio dx asse 2", destra, 2, 63},
        {"tab_4wd_asse2", TipoGrafico::Dissimmetria, "qrdiss_4wd_asse2", "Grafico dissimmetria freno servizio asse 2",
         sinistra, 68, 63},
        {"tab_4wd_asse2", TipoGrafico::FrenoPedale, "QRgraficoFrenoPedaleServizio2",
         "Grafico freno/sforzo servizio asse 2", destra, 68, 63},
        {"tab4wd_staz", TipoGrafico::FrenoStaz, "QRfrenostaz_4wd_sx_asse2", "Grafico freni stazionamento sx asse 2",
         sinistra, 2, 62},
        {"tab4wd_staz", TipoGrafico::FrenoStaz, "QRfrenostaz_4wd_dx_asse2", "Grafico freni stazionamento dx asse 2",
         destra, 2, 62},
    };
    // Chart titles go straight to tr, without the language check that cap applies to the captions.
    for (const Grafico& g : grafici)
        aggiungiGrafico(doc.banda(QString::fromLatin1(g.banda)), g.tipo, QString::fromLatin1(g.nome),
                        tr(QString::fromUtf8(g.titolo)), g.x, g.y, 94, g.h);
    // compilaStazionamento can still load curves into this chart, but the element is disabled, so
    // they are not drawn.
    doc.abilita(QStringLiteral("QRgraficoFrenoStaz1"), false);

    // Page header (empty) and footer. The footer is filled but, as laid out, not printed.
    doc.intestazionePagina.altezza = 0.26;
    doc.intestazionePagina.abilitata = true;
    // The footer is filled although it is disabled: compila fetches risultatoTestLabel and writes
    // through the pointer without testing it, so that cell must remain in the layout even while
    // the footer does not print.
    Banda& f = doc.piedePagina;
    f.nome = QStringLiteral("PageFooterBand1");
    f.altezza = 29.10;
    f.abilitata = false;
    f.conCui = QStringLiteral("tab4wd_staz");
    f.cornice(0, 0, 190, 28, QStringLiteral("riquadroFooter"));
    f.testo(2, 1, 45, 6, cap("Risultato test freni: "), 9, true, sx);
    f.campo(QStringLiteral("risultatoTestLabel"), 47, 1, 35, 6, 9).grassetto = true;
    f.testo(2, 8, 35, 5, cap("Data Misura:"), 8, false, sx);
    f.campo(QStringLiteral("QRLabel128"), 37, 8, 40, 5, 8, sx);
    f.testo(2, 13, 35, 5, cap("Ora Inizio Misura:"), 8, false, sx);
    f.campo(QStringLiteral("QRLabel129"), 37, 13, 40, 5, 8, sx);
    f.testo(2, 18, 35, 5, cap("Ora Fine Misura:"), 8, false, sx);
    f.campo(QStringLiteral("QRLabel130"), 37, 18, 40, 5, 8, sx);
    f.testo(110, 1, 78, 5, cap("Firma Responsabile tecnico"), 8, false, Qt::AlignCenter);
    f.linea(115, 20, 185, 20, QStringLiteral("lineaFirma"));
    f.campo(QStringLiteral("operatore"), 110, 21, 78, 5, 8);
    // A second frame on the same rectangle as riquadroFooter; compila disables it.
    f.cornice(0, 0, 190, 28, QStringLiteral("MARCHIOFooterShape"));
}

// ---- filling ----

void RefertoFreni::riempiGrafico(const QString& nome, int vettore, int tipo, int asse, bool staz, bool sx) {
    // Loads one chart with its curves. tipo selects both the curve block and the kind of drawing,
    // staz marks the parking brake and sx the left wheel. A name without a chart, such as one for
    // axle 3, or a vector below 1 is skipped quietly, so callers can try for any axle.
    const auto it = m_grafici.find(nome.toLower());
    if (it == m_grafici.end() || vettore < 1)
        return;
    // Each vector owns three consecutive blocks: force over time (tipo 1), imbalance (tipo 2) and
    // force against pedal (any other tipo). Vector 2 with tipo 3 gives 3 * 1 + 2 = 5. Vectors
    // start at 1, hence the subtraction.
    const int blocco = 3 * (vettore - 1) + (tipo == 1 ? 0 : tipo == 2 ? 1 : 2);
    // A test with more passes than there are curve blocks leaves the surplus charts as laid out
    // instead of reading past the array.
    if (blocco < 0 || blocco >= BLOCCHIGRAFICO)
        return;
    // When the data brings no curves, a value-initialised set stands in, so the chart is still
    // built. It is made once, on first use, and shared by later reports because it is const.
    static const auto vuoto = std::make_unique<const TCURVEFRENI>();
    const TCURVEFRENI& c = m_dati.curve ? *m_dati.curve : *vuoto;
    // The context hands over the thresholds, the final forces, the drive type and the translator.
    // The last scan point comes from the edition, since the Serbian one goes to the end of the
    // array and the others stop at 500.
    TCONTESTOGRAFICO ctx;
    ctx.veicolo4wd = m_dati.VEICOLO4WD;
    ctx.SOGLIADISSSERVIZIO = m_dati.SOGLIADISSSERVIZIO;
    ctx.SOGLIADISSFRENOSTAZ = m_dati.SOGLIADISSFRENOSTAZ;
    ctx.forzeFinali = m_dati.forzeFinali;
    ctx.ultimoPuntoScansione = ultimoPuntoScansione();
    ctx.traduci = m_dati.traduci;
    const auto b = static_cast<std::size_t>(blocco);
    // The curve block and its length must be taken with the same index, otherwise the chart would
    // draw a wrong number of points.
    CREA_GRAFICO(*it->second, c.datigraficofreno[b], c.indicielencodatigrafico[b], tipo, asse, true, staz, vettore, sx,
                 ctx);
}

// Writes the values into a layout made by costruisci. The final verdict has to come last, because
// the brake test, the axle passes and the ovality check can each still lower m_esito.
void RefertoFreni::compila(Documento& doc) {
    const TDATIREFERTOFRENI& d = m_dati;
    // Date and version line.
    const QDateTime quando = d.stampato.isValid() ? d.stampato : QDateTime::currentDateTime();
    // The date follows its prefix as written: "Date/Time:" has no blank of its own.
    doc.imposta(QStringLiteral("QRSysData1"), testoDataOra() + testo::data(quando.date()) + QStringLiteral(" ") +
                                                  testo::ora(quando.time()));
    impostaLoghi(doc);

    // Chart bands.
    const bool grafici = bandeGraficiAttive();
    // The drive type enables one set of chart bands and disables the other. When the edition or
    // the setting wants no charts, both sets are off.
    for (const char* n : {"tab_2wd_servizio", "tab_2wd_staz", "tab_2wd_diss_ser"})
        doc.abilita(QString::fromLatin1(n), grafici && !d.VEICOLO4WD);
    for (const char* n : {"tab_4wd_asse_ant", "tab_4wd_asse2", "tab4wd_staz"})
        doc.abilita(QString::fromLatin1(n), grafici && d.VEICOLO4WD);

    // Centre header.
    doc.abilita(QStringLiteral("MARCHIOFooterShape"), false);
    doc.imposta(QStringLiteral("QRDBText1"), d.centro.RAGIONESOCIALE);
    doc.imposta(QStringLiteral("QRDBText2"), d.centro.INDIRIZZO);
    // The province goes in brackets right after the town without a blank, as in "38100
    // TRENTO(TN)". When it is empty the brackets are dropped too.
    doc.imposta(QStringLiteral("QRLabel1"), d.centro.CAP + QStringLiteral(" ") + d.centro.CITTA +
                                                (d.centro.PROV.isEmpty() ? QString()
                                                                         : QStringLiteral("(") + d.centro.PROV +
                                                                               QStringLiteral(")")));
    doc.imposta(QStringLiteral("QRLabel2"), tr(QStringLiteral("Telefono:")) + QStringLiteral(" ") + d.centro.TELEFONO);
    doc.imposta(QStringLiteral("QRLabel3"), tr(QStringLiteral("Fax:")) + QStringLiteral(" ") + d.centro.FAX);

    // Photo: loaded and stretched when there is one, but the component stays disabled:
    // the brake-test report prints no photo.
    if (Elemento* foto = doc.elemento(QStringLiteral("immagineVeicolo"))) {
        foto->immagine = d.foto;
        foto->adatta = !d.foto.isNull();
        foto->abilitato = false;
    }
    doc.imposta(QStringLiteral("qlversoftware"), prefissoVersione() + d.VERSIONESOFTWARE);

    // Customer and vehicle data come from the acceptance record and are filled whether or not a
    // test result was read.
    compilaAccettazione(doc);

    Stato st;
    // Without a result the cells keep their laid-out content and m_esito stays false from crea, so
    // the final label reads IRREGOLARE.
    if (d.risultato.letto) {
        compilaProvaFreni(doc, st);
        // Axle count: at least one pass, at most four.
        const int passate = std::clamp(st.assi, 1, kAssiReferto);
        // The passes must run in rising order, since the pass counter in st picks the curves. An
        // axle count that cannot be read arrives as 0 and is raised to 1, so axle 1 is still
        // handled.
        for (int n = 1; n <= passate; ++n)
            compilaAsse(doc, st, n);
        // Decided after the loop because any axle may have cleared the flag; it starts true and is
        // never set back.
        if (st.ovalitaPositiva) {
            doc.imposta(QStringLiteral("giudizioOval"), tr(QStringLiteral("REGOLARE")));
            doc.elemento(QStringLiteral("giudizioOval"))->sfondo = kLime;
        } else {
            doc.imposta(QStringLiteral("giudizioOval"), tr(QStringLiteral("IRREGOLARE")));
            doc.elemento(QStringLiteral("giudizioOval"))->sfondo = kRosso;
            m_esito = false;
        }
        // Measured total mass: the static wheel weights of axles 1 and 2.
        double somma = 0;
        // One wheel weight that gives no number makes the whole total blank, so a partial sum is
        // not printed as the vehicle's weight.
        bool valida = true;
        for (std::size_t i = 0; i < 2; ++i) {
            const TASSEPFR& a = d.risultato.assi[i];
            for (const QString* v : {&a.PesoStaticoSx, &a.PesoStaticoDx}) {
                const auto n = testo::numeroOppure(*v, 0);
                if (n)
                    somma += *n;
                else
                    valida = false;
            }
        }
        // The sum is in newtons and is printed in whole kilograms: four wheels of 2943 N give
        // 11772 / 9.81 = 1200.
        doc.imposta(QStringLiteral("PESOTOTALEMISURATO"),
                    valida ? QString::number(std::nearbyint(somma / 9.81), 'f', 0) : QString());
    }

    // The UK and Serbian editions answer false here, so both bands keep the disabled state from
    // the layout even if the centre has these tests active.
    if (conSospensioniEDeriva()) {
        if (d.centro.PROVADERATTIVA) {
            doc.abilita(QStringLiteral("tab_Deriva"), true);
            const char* valori[] = {"DER_ANT", "DER_POS"};
            const char* direzioni[] = {"DER_ANT_DIREZIONE", "DER_POS_DIREZIONE"};
            for (std::size_t i = 0; i < 2; ++i) {
                // The sign of the final slip gives the direction: negative is left, positive is
                // right, zero is central. The printed number comes from the separate m/Km array,
                // except that zero prints the fixed text "0 m/Km".
                const int der = d.derivaFinale[i];
                const QString v = der == 0 ? QStringLiteral("0 m/Km")
                                           : QString::number(d.derivaFinaleMKM[i]) + QStringLiteral(" m/Km");
                const QString dir = der < 0 ? QStringLiteral("SINISTRA")
                                            : der > 0 ? QStringLiteral("DESTRA") : QStringLiteral("CENTRALE");
                doc.imposta(QString::fromLatin1(valori[i]), v);
                doc.imposta(QString::fromLatin1(direzioni[i]), tr(dir));
            }
        }
        if (d.centro.PROVASOSATTIVA) {
            doc.abilita(QStringLiteral("tab_Sospensioni"), true);
            // The four values are ordered front left, front right, rear left, rear right;
            // sbilanciamento holds the front and then the rear difference.
            doc.imposta(QStringLiteral("SOS_ANT_SX"), QString::number(d.valoriEusama[0]));
            doc.imposta(QStringLiteral("SOS_ANT_DX"), QString::number(d.valoriEusama[1]));
            doc.imposta(QStringLiteral("SOS_POS_SX"), QString::number(d.valoriEusama[2]));
            doc.imposta(QStringLiteral("SOS_POS_DX"), QString::number(d.valoriEusama[3]));
            doc.imposta(QStringLiteral("SOS_ANT_DISS"), QString::number(d.sbilanciamento[0]));
            doc.imposta(QStringLiteral("SOS_POS_DISS"), QString::number(d.sbilanciamento[1]));
        }
    }

    Elemento* esito = doc.elemento(QStringLiteral("risultatoTestLabel"));
    // By now every check has had its say. The label takes text and background from the same flag,
    // so the two cannot disagree.
    esito->testo = tr(m_esito ? QStringLiteral("REGOLARE") : QStringLiteral("IRREGOLARE"));
    esito->colore = Qt::black;
    esito->sfondo = m_esito ? kLime : kRosso;
}

// Fills the customer box and the vehicle lines from the acceptance record. Without a record
// nothing is written and the customer box stays hidden.
void RefertoFreni::compilaAccettazione(Documento& doc) {
    const TACCETTAZIONE& a = m_dati.accettazione;
    if (!a.letta)
        return;
    doc.imposta(QStringLiteral("marcaModelloVeicolo"), a.Fabbrica + QStringLiteral(" ") + a.Tipo);
    doc.imposta(QStringLiteral("telaioVeicolo"), a.Telaio);
    doc.imposta(QStringLiteral("massaComplessiva"), a.MassaComplessiva);
    doc.imposta(QStringLiteral("kmVeicolo"), a.Km);
    if (!a.DataPrimaImm.isEmpty()) {
        // Cuts one part out of a date stored as eight characters, day, month, year. A day or month
        // of "00" becomes "01", so a date known only to the month or year can still be printed. A
        // part that is not a number comes back empty.
        auto parte = [&](int da, int n, bool zeroUno) -> QString {
            QString p = a.DataPrimaImm.mid(da, n);
            if (zeroUno && p == QStringLiteral("00"))
                p = QStringLiteral("01");
            return testo::numero(p) ? p : QString();
        };
        // "00062015" gives "01", "06" and "2015", so 1 June 2015 is printed. The year gets no
        // replacement for zeros.
        const QString g = parte(0, 2, true), m = parte(2, 2, true), y = parte(4, 4, false);
        // All three parts are needed; otherwise the date cell is left alone.
        if (!g.isEmpty() && !m.isEmpty() && !y.isEmpty()) {
            const QDate dt(y.toInt(), m.toInt(), g.toInt());
            doc.imposta(QStringLiteral("annoPrimaImmatricolazione"), testo::data(dt));
        }
    }
    doc.imposta(QStringLiteral("targaCliente"), a.Targa);
    doc.imposta(QStringLiteral("nomeCliente"), a.Nome + QStringLiteral(" ") + a.CognomeDenominazione);
    doc.imposta(QStringLiteral("indirizzoCliente"),
                a.Indirizzo + QStringLiteral(" ") + a.Citta +
                    (a.Provincia.isEmpty() ? QString() : QStringLiteral("(") + a.Provincia + QStringLiteral(")")));
    // The box appears only when there is a surname or company name. A plate number alone does not
    // show it, although its cell has been filled.
    if (!a.CognomeDenominazione.isEmpty())
        for (const char* n : {"riquadroIntestazione", "lineaOintestazione1", "lineaOintestazione2",
                              "lineaVintestazione", "titoloTargaIntestazione", "titoloClienteIntestazione",
                              "titoloIndirizzoIntestazione", "targaCliente", "nomeCliente", "indirizzoCliente"})
            doc.abilita(QString::fromLatin1(n), true);
}

// Writes the data that concern the whole test: instrument, limits, efficiencies and command
// labels. It must run before compilaAsse, because it raises m_esito, reads the axle count into st
// and empties the verdict cells that the axle passes then decide.
void RefertoFreni::compilaProvaFreni(Documento& doc, Stato& st) {
    const TRISULTATOFRENI& r = m_dati.risultato;
    const TPROVAFRENI& p = r.prova;
    if (r.provaFreni) {
        doc.imposta(QStringLiteral("marcaModelloStrumento"), p.Marca + QStringLiteral(" ") + p.Tipo);
        doc.imposta(QStringLiteral("omologazioneStrumento"), p.NumOmologa);
        doc.imposta(QStringLiteral("numeroSerieStrumento"), p.NumSerie);
        // The stored text is turned into a day number first and then into a date for printing; the
        // measuring date in the footer goes the same way, and its times pass through a fraction of
        // a day.
        doc.imposta(QStringLiteral("dataScadenzaStrumento"), testo::data(testo::dataDaNumero(DATA_DA_STRINGA(p.DataScadenza))));
        doc.imposta(QStringLiteral("labelTitoloGrafici"),
                    tr(QStringLiteral("Rappresentazione grafica dei valori di resistenza al rotolamento, forza "
                                      "frenante e forza del pedale in funzione del tempo")));
        doc.imposta(QStringLiteral("labelTitoliGraficiDissimmetria"), tr(QStringLiteral("Dissimmetria forze frenanti")));
        doc.imposta(QStringLiteral("labelTitoloGrafico4WD"),
                    tr(QStringLiteral("Rappresentazione grafica delle forze frenanti in funzione dello sforzo pedale")));
        doc.imposta(QStringLiteral("targaVeicolo"), p.Targa);
        doc.imposta(QStringLiteral("categoriaInternazionale"), p.CategoriaInternazionale);

        // Command labels by actuation and motorcycle brake layout.
        const QString& az = p.AzionamentoFrenoServizio;
        const QString& imp = p.ImpiantoFrenoMoto;
        QString t1, t2;
        // t1 labels the command of axle 1 and t2 that of axle 2. With the layout IC the first axle
        // shows both commands, with CC both axles do. LEVA1_PEDALE1 with CC gives "Leva/Pedale"
        // and "Pedale/Leva", the order in which compilaForzaComando joins the forces.
        if (az == QStringLiteral("PEDALE")) {
            t1 = t2 = QStringLiteral("Pedale");
        } else if (az == QStringLiteral("LEVA1_LEVA2")) {
            t1 = imp == QStringLiteral("IC") || imp == QStringLiteral("CC") ? QStringLiteral("Leva 1/Leva2")
                                                                             : QStringLiteral("Leva1");
            t2 = imp == QStringLiteral("CC") ? QStringLiteral("Leva 2/Leva1") : QStringLiteral("Leva2");
        } else if (az == QStringLiteral("LEVA1_PEDALE1")) {
            t1 = imp == QStringLiteral("IC") || imp == QStringLiteral("CC") ? QStringLiteral("Leva/Pedale")
                                                                             : QStringLiteral("Leva");
            t2 = imp == QStringLiteral("CC") ? QStringLiteral("Pedale/Leva") : QStringLiteral("Pedale");
        }
        // An actuation not handled above leaves both labels untouched; t1 and t2 are set together,
        // so testing one is enough.
        if (!t1.isEmpty()) {
            doc.imposta(QStringLiteral("tipoped1"), tr(t1));
            doc.imposta(QStringLiteral("tipoped2"), tr(t2));
        }
        doc.imposta(QStringLiteral("tipopedstaz2"), tr(p.AzionamentoFrenoStazionamento == QStringLiteral("PEDALE")
                                                           ? QStringLiteral("Pedale")
                                                           : QStringLiteral("Leva")));
        doc.imposta(QStringLiteral("EFFSERVLIM"), QStringLiteral(">=") + p.SogliaEffServizio);
        doc.imposta(QStringLiteral("EFFSERVLIM_BIS"), QStringLiteral(">=") + p.SogliaEffServizio);
        // A vehicle without a parking brake (the file's parking control "NON PRESENTE")
        // prints its parking column as not present. Its file carries no parking threshold,
        // value or outcome, from which the column printed ">=", "<=" and the imbalance
        // threshold (still written), a force limit of 0 and "REGOLARE": a parking brake
        // passed on paper that the vehicle does not have and that the test's summary does
        // not show. This mends that plainly wrong result: the column's limits stay empty and its verdict
        // reads "NON PRESENTE", uncoloured.
        const bool stazPresente = !stazionamentoNonPresente();
        // The limits of the parking column depend on stazPresente together. A bare ">=" or "<="
        // would otherwise remain when the file has no threshold.
        doc.imposta(QStringLiteral("EFFSTAZLIM"), stazPresente ? QStringLiteral(">=") + p.SogliaEffFrenoStaz : QString());
        doc.imposta(QStringLiteral("EFFSTAZLIM_BIS"),
                    stazPresente ? QStringLiteral(">=") + p.SogliaEffFrenoStaz : QString());
        static const QStringList kMoto = {QStringLiteral("L1e"), QStringLiteral("L2e"), QStringLiteral("L3e"),
                                          QStringLiteral("L4e"), QStringLiteral("L5e"), QStringLiteral("L6e"),
                                          QStringLiteral("L7e")};
        // For the L categories the imbalance limit of the service brake stays blank. The
        // comparison in compilaAsse does not look at the category and still runs if a threshold is
        // stored.
        if (!kMoto.contains(p.CategoriaInternazionale))
            doc.imposta(QStringLiteral("DISSLIM_1"), QStringLiteral("<=") + p.SogliaDissServizio);
        doc.imposta(QStringLiteral("DISSLIMSTAZ2"), stazPresente ? QStringLiteral("<=") + p.SogliaDissFrenoStaz : QString());
        // This is why the caption of that row has a name in the layout: it is replaced when the
        // emergency brake is marked TT.
        if (p.FrenoSoccorso == QStringLiteral("TT"))
            doc.imposta(QStringLiteral("titoloSquilibrioServizio"), tr(QStringLiteral("Squil. din. serv.(e socc.)[%]")));
        doc.imposta(QStringLiteral("EFFSERMIS"), p.EffFrenoServizio);
        doc.imposta(QStringLiteral("EFFSTAZMIS"), p.EffFrenoStazionamento);

        // The single place where the outcome becomes true. From here on the code only lowers it,
        // so this must come before any check; setting it later would wipe out a failure already
        // found.
        m_esito = true;
        const QString I = QStringLiteral("I");
        // These three outcomes have no verdict cell on the page, so here they act on the overall
        // outcome alone.
        if (p.EsitoEffFrenoAssePosteriore == I || p.EsitoEffFrenoSoccorso == I || p.EsitoEffFrenoStazionamentoComb == I)
            m_esito = false;
        auto esitoEff = [&](const QString& esito, const char* valore, const char* giudizio) {
            const bool irr = esito == I;
            if (irr) {
                grassettoRosso(doc, QString::fromLatin1(valore));
                m_esito = false;
            }
            doc.imposta(QString::fromLatin1(giudizio), tr(irr ? QStringLiteral("IRREGOLARE") : QStringLiteral("REGOLARE")));
            cambia_stato(doc, QString::fromLatin1(giudizio), !irr);
        };
        esitoEff(p.EsitoEffFrenoServizio, "EFFSERMIS", "giudizioEff2");
        if (stazPresente)
            esitoEff(p.EsitoEffFrenoStazionamento, "EFFSTAZMIS", "giudizioEff2Staz");
        else
            doc.imposta(QStringLiteral("giudizioEff2Staz"), tr(QStringLiteral("NON PRESENTE")));

        doc.imposta(QStringLiteral("QRLabel128"), testo::data(testo::dataDaNumero(DATA_DA_STRINGA(p.DataMisura))));
        doc.imposta(QStringLiteral("QRLabel129"), testo::ora(testo::oraDaFrazione(ORA_DA_STRINGA(p.InizioMisura))));
        doc.imposta(QStringLiteral("QRLabel130"), testo::ora(testo::oraDaFrazione(ORA_DA_STRINGA(p.FineMisura))));
        doc.imposta(QStringLiteral("operatore"), p.Operatore);
    }
    // Outside the brake-test block on purpose of order: the axle passes run in either case. Text
    // that is not a number gives 0, which compila raises to 1.
    st.assi = testo::numero(p.NumTotaleAssi).value_or(0);
    doc.abilita(QStringLiteral("PESOTOTALEMISURATO"), m_dati.PORTCOMP == 0 || pesiSempreVisibili());
    // Emptied first so that a verdict no pass decides stays blank, such as the parking imbalance
    // of a vehicle with no parking record.
    for (const char* n : {"giudizioDiss", "giudizioDissStaz", "giudizioSforzo", "giudizioSforzoStaz"})
        doc.imposta(QString::fromLatin1(n), QString());
}

// Handles one axle: weights, forces, command force, imbalance, ovality and charts, then the
// parking brake if it was tested on this axle. n counts from 1 and also forms the cell names, so a
// cell is filled only where the layout has one for that number.
void RefertoFreni::compilaAsse(Documento& doc, Stato& st, int n) {
    const TDATIREFERTOFRENI& d = m_dati;
    const TPROVAFRENI& p = d.risultato.prova;
    const auto i = static_cast<std::size_t>(n - 1);
    const TASSEPFR& a = d.risultato.assi[i];
    // Counted even when the axle has no data, since the curve order depends on it. With a parking
    // test on axle 2 alone, axle 1 is pass 1, axle 2 is pass 2 and its parking brake is pass 3.
    ++st.passo;
    const QString N = QString::number(n);
    auto nome = [&](const char* prefisso) { return QString::fromLatin1(prefisso) + N; };
    const QString regolare = tr(QStringLiteral("REGOLARE"));
    const QString irregolare = tr(QStringLiteral("IRREGOLARE"));
    // Taken now, before compilaStazionamento advances the counter, so all service charts of this
    // axle use the same vector.
    const int vServizio = vettoreCurve(n, false, st.passo);

    if (a.presente) {
        // Weights.
        if (!a.PesoStaticoAsse.isEmpty()) {
            // Weights show when PORTCOMP is 0 or the edition insists on them. The cells are filled
            // in either case, and only their visibility changes.
            const bool visibili = d.PORTCOMP == 0 || pesiSempreVisibili();
            for (const char* pre : {"PESOSTASSE_", "PESOSTSX_", "PESOSTDX_"})
                doc.abilita(nome(pre), visibili);
            const auto asse = testo::numeroOppure(a.PesoStaticoAsse, 0);
            // The axle weight is converted from newtons to kilograms, 4905 N giving 500, while the
            // wheel weights below stay in newtons as their row caption says.
            doc.imposta(nome("PESOSTASSE_"), asse ? testo::intero(*asse / 9.81) : QString());
            const auto psx = testo::numeroOppure(a.PesoStaticoSx, 0);
            const auto pdx = testo::numeroOppure(a.PesoStaticoDx, 0);
            doc.imposta(nome("PESOSTSX_"), psx ? testo::intero(*psx) : QString());
            doc.imposta(nome("PESOSTDX_"), pdx ? testo::intero(*pdx) : QString());
            doc.imposta(nome("PESODINSX_"), a.PesoDinamicoSx);
            doc.imposta(nome("PESODINDX_"), a.PesoDinamicoDx);
        } else {
            // Without an axle weight the axle is taken as a single wheel: its weight goes into the
            // left cell. The imbalance limit is hidden because one wheel has no left and right to
            // compare.
            doc.imposta(nome("PESOSTSX_"), a.PesoStaticoRuotaSingola);
            doc.abilita(nome("DISSLIM_"), false);
        }
        // Brake and rolling forces.
        // The page has rolling-force cells for axles 1 and 2 only: the cells named for a
        // third axle sit in the parking columns of the imbalance-at-lock row and stay empty,
        // else a third axle's rolling force would print there as a parking-brake value.
        const bool conRotolamento = n <= 2;
        // An empty left force marks an axle measured on a single wheel, whose values then go into
        // the left cells. The right cells are written with the right-hand data in both cases.
        if (!a.ForzaFrenanteSX.isEmpty()) {
            doc.imposta(nome("FORZASX_"), a.ForzaFrenanteSX);
            if (conRotolamento)
                doc.imposta(nome("FORZA_ROT_SX_"), a.ForzaParrSX);
        } else {
            doc.imposta(nome("FORZASX_"), a.ForzaFrenanteRuotaSingola);
            if (conRotolamento)
                doc.imposta(nome("FORZA_ROT_SX_"), a.ForzaParrRuotaSingola);
        }
        doc.imposta(nome("FORZADX_"), a.ForzaFrenanteDX);
        if (conRotolamento)
            doc.imposta(nome("FORZA_ROT_DX_"), a.ForzaParrDX);

        compilaForzaComando(doc, st, n, a);

        // Imbalance against the threshold (sticky once irregular).
        doc.imposta(nome("DISSMIS_"), a.DissimmetriaDinamica);
        {
            const auto diss = testo::numeroOppure(a.DissimmetriaDinamica, 0);
            const auto soglia = testo::numeroOppure(p.SogliaDissServizio, 0);
            // The limit itself still passes: with a threshold of 30, 30 is regular and 31 is not.
            // This comparison decides the printed verdict; the overall outcome follows the outcome
            // letter stored for the axle, checked further down.
            if (diss && soglia && *diss > *soglia) {
                st.giudizioDissIrr = true;
                doc.imposta(QStringLiteral("giudizioDiss"), irregolare);
                cambia_stato(doc, QStringLiteral("giudizioDiss"), false);
            } else if (!st.giudizioDissIrr) {
                // Reached when this axle is not over the limit. REGOLARE is written only if no
                // earlier axle failed, so a bad front axle is not hidden by a good rear one.
                doc.imposta(QStringLiteral("giudizioDiss"), regolare);
                cambia_stato(doc, QStringLiteral("giudizioDiss"), true);
            }
        }
        // Imbalance at lock.
        if (!a.ForzaFrenanteSX.isEmpty()) {
            const auto fs = testo::numeroOppure(a.ForzaFrenanteSX, 0);
            const auto fd = testo::numeroOppure(a.ForzaFrenanteDX, 0);
            if (fs && fd) {
                // The difference is taken as a share of the larger force, so it makes no
                // difference which side is stronger. Forces of 2000 and 1500 give 500 / 2000 * 100
                // = 25. When both are zero the division is avoided and 99 is printed.
                const double grande = std::max(*fs, *fd), piccola = std::min(*fs, *fd);
                const QString v = grande != 0
                                      ? testo::intero(std::trunc(ARROTONDA_DECIMALI(0, (grande - piccola) / grande * 100)))
                                      : QStringLiteral("99");
                doc.imposta(nome("DISSMIS_PP_"), v);
            }
            // The imbalance chart is loaded only for axles with a left-hand force, since it needs
            // two wheels. The prefix depends on the drive type because the layout has separate
            // charts for each.
            riempiGrafico((d.VEICOLO4WD ? QStringLiteral("QRdiss_4wd_asse") : QStringLiteral("qrgraficoDissimmetriaServizioAsse")) + N,
                          vServizio, 2, n, false, false);
        }
        if (a.EsitoDissimmetriaDinamica == QStringLiteral("I")) {
            grassettoRosso(doc, nome("DISSMIS_"));
            m_esito = false;
        }
        // Ovality.
        const bool ruotaSingola = d.CATEGORIA == QStringLiteral("MOTO") &&
                                  (d.NRUOTE == 2 || (d.NRUOTE == 3 && d.ASSERUOTASINGOLA == n));
        std::vector<std::pair<QString, QString>> ovalita;
        // On a motorcycle with two wheels each axle has a single wheel; with three wheels only the
        // axle given by ASSERUOTASINGOLA does. Such an axle has one ovality reading, put in the
        // left cell, and the right cell is left alone.
        if (ruotaSingola)
            ovalita = {{nome("OVASX_"), a.IrregMaxRuotaSingola}};
        else
            ovalita = {{nome("OVASX_"), a.IrregMaxSx}, {nome("OVADX_"), a.IrregMaxDx}};
        for (const auto& [cella, valore] : ovalita) {
            doc.imposta(cella, valore);
            const auto v = testo::numero(valore);
            // Exactly 20 is still accepted, in line with the printed "<=20". A value that is not a
            // number is printed as it stands and not judged.
            if (v && *v > 20) {
                grassettoRosso(doc, cella);
                // For the AUTOCARRO installation a high reading turns red but leaves the ovality
                // verdict, and through it the overall outcome, unchanged.
                if (d.TIPOIMPIANTO != QStringLiteral("AUTOCARRO"))
                    st.ovalitaPositiva = false;
            }
        }
    }

    // Charts of the axle's service brake.
    if (d.VEICOLO4WD) {
        // A four-wheel-drive vehicle gets one time chart for each wheel, both from the same vector
        // and told apart by the last argument, plus force against pedal. This runs even for an
        // axle without data.
        riempiGrafico(QStringLiteral("qrfreno_4wd_sx_asse") + N, vServizio, 1, n, false, true);
        riempiGrafico(QStringLiteral("qrfreno_4wd_dx_asse") + N, vServizio, 1, n, false, false);
        riempiGrafico(QStringLiteral("qrgraficoFrenoPedaleServizio") + N, vServizio, 3, n, false, false);
    } else {
        // Otherwise one chart shows the service brake of the whole axle.
        riempiGrafico(QStringLiteral("QRgraficoFrenoServizio") + N, vServizio, 1, n, false, false);
    }

    // The parking brake comes after the service charts because it advances the shared pass
    // counter.
    const TSTAZPFR& z = d.risultato.staz[i];
    if (z.presente)
        compilaStazionamento(doc, st, n, z);
}

// Prints the force applied to the brake command and judges it. A pedal force is scaled and
// compared with a limit; lever forces are printed as stored and only checked for being there.
void RefertoFreni::compilaForzaComando(Documento& doc, Stato& st, int n, const TASSEPFR& a) {
    const TDATIREFERTOFRENI& d = m_dati;
    const TPROVAFRENI& p = d.risultato.prova;
    const QString cella = QStringLiteral("SFORZO_") + QString::number(n);
    // Marks a missing command force. The cell turns red in any case, but the outcome is lowered
    // only outside a free test and for installations other than AUTOCARRO.
    auto mancante = [&]() {
        grassettoRosso(doc, cella);
        if (!d.PROVALIBERA && d.TIPOIMPIANTO != QStringLiteral("AUTOCARRO"))
            m_esito = false;
    };
    const QString& az = p.AzionamentoFrenoServizio;
    const QString& imp = p.ImpiantoFrenoMoto;
    if (az == QStringLiteral("PEDALE")) {
        const auto forza = testo::numeroOppure(a.SforzoPedale, 0);
        // Stored at ten times the printed unit: 385 is shown as 38.5.
        doc.imposta(cella, forza ? QString::number(*forza / 10.0, 'f', 1) : QString());
        if (!forza || *forza == 0)
            mancante();
        // Both limits are written again on each axle pass with the same values, so the order of
        // the axles does not matter here.
        doc.imposta(QStringLiteral("limiteSFORZO"), limiteForza(p.SogliaForzaPedale));
        doc.imposta(QStringLiteral("limiteSFORZO_STAZ"),
                    stazionamentoNonPresente() ? QString() : limiteForza(p.SogliaForzaStaz));
        // The comparison uses the stored numbers, before the division by ten: 400 against a
        // threshold of 400 passes and 410 does not. If the scale of one side changes, the other
        // must follow.
        const auto soglia = testo::numeroOppure(p.SogliaForzaPedale, 400);
        if (forza && soglia && *forza > *soglia) {
            st.giudizioSforzoIrr = true;
            doc.imposta(QStringLiteral("giudizioSforzo"), tr(QStringLiteral("IRREGOLARE")));
            cambia_stato(doc, QStringLiteral("giudizioSforzo"), false);
        } else if (!st.giudizioSforzoIrr) {
            // As with the imbalance, a regular axle does not overwrite the verdict of an earlier
            // irregular one.
            doc.imposta(QStringLiteral("giudizioSforzo"), tr(QStringLiteral("REGOLARE")));
            cambia_stato(doc, QStringLiteral("giudizioSforzo"), true);
        }
        return;
    }
    const bool leva = az == QStringLiteral("LEVA1_LEVA2");
    const bool levaPedale = az == QStringLiteral("LEVA1_PEDALE1");
    // Other actuation kinds leave the cell as it was. Lever values are defined for the first two
    // axles only, which are also the ones with a cell.
    if ((!leva && !levaPedale) || n > 2)
        return;
    // Lever kinds: the values as stored; each empty or "0" one is a missing force.
    QStringList valori;
    if (n == 1) {
        // The axle's main command comes first and the combined one second. For LEVA1_LEVA2 on axle
        // 1 that is the lever force, followed by the pedal field when the layout is IC or CC.
        valori << a.SforzoLeva;
        if (imp == QStringLiteral("IC") || imp == QStringLiteral("CC"))
            valori << a.SforzoPedale;
    } else {
        // On axle 2 the main command is the second lever or the pedal, depending on the actuation.
        // With LEVA1_PEDALE1 and CC, a pedal force of 300 and a lever force of 120 print as
        // "300/120".
        valori << (leva ? a.SforzoLeva : a.SforzoPedale);
        if (imp == QStringLiteral("CC"))
            valori << (leva ? a.SforzoPedale : a.SforzoLeva);
    }
    doc.imposta(cella, valori.join(QStringLiteral("/")));
    // Each part is tested by itself, because the joined text would hide an empty value: "300/" is
    // not empty but lacks one force.
    for (const QString& v : valori)
        if (v.isEmpty() || v == QStringLiteral("0"))
            mancante();
}

// Fills the parking column. The page has one such column, with cell names ending in 2, so the
// values go there whichever axle was tested, and when several axles have a parking record the last
// one stays on the page.
void RefertoFreni::compilaStazionamento(Documento& doc, Stato& st, int n, const TSTAZPFR& z) {
    const TDATIREFERTOFRENI& d = m_dati;
    const TPROVAFRENI& p = d.risultato.prova;
    // A parking test is a pass of its own, so it takes the next number before its curves are
    // chosen.
    ++st.passo;
    doc.imposta(QStringLiteral("FORZASTAZSX_2"), z.ForzaFrenanteSx);
    doc.imposta(QStringLiteral("FORZASTAZDX_2"), z.ForzaFrenanteDx);
    const QString& az = p.AzionamentoFrenoStazionamento;
    // The actuation decides which field holds the force: the pedal one for PEDALE, the parking one
    // for MANO. For other kinds nothing is written and no force is counted as missing.
    if (az == QStringLiteral("PEDALE") || az == QStringLiteral("MANO")) {
        const QString v = az == QStringLiteral("PEDALE") ? z.SforzoPedale : z.SforzoStaz;
        doc.imposta(QStringLiteral("SFORZO_STAZ_2"), v);
        if (v.isEmpty() || v == QStringLiteral("0")) {
            grassettoRosso(doc, QStringLiteral("SFORZO_STAZ_2"));
            if (!d.PROVALIBERA && d.TIPOIMPIANTO != QStringLiteral("AUTOCARRO"))
                m_esito = false;
        }
    }
    doc.imposta(QStringLiteral("DISSMISSTAZ2"), z.DissimmetriaDinamica);
    const auto diss = testo::numeroOppure(z.DissimmetriaDinamica, 0);
    const auto soglia = testo::numeroOppure(p.SogliaDissFrenoStaz, 0);
    // The same strict and sticky comparison as for the service brake. Here too it decides the
    // printed verdict, while the stored outcome letter at the end decides the overall outcome.
    if (diss && soglia && *diss > *soglia) {
        st.giudizioDissStazIrr = true;
        doc.imposta(QStringLiteral("giudizioDissStaz"), tr(QStringLiteral("IRREGOLARE")));
        cambia_stato(doc, QStringLiteral("giudizioDissStaz"), false);
    } else if (!st.giudizioDissStazIrr) {
        doc.imposta(QStringLiteral("giudizioDissStaz"), tr(QStringLiteral("REGOLARE")));
        cambia_stato(doc, QStringLiteral("giudizioDissStaz"), true);
    }
    const QString N = QString::number(n);
    const int v = vettoreCurve(n, true, st.passo);
    // The four-wheel-drive layout has parking charts for axle 2 alone, so for another axle these
    // calls find no chart and do nothing.
    if (d.VEICOLO4WD) {
        riempiGrafico(QStringLiteral("qrfrenostaz_4wd_sx_asse") + N, v, 1, n, true, true);
        riempiGrafico(QStringLiteral("qrfrenostaz_4wd_dx_asse") + N, v, 1, n, true, false);
    } else {
        riempiGrafico(QStringLiteral("qrgraficoFrenoStaz") + N, v, 1, n, true, false);
    }
    // The outcome stored with the test decides here, independently of the comparison above.
    if (z.EsitoDissimmetriaDinamica == QStringLiteral("I")) {
        grassettoRosso(doc, QStringLiteral("DISSMISSTAZ2"));
        m_esito = false;
    }
}

// ---- what the UK and Serbian editions share ----

QString RefertoFreniEdizione::prefissoVersione() const { return QStringLiteral("Verzija sotftwera: "); }
// The program flag that the base edition looks at plays no part here: both editions show the same
// logo.
void RefertoFreniEdizione::impostaLoghi(Documento& doc) const {
    doc.abilita(QStringLiteral("L5"), true);
    doc.abilita(QStringLiteral("LOGOORVANE"), false);
}
// Charts are part of these reports whatever the ATTIVAGRAFICI setting says; the drive type still
// chooses which bands appear.
bool RefertoFreniEdizione::bandeGraficiAttive() const { return true; }
bool RefertoFreniEdizione::conSospensioniEDeriva() const { return false; }

// ---- UK edition ----

int RefertoFreniUK::indiceVettore_UK(int asse, bool stazionamento) {
    // 0 stands for no curves: riempiGrafico ignores vectors below 1, so an axle past the second
    // simply gets no chart data.
    if (asse < 1 || asse > 2)
        return 0;
    // Fixed places for each axle, service before parking: axle 1 has vectors 1 and 2, axle 2 has 3
    // and 4. The parking curve of axle 2 with tipo 1 is thus block 3 * 3 + 0 = 9.
    return 2 * (asse - 1) + (stazionamento ? 2 : 1);
}

QString RefertoFreniUK::testoDataOra() const { return QStringLiteral("Date/Time: "); }
// The pass number is ignored. The place of a curve depends on axle and brake alone, so a missing
// parking test on axle 1 does not shift the curves of axle 2.
int RefertoFreniUK::vettoreCurve(int asse, bool stazionamento, int) const {
    return indiceVettore_UK(asse, stazionamento);
}
// The limit is printed as stored, without the division by ten of the base edition.
QString RefertoFreniUK::limiteForza(const QString& soglia) const { return soglia; }
void RefertoFreniUK::adattaGrafico(TGRAFICO& g) const {
    // The two-wheel-drive imbalance charts mark nine minor ticks between the force labels.
    if (g.nome.compare(QStringLiteral("QRgraficoDissimmetriaServizioAsse1"), Qt::CaseInsensitive) == 0 ||
        g.nome.compare(QStringLiteral("QRgraficoDissimmetriaServizioAsse2"), Qt::CaseInsensitive) == 0)
        g.basso.tacchetteMinori = 9;
}
void RefertoFreniUK::adattaModulo(Documento& doc) const {
    // The automated-lane note is a caption of the form: the configured language translates
    // it like the other captions.
    const QString nota = QStringLiteral("Automated Test Lane Mode");
    // Runs after the layout and before the filling, which does not touch this cell, so the note
    // stays. With manual advance the cell is empty.
    doc.imposta(QStringLiteral("ATLmode"), dati().centro.AVANZAMENTOMANUALE        ? QString()
                                           : linguaDelReferto(dati().centro.LINGUA) ? tr(nota)
                                                                                    : nota);
    // The parking chart of axle 2 is not printed: the band prints empty.
    if (Elemento* e = doc.elemento(QStringLiteral("QRgraficoFrenoStaz2")))
        e->abilitato = false;
}

// ---- Serbian roller and plate edition ----

QString RefertoFreniSerbo::testoDataOra() const { return QStringLiteral("Datum/Vreme: "); }
// Weights are printed even when PORTCOMP is not 0.
bool RefertoFreniSerbo::pesiSempreVisibili() const { return true; }
// The last valid index of the point array, so the whole recorded scan is drawn.
int RefertoFreniSerbo::ultimoPuntoScansione() const { return PUNTIGRAFICO - 1; }

// Creates the report class for an edition and hands its ownership to the caller. The data is moved
// into the one object that is made.
std::unique_ptr<RefertoFreni> nuovoRefertoFreni(Edizione edizione, TDATIREFERTOFRENI dati) {
    switch (edizione) {
    case Edizione::UK:
        return std::make_unique<RefertoFreniUK>(std::move(dati));
    case Edizione::Serba:
        return std::make_unique<RefertoFreniSerbo>(std::move(dati));
    case Edizione::Base:
        break;
    }
    // Reached for Base and also for any value without a case of its own, so the caller gets a
    // report object in either case.
    return std::make_unique<RefertoFreni>(std::move(dati));
}

} // namespace referto
