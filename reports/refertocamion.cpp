/*
 * Builds the printed brake-test report in two passes over one document. costruisci lays out bands
 * of labels and named fields, then compila writes texts into those fields by name and calls
 * compilaAssi for the cells that exist once per axle. The names are the only link between the
 * passes, so a name changed in one must change in the other, and crea keeps the order: layout
 * first, values second. Results and limits come from m_dati, and a result beyond its limit is
 * turned bold red after its text has been set.
 */
#include "reports/refertocamion.h"

#include "reports/formati.h"

#include <algorithm>
#include <cmath>

namespace referto {

namespace {

const Qt::Alignment kSx = Qt::AlignLeft | Qt::AlignVCenter;
// Height of one text row. Many starting positions in costruisci are fixed numbers that assume 4,
// so changing this alone would make blocks overlap or drift apart.
constexpr double kRiga = 4.0;

QString sn(int n) { return QString::number(n); }
// N to daN, the remainder dropped.
QString daN(qint64 n) { return QString::number(n / 10); }
QString reale1(double v) { return QString::number(v, 'f', 1); }
// Rounded to the nearest whole number, halves to even.
QString arrotondato(double v) { return std::isfinite(v) ? QString::number(std::nearbyint(v), 'f', 0) : QStringLiteral("-"); }
// Builds the name of a per-axle field: asse("PS_ASSE", 3, "_SX") gives "PS_ASSE3_SX". costruisci
// and compilaAssi both go through it, which keeps the two sides spelling the names alike.
QString asse(const char* prefisso, int n, const char* lato = "") {
    return QString::fromLatin1(prefisso) + sn(n) + QString::fromLatin1(lato);
}

// Label/value rows in a column.
void righe(Banda& b, double x, double y, double wDid, double wVal,
           std::initializer_list<std::pair<QString, const char*>> elenco, double punti = 7) {
    // The position y is a copy, so it moves down one row per pair without telling the caller where
    // the list ended; whatever follows a list has to be placed by counting its rows.
    for (const auto& [did, nome] : elenco) {
        b.testo(x, y, wDid, kRiga, did, punti, false, kSx);
        b.campo(QString::fromLatin1(nome), x + wDid, y, wVal, kRiga, punti, kSx);
        y += kRiga;
    }
}

} // namespace

// Sets positions, captions and field names, and no measured value. Coordinates are relative to the
// band, whose usable width is 190. The same names must appear in compila or compilaAssi for a cell
// to receive its text.
void RefertoCamion::costruisci(Documento& doc) const {
    // Captions contain characters such as "°" and "à", so they are read as UTF-8 before being
    // translated. Field names are plain ASCII and can be read as Latin-1.
    auto cap = [&](const char* t) { return tr(QString::fromUtf8(t)); };
    doc.titolo = QStringLiteral("REFERTO PROVA DEI FRENI");

    // Page header: centre and customer.
    Banda& h = doc.intestazionePagina;
    h.nome = QStringLiteral("QRBand3");
    h.abilitata = true;
    h.altezza = 22;
    h.campo(QStringLiteral("RagioneSocialeAutocarro"), 0, 0, 100, 5, 10, kSx).grassetto = true;
    h.campo(QStringLiteral("IndirizzoAutocarro"), 0, 5, 100, kRiga, 7, kSx);
    h.campo(QStringLiteral("Indirizzo2Autocarro"), 0, 9, 100, kRiga, 7, kSx);
    h.campo(QStringLiteral("TelefonoAutocarro"), 0, 13, 100, kRiga, 7, kSx);
    h.campo(QStringLiteral("FaxAutocarro"), 0, 17, 100, kRiga, 7, kSx);
    h.cornice(104, 0, 86, 20);
    // Three rows of 4 starting at 0.5 end at 12.5, which is where the next list begins; a fourth
    // row here would print over it.
    righe(h, 105, 0.5, 22, 62,
          {{cap("Targa"), "targaClienteAutocarro"},
           {cap("Cliente"), "nomeClienteAutocarro"},
           {cap("Indirizzo"), "IndirizzoClienteAutocarro"}});
    righe(h, 105, 12.5, 22, 62, {{cap("Nome Cliente"), "QRLabel190"}});
    // This row is shared by two captions and two fields: 105 + 14 = 119, + 36 = 155, + 8 = 163, +
    // 27 = 190, the right edge of the frame.
    h.testo(105, 16.5, 14, kRiga, cap("Indirizzo"), 6, false, kSx);
    h.campo(QStringLiteral("QRLabel191"), 119, 16.5, 36, kRiga, 6, kSx);
    h.testo(155, 16.5, 8, kRiga, cap("Citta"), 6, false, kSx);
    h.campo(QStringLiteral("QRLabel195"), 163, 16.5, 27, kRiga, 6, kSx);

    // Title band: tester, vehicle and test conditions.
    Banda& t = doc.banda(QStringLiteral("QRBand1"));
    t.altezza = 80;
    t.testo(0, 0, 95, 5, cap("Dati del frenometro"), 9, true, kSx);
    righe(t, 0, 5, 55, 40,
          {{cap("Marca e tipo dell'apparecchio"), "QRLabel82"},
           {cap("N° di omologazione dell'apparecchio"), "QRLabel83"},
           {cap("N° di serie dell'apparecchio"), "QRLabel84"},
           {cap("Data di scadenza del controllo periodico"), "QRLabel88"}});
    t.testo(100, 0, 90, 5, cap("Condizioni Ambientali"), 9, true, kSx);
    righe(t, 100, 5, 60, 30,
          {{cap("Temperatura (°C)"), "QRLabel116"},
           {cap("Pressione (kPa)"), "QRLabel118"},
           {cap("Umidità relativa (%)"), "QRLabel120"},
           {cap("Valore di slittamento impostato (%)"), "SLITTAMENTOIMPOSTATO"}});
    t.testo(0, 22, 190, 5, cap("Dati veicolo e condizioni di prova"), 9, true, kSx);
    // Twelve rows from 27 end at 75, inside the band's height of 80. One more would still fit at
    // 79, a second would not.
    righe(t, 0, 27, 50, 45,
          {{cap("Fabbrica e tipo"), "QRLabel93"},
           {cap("Targa"), "QRLabel95"},
           {cap("Anno di prima imm."), "QRLabel98"},
           {cap("Telaio"), "QRLabel111"},
           {cap("Km percorsi"), "kmPercorsiAutocarro"},
           {cap("Categoria"), "CATEGORIA"},
           {cap("Tara (Kg)"), "QRLabel144"},
           {cap("Massa a pieno carico del veicolo (Kg)"), "PORTATA_COMPLESSIVA"},
           {cap("Massa max del treno (Kg)"), "QRLabel148"},
           {cap("Massa max veicolo isolato (Kg)"), "MASSA_VEICOLO_ISOLATO"},
           {cap("Percentuale di carico (%)"), "PERCENTUALE_DI_CARICO"},
           {cap("Pressione riferimento"), "PRESSIONE_RIFERIMENTO"}});
    t.testo(100, 27, 90, kRiga, cap("Tipo impianto frenante"), 7, true, kSx);
    // Eleven rows from 31 end at 75, so the adhesion line can start at 75.5 without touching them.
    righe(t, 100, 31, 50, 40,
          {{cap("Servizio"), "QRLabel122"},
           {cap("Soccorso"), "QRLabel133"},
           {cap("Stazionamento"), "QRLabel135"},
           {cap("Azionamento servizio"), "QRLabel137"},
           {cap("Azionamento stazionamento"), "QRLabel140"},
           {cap("Schema freno di soccorso"), "TIPO_FRENO_SOCCORSO"},
           {cap("Totale Assi"), "QRLabel150"},
           {cap("Pos. Assi Staz."), "QRLabel152"},
           {cap("Autorizzato al traino"), "QRLabel154"},
           {cap("4WD"), "QRLabel156"},
           {cap("Impianto ABS"), "QRLabel158"}});
    t.testo(100, 75.5, 60, kRiga, cap("Valori rilevati dal test coefficiente di aderenza"), 6, false, kSx);
    t.testo(160, 75.5, 8, kRiga, cap("Rullo sx"), 6, false, kSx);
    t.campo(QStringLiteral("COEFF_ADERENZA_RULLO_SX"), 168, 75.5, 8, kRiga, 6);
    t.testo(176, 75.5, 8, kRiga, cap("Rullo dx"), 6, false, kSx);
    t.campo(QStringLiteral("COEFF_ADERENZA_RULLO_DX"), 184, 75.5, 6, kRiga, 6);

    doc.banda(QStringLiteral("QRChildBand1")).altezza = 0;

    // Weighing: per axle the static and dynamic weights of the service test and the
    // dynamic weights of the parking test.
    Banda& p = doc.banda(QStringLiteral("QRChildBand2"));
    p.altezza = 47;
    p.testo(0, 0, 190, 5, cap("PESATURA"), 9, true, kSx);
    // One caption column and nine value columns: 27 + 9 * 18.1 = 189.9, just within the width of
    // 190. Widening either one pushes the last column over the edge.
    const double wc = 27, wv = 18.1;
    // Left edge of value column c, counted from 0. The second group starts at cx(3) = 27 + 54.3 =
    // 81.3.
    auto cx = [&](int c) { return wc + wv * c; };
    p.testo(cx(0), 5, 3 * wv, kRiga, cap("Peso STATICO (daN)"), 6.5, true, Qt::AlignCenter);
    p.testo(cx(3), 5, 3 * wv, kRiga, cap("Peso DINAMICO (daN)") + QStringLiteral(" - ") + cap("Servizio:"), 6.5, true,
            Qt::AlignCenter);
    p.testo(cx(6), 5, 3 * wv, kRiga, cap("Peso DINAMICO (daN)") + QStringLiteral(" - ") + cap("Stazionamento:"), 6.5,
            true, Qt::AlignCenter);
    // Each group: the two wheels under "SINGOLA RUOTA", then the axle's total.
    for (int g = 0; g < 3; ++g) {
        p.testo(cx(3 * g), 9, 2 * wv, kRiga, cap("SINGOLA RUOTA"), 6, false, Qt::AlignCenter);
        p.testo(cx(3 * g), 13, wv, kRiga, cap("SX"), 6.5, false, Qt::AlignCenter);
        p.testo(cx(3 * g + 1), 13, wv, kRiga, cap("DX"), 6.5, false, Qt::AlignCenter);
        // Two rows high, from 9 to 17, to stand beside both the "SINGOLA RUOTA" row and the SX/DX
        // row. The axle rows therefore begin at 17.
        p.testo(cx(3 * g + 2), 9, wv, 2 * kRiga, g == 2 ? cap("TOTALE STAZ.") : cap("TOTALE ASSE"), 6, false,
                Qt::AlignCenter);
    }
    double y = 17;
    // Rows are laid out for kAssiCamion axles whatever the vehicle has, because the layout does
    // not look at the vehicle. compilaAssi writes only the rows it reaches and leaves the others
    // as they were created.
    for (int n = 1; n <= kAssiCamion; ++n) {
        p.testo(0, y, wc, kRiga, tr(QStringLiteral("%1° Asse").arg(n)), 7, false, kSx);
        p.campo(asse("PS_ASSE", n, "_SX"), cx(0), y, wv, kRiga, 7);
        p.campo(asse("PS_ASSE", n, "_DX"), cx(1), y, wv, kRiga, 7);
        p.campo(asse("PS_ASSE", n), cx(2), y, wv, kRiga, 7);
        p.campo(asse("PD_ASSE", n, "_SX"), cx(3), y, wv, kRiga, 7);
        p.campo(asse("PD_ASSE", n, "_DX"), cx(4), y, wv, kRiga, 7);
        p.campo(asse("PD_ASSE", n), cx(5), y, wv, kRiga, 7);
        p.campo(asse("PD_ASSESTAZ", n, "_SX"), cx(6), y, wv, kRiga, 7);
        p.campo(asse("PD_ASSESTAZ", n, "_DX"), cx(7), y, wv, kRiga, 7);
        p.campo(asse("PD_ASSESTAZ", n), cx(8), y, wv, kRiga, 7);
        y += kRiga;
    }
    p.testo(0, y, wc, kRiga, cap("TOTALE VEICOLO"), 7, true, kSx);
    p.campo(QStringLiteral("PS_TOTALE"), cx(2), y, wv, kRiga, 7).grassetto = true;
    p.campo(QStringLiteral("PD_TOTALE"), cx(5), y, wv, kRiga, 7).grassetto = true;
    p.campo(QStringLiteral("PD_TOTALE_STAZ"), cx(8), y, wv, kRiga, 7).grassetto = true;
    // y still points at the top of the totals row, so one more row height is added to close the
    // frame below it; the 5 taken off is the frame's own top.
    p.cornice(0, 5, 190, y + kRiga - 5);

    // Braking results.
    Banda& r = doc.banda(QStringLiteral("ChildBand2"));
    r.altezza = 88;
    r.testo(0, 0, 190, 5, cap("Risultati Frenata"), 9, true, kSx);
    r.testo(0, 5, 190, kRiga, cap("FRENO SERVIZIO"), 7, true, kSx);
    const double wa = 14;
    // One column of a results table: its heading, then the two parts that asse joins around the
    // axle number. A null heading means the column sits under the heading of the column before it.
    struct Colonna {
        const char* testa;
        const char* prefisso;
        const char* lato;
    };
    // The order matters beyond this table: the limit row further down places its cells by column
    // number, and the heading loop expects an "_SX" column to come right before its "_DX" partner.
    const Colonna servizio[] = {
        {"Forza frenante(daN)", "FF_ASSE", "_SX"}, {nullptr, "FF_ASSE", "_DX"},
        {"Forze estrapol. (daN)", "FFC_ASSE", "_SX"}, {nullptr, "FFC_ASSE", "_DX"},
        {"Pressione aria (kPa)", "PR_ASSE", ""}, {"Efficienza asse (%)", "EFF_SERV_ASSE", ""},
        {"Sforzo comando(N)", "PED_ASSE", ""}, {"Squilibrio din. (%)", "SQD_ASSE", ""},
        {"Ovalizzazione (%)", "OVA_ASSE", "_SX"}, {nullptr, "OVA_ASSE", "_DX"},
        {"Forze rotolamento(N)", "RR_ASSE", "_SX"}, {nullptr, "RR_ASSE", "_DX"},
        {"Res. rotolamento(%)", "RRP_ASSE", "_SX"}, {nullptr, "RRP_ASSE", "_DX"},
    };
    // Fourteen equal columns share what the axle caption leaves: (190 - 14) / 14 = 12.57. The 14
    // of the divisor is the number of entries in servizio and must follow it.
    const double wsc = (190 - wa) / 14.0;
    for (int c = 0; c < 14; ++c) {
        const Colonna& k = servizio[c];
        if (k.testa) {
            // A heading stretches over two columns when the next entry has none: column 0 gets
            // 25.14, column 4 (air pressure) 12.57. The test c + 1 < 14 has to come first, or the
            // last column would read past the end of the array.
            const double w = (c + 1 < 14 && !servizio[c + 1].testa) ? 2 * wsc : wsc;
            r.testo(wa + wsc * c, 9, w, 2 * kRiga, cap(k.testa), 5.5, true, Qt::AlignCenter).aCapo = true;
        }
    }
    y = 9 + 2 * kRiga;
    for (int n = 1; n <= kAssiCamion; ++n) {
        r.testo(0, y, wa, kRiga, QStringLiteral("%1°").arg(n), 7, false, kSx);
        for (int c = 0; c < 14; ++c)
            r.campo(asse(servizio[c].prefisso, n, servizio[c].lato), wa + wsc * c, y, wsc, kRiga, 7);
        y += kRiga;
    }
    // The limits stand under columns 6 (control force), 7 (imbalance) and 12 with 13 (rolling
    // resistance in percent, one limit for both sides). Moving a column in servizio means moving
    // its limit here.
    r.testo(0, y, wa, kRiga, cap("Limite"), 7, true, kSx);
    r.campo(QStringLiteral("LIMITEPED"), wa + wsc * 6, y, wsc, kRiga, 7);
    r.campo(QStringLiteral("SQD_ASSE_LIM"), wa + wsc * 7, y, wsc, kRiga, 7);
    r.campo(QStringLiteral("LIMITE_RRP"), wa + wsc * 12, y, 2 * wsc, kRiga, 7);
    y += kRiga;
    r.cornice(0, 9, 190, y - 9);

    // Parking brake (left) and totals (right).
    const double y0 = y + 2;
    r.testo(0, y0, 90, kRiga, cap("FRENO STAZIONAMENTO"), 7, true, kSx);
    const Colonna staz[] = {{"Forza Frenante(daN)", "FF_ASSESTAZ", "_SX"}, {nullptr, "FF_ASSESTAZ", "_DX"},
                            {"Sforzo Leva(N)", "SL_ASSESTAZ", ""},       {"Efficienza Frenante %", "EFF_STAZ_ASSE", ""},
                            {"Squilibrio Dinamico %", "SQD_ASSESTAZ", ""}};
    // The block is 92 wide: (92 - 14) / 5 = 15.6 per column, with the second block starting at 96.
    const double wst = (92 - wa) / 5.0;
    for (int c = 0; c < 5; ++c)
        if (staz[c].testa)
            r.testo(wa + wst * c, y0 + kRiga, c == 0 ? 2 * wst : wst, 2 * kRiga, cap(staz[c].testa), 5.5, true,
                    Qt::AlignCenter)
                .aCapo = true;
    // One row for the title and two for the headings. The totals on the right start at this same
    // height.
    y = y0 + 3 * kRiga;
    for (int n = 1; n <= kAssiCamion; ++n) {
        r.testo(0, y, wa, kRiga, tr(QStringLiteral("%1° Asse Staz.").arg(n)), 5.5, false, kSx);
        for (int c = 0; c < 5; ++c)
            r.campo(asse(staz[c].prefisso, n, staz[c].lato), wa + wst * c, y, wst, kRiga, 7, Qt::AlignCenter,
                    c == 3 ? QStringLiteral("-") : QString());
        y += kRiga;
    }
    // Columns 2 and 4 of staz are the lever force and the imbalance, so their limits are placed by
    // those numbers.
    r.testo(0, y, wa, kRiga, cap("Limite"), 7, true, kSx);
    r.campo(QStringLiteral("LIMITE_SFORZO_LEVA"), wa + wst * 2, y, wst, kRiga, 7);
    r.campo(QStringLiteral("SQD_STAZ_LIM"), wa + wst * 4, y, wst, kRiga, 7);
    r.cornice(0, y0 + kRiga, 92, y + kRiga - y0 - kRiga);

    // The totals fill the rest of the width exactly: 96 + 38 + 4 * 14 = 190.
    const double xt = 96, wt = 38, wm = 14;
    r.testo(xt + wt, y0 + kRiga, 2 * wm, kRiga, cap("Efficienza Frenante %"), 5.5, true, Qt::AlignCenter);
    r.testo(xt + wt + 2 * wm, y0 + kRiga, 2 * wm, kRiga, cap("Squilibrio Dinamico %"), 5.5, true, Qt::AlignCenter);
    // Columns alternate between measure and limit, so the even ones are headed "Misure" and the
    // odd ones "Limiti". Columns 0 and 1 belong to efficiency, 2 and 3 to imbalance.
    for (int c = 0; c < 4; ++c)
        r.testo(xt + wt + wm * c, y0 + 2 * kRiga, wm, kRiga, c % 2 ? cap("Limiti") : cap("Misure"), 6, false,
                Qt::AlignCenter);
    // One row of the totals: its caption and four field names in the order of the headings. A null
    // name leaves that place without any field, as in the two rows that have no imbalance.
    struct Tot {
        const char* did;
        std::array<const char*, 4> celle;
    };
    const Tot totali[] = {
        {"Servizio", {"EF_SERVIZIO", "EF_SERVIZIO_LIM", "DISSIMMETRIA_SERVIZIO", "DISSIMMETRIA_SERVIZIO_LIMITE"}},
        {"Stazionamento",
         {"EF_STAZIONAMENTO", "EF_STAZIONAMENTO_LIM", "DISSIMMETRIA_STAZIONAMENTO", "DISSIMMETRIA_STAZIONAMENTO_LIMITE"}},
        {"Soccorso", {"EF_SOCCORSO", "EF_SOCCORSO_LIM", "DISSIMMETRIA_SOCCORSO", "DISSIMMETRIA_SOCCORSO_LIMITE"}},
        {"Servizio con forze estrapolate", {"EF_SERVIZIO_FE", "EF_SERVIZIO_LIM_FE", nullptr, nullptr}},
        {"Stazionamento combinato", {"EF_STAZIONAMENTO_COMB", "EF_STAZIONAMENTO_LIM_COMB", nullptr, nullptr}},
    };
    // Goes back up to the first row level, since the parking table has moved y down to its limit
    // row.
    y = y0 + 3 * kRiga;
    for (const Tot& riga : totali) {
        r.testo(xt, y, wt, kRiga, cap(riga.did), 6, false, kSx);
        for (int c = 0; c < 4; ++c)
            if (riga.celle[static_cast<std::size_t>(c)])
                r.campo(QString::fromLatin1(riga.celle[static_cast<std::size_t>(c)]), xt + wt + wm * c, y, wm, kRiga, 7,
                        Qt::AlignCenter, QStringLiteral("-"));
        y += kRiga;
    }
    r.testo(xt, y, wt, kRiga, cap("Press. max circ. (kPa)"), 6, false, kSx);
    r.campo(QStringLiteral("PRESSIONE_MAX"), xt + wt, y, wm, kRiga, 7);
    r.cornice(xt, y0 + kRiga, 190 - xt, y + kRiga - y0 - kRiga);

    // Side slip.
    Banda& d = doc.banda(QStringLiteral("tab_Deriva"));
    d.altezza = 16;
    // The band stays off unless compila turns it on, which it does only for a side-slip test done
    // on a roller bench.
    d.abilitata = false;
    d.testo(0, 0, 190, 5, cap("REPORT FINALE PROVA DERIVA"), 8, true, Qt::AlignCenter);
    d.testo(10, 5, 85, kRiga, cap("Valore DERIVA ANTERIORE"), 7, true, Qt::AlignCenter);
    d.testo(95, 5, 85, kRiga, cap("Valore DERIVA POSTERIORE"), 7, true, Qt::AlignCenter);
    d.campo(QStringLiteral("DER_ANT"), 10, 9, 42, kRiga, 7);
    d.campo(QStringLiteral("DER_ANT_DIREZIONE"), 52, 9, 43, kRiga, 7);
    d.campo(QStringLiteral("DER_POS"), 95, 9, 42, kRiga, 7);
    d.campo(QStringLiteral("DER_POS_DIREZIONE"), 137, 9, 43, kRiga, 7);
    d.cornice(10, 5, 170, 9);

    // Summary.
    Banda& s = doc.banda(QStringLiteral("QRBand2"));
    s.altezza = 22;
    s.cornice(0, 1, 190, 20);
    // Rows at 2, 6 and 10 end at 14, one unit above the verdict line at 15.
    righe(s, 2, 2, 32, 40,
          {{cap("Data Misura:"), "QRLabel165"},
           {cap("Ora Inizio Misura:"), "QRLabel166"},
           {cap("Ora Fine Misura:"), "QRLabel167"}},
          8);
    s.testo(2, 15, 45, 5, cap("Risultato test freni: "), 9, true, kSx);
    s.campo(QStringLiteral("QRLabel182"), 47, 15, 40, 5, 9, kSx).grassetto = true;
    s.testo(110, 2, 78, 5, cap("Firma Responsabile tecnico"), 8, false, Qt::AlignCenter);
    s.campo(QStringLiteral("QRLabel164"), 110, 8, 78, 5, 8);
    s.linea(115, 18, 185, 18);
}

// Fields are found by name, so they must exist before they are filled. Each call starts from a
// fresh document, and nothing is kept between two calls.
Documento RefertoCamion::crea() const {
    Documento doc;
    costruisci(doc);
    compila(doc);
    return doc;
}

// Expects a document already laid out by costruisci. It works out first which results apply to
// this vehicle and bench, writes "-" in several cells that do not apply, and reuses the same
// conditions at the end so that those results are not marked.
void RefertoCamion::compila(Documento& doc) const {
    const TDATIREFERTOCAMION& d = m_dati;
    const TCENTRO& c = d.centro;
    const VEICOLO& v = d.veicolo;
    // Writes one field through its name; the name is the contract with costruisci.
    auto set = [&](const char* nome, const QString& testo) { doc.imposta(QString::fromLatin1(nome), testo); };
    auto siNo = [&](bool b) { return tr(b ? QStringLiteral("SI") : QStringLiteral("NO")); };
    // Adds the province in brackets only when there is one: "Milano" with "MI" gives "Milano(MI)",
    // while an empty province adds no empty brackets.
    auto conProv = [](const QString& base, const QString& prov) {
        return prov.isEmpty() ? base : base + QStringLiteral("(") + prov + QStringLiteral(")");
    };

    // Centre.
    set("RagioneSocialeAutocarro", c.RAGIONESOCIALE);
    set("IndirizzoAutocarro", c.INDIRIZZO);
    set("Indirizzo2Autocarro", conProv(c.CAP + QStringLiteral(" ") + c.CITTA, c.PROV));
    set("TelefonoAutocarro", QStringLiteral("Telefono: ") + c.TELEFONO);
    set("FaxAutocarro", QStringLiteral("Fax: ") + c.FAX);

    // Tester identity: the print name of the country's model row, the model code when the
    // country has no row for it.
    set("QRLabel82", QStringLiteral("Orvane s.r.l. ") + (c.MODELLOPRESENTE ? c.MODELLOSTAMPA : c.TIPOPFR));
    // The bench has separate approval numbers by vehicle kind. Two wheels take OMOLOGAZIONE2R,
    // three wheels take OMOLOGAZIONE34R, and four wheels take it only with category "MOTO"; a
    // four-wheeled vehicle of another category falls through to OMOLOGAZIONE.
    if (v.NRUOTE == 2)
        set("QRLabel83", c.OMOLOGAZIONE2R);
    else if (v.NRUOTE == 3 || (v.NRUOTE == 4 && v.CATEGORIA == QStringLiteral("MOTO")))
        set("QRLabel83", c.OMOLOGAZIONE34R);
    else
        set("QRLabel83", c.OMOLOGAZIONE);
    set("QRLabel84", c.NUMSERIE);
    set("QRLabel88", testo::data(c.DATASCADENZA));
    // The rollers' set slip and adhesion belong to a roller bench. Mends a plainly wrong result
    // on a plate test's report: the configuration's roller values read as the test's own.
    const QString nonMisurato = QStringLiteral("-");
    set("SLITTAMENTOIMPOSTATO", d.MISURERULLI ? c.SLITTAMENTO : nonMisurato);
    set("COEFF_ADERENZA_RULLO_SX", d.MISURERULLI ? QString::number(c.COEFF_ADERENZA_RULLO_SX, 'f', 2) : nonMisurato);
    set("COEFF_ADERENZA_RULLO_DX", d.MISURERULLI ? QString::number(c.COEFF_ADERENZA_RULLO_DX, 'f', 2) : nonMisurato);

    // Vehicle.
    set("targaClienteAutocarro", v.TARGA);
    set("QRLabel95", v.TARGA);
    set("nomeClienteAutocarro", v.COGNOME + QStringLiteral(" ") + v.NOME);
    set("QRLabel190", v.COGNOME + QStringLiteral(" ") + v.NOME);
    set("IndirizzoClienteAutocarro", conProv(v.INDIRIZZO + QStringLiteral(" ") + v.CITTA, v.PROV));
    set("QRLabel191", v.INDIRIZZO);
    set("QRLabel195", v.CITTA);
    set("QRLabel93", v.FABBRICA + QStringLiteral(" ") + v.TIPO);
    set("kmPercorsiAutocarro", v.KM);
    set("QRLabel98", v.ANNOPRIMAIMM);
    set("QRLabel111", v.TELAIO);
    set("CATEGORIA", v.CATEGORIAINT);
    set("PRESSIONE_RIFERIMENTO", testo::intero(v.PRESSIONEDISTRIBUTORE));
    set("PRESSIONE_MAX", testo::intero(d.pressioneMaxCircuito));
    set("QRLabel122", tr(v.IMPIANTOFRENOSERVIZIO));
    set("QRLabel133", tr(v.IMPIANTOFRENOSOCCORSO));
    set("QRLabel135", tr(v.IMPIANTOFRENOSTAZIONAMENTO));
    set("QRLabel137", tr(v.FRENOSERVIZIO));
    set("QRLabel140", tr(v.TIPOFRENOSTAZ));
    set("TIPO_FRENO_SOCCORSO", tr(v.FRENOSOCCORSO));
    set("QRLabel144", v.TARA);
    set("PORTATA_COMPLESSIVA", v.PORTCOMP > 0 ? testo::intero(v.PORTCOMP) : QStringLiteral("-"));
    set("QRLabel148", v.PORTRIMO > 0 ? testo::intero(v.PORTRIMO + v.PORTCOMP) : QStringLiteral("-"));
    set("QRLabel150", sn(v.NUMASSI));
    set("QRLabel152", v.POSASSISTAZIONAMENTO);
    set("QRLabel154", siNo(v.AUTORIZZATOALTRAINO));
    set("QRLabel156", siNo(v.VEICOLO4WD));
    set("QRLabel158", siNo(v.IMPIANTOABS));
    set("QRLabel116", d.DATIAMBIENTALIINS.TEMPERATURA);
    set("QRLabel118", d.DATIAMBIENTALIINS.PRESSIONE);
    set("QRLabel120", d.DATIAMBIENTALIINS.UMIDITA);

    // Limits.
    const bool estrapolate = v.IMPIANTOFRENOSERVIZIO != QStringLiteral("IDRAULICO") && d.FLAG_FORZE_ESTRAPOLATE;
    // Wanting extrapolated forces is not enough, they must also have been measured. This stricter
    // flag governs the value, the limit and the red mark of the extrapolated efficiency, so the
    // three stay consistent.
    const bool forzeEstrapolate = estrapolate && d.ESTRAPOLATEMISURATE;
    set("LIMITE_RRP", d.MISURERULLI ? QStringLiteral("<=4%") : nonMisurato);
    set("EF_SERVIZIO_LIM", QStringLiteral(">=") + sn(d.SOGLIAEFFSERVIZIO));
    set("EF_SERVIZIO_LIM_FE", forzeEstrapolate ? QStringLiteral(">=") + sn(d.SOGLIAEFFSERVIZIO) : QStringLiteral("-"));
    set("LIMITEPED", estrapolate ? QStringLiteral("-") : QStringLiteral("<=") + sn(d.SOGLIAFORZAPEDALE));
    set("LIMITE_SFORZO_LEVA", QStringLiteral("<=") + sn(d.SOGLIAFORZASTAZ));
    // Records without a parking test (FRENOSTAZ empty: the vehicle has no parking-brake
    // axle, or a plate test ran no parking run) have parking totals of nothing: they, the
    // combined one with them, print "-" with no limit and are never marked. Mends a plainly wrong
    // result: the efficiency never measured (0) printed in bold red against its limit, a
    // failed parking brake on a report whose verdict, like the test's summary and its file,
    // knows of no parking brake.
    const bool conStaz = !v.FRENOSTAZ.isEmpty();
    // The combined parking result needs both a parking test and a vehicle allowed to tow. Its
    // value, limit and mark all depend on this one flag.
    const bool combinato = conStaz && v.AUTORIZZATOALTRAINO;
    set("EF_STAZIONAMENTO_LIM", conStaz ? QStringLiteral(">=") + sn(d.SOGLIAEFFFRENOSTAZ) : QStringLiteral("-"));
    set("EF_STAZIONAMENTO_LIM_COMB",
        combinato ? QStringLiteral(">=") + sn(d.SOGLIAEFFFRENOSTAZCOMB) : QStringLiteral("-"));
    // Three cases follow: "NESSUNO" has no such brake, "STAZIONAMENTO" borrows the parking
    // thresholds, and other values use their own efficiency threshold with the service imbalance
    // limit. The comparison is with the stored word, not with its translation.
    const QString& soccorso = v.FRENOSOCCORSO;
    const bool nessuno = soccorso == QStringLiteral("NESSUNO");
    const bool socStaz = soccorso == QStringLiteral("STAZIONAMENTO");
    // One decimal is used in this row, so a threshold of 16 reads ">=16.0" here and ">=16" in the
    // parking row. With "NESSUNO" neither branch runs and the field keeps the "-" given to it in
    // costruisci.
    if (socStaz)
        set("EF_SOCCORSO_LIM", QStringLiteral(">=") + reale1(d.SOGLIAEFFFRENOSTAZ));
    else if (!nessuno)
        set("EF_SOCCORSO_LIM", QStringLiteral(">=") + reale1(d.SOGLIAEFFSOCCORSO));
    set("SQD_ASSE_LIM", QStringLiteral("<=") + sn(d.SOGLIADISSSERVIZIO));
    set("DISSIMMETRIA_SERVIZIO_LIMITE", QStringLiteral("<=") + sn(d.SOGLIADISSSERVIZIO));
    set("SQD_STAZ_LIM", QStringLiteral("<=") + sn(d.SOGLIADISSFRENOSTAZ));
    set("DISSIMMETRIA_STAZIONAMENTO_LIMITE",
        conStaz ? QStringLiteral("<=") + sn(d.SOGLIADISSFRENOSTAZ) : QStringLiteral("-"));
    // compilaAssi makes the same choice when it decides whether to mark the imbalance, so the
    // printed limit is the one the figure was compared with.
    const int limiteSoccorso = socStaz ? d.SOGLIADISSFRENOSTAZ : d.SOGLIADISSSERVIZIO;
    set("DISSIMMETRIA_SOCCORSO_LIMITE", nessuno ? QStringLiteral("-") : QStringLiteral("<=") + sn(limiteSoccorso));

    // Totals.
    set("EF_SERVIZIO", sn(d.EFFTOTSERVIZIO));
    set("EF_SERVIZIO_FE", forzeEstrapolate ? sn(d.EFFTOTSERVIZIOESTRAPOLATE) : QStringLiteral("-"));
    // As with its limit, the field is left untouched when there is no such brake.
    if (!nessuno)
        set("EF_SOCCORSO", reale1(d.EFFTOTSOCCORSO));
    set("EF_STAZIONAMENTO", conStaz ? sn(d.EFFTOTSTAZIONAMENTO) : QStringLiteral("-"));
    set("EF_STAZIONAMENTO_COMB", combinato ? sn(d.EFFTOTSTAZIONAMENTOCOMB) : QStringLiteral("-"));

    // Summary times: the first record's start, the last record's end (or the first's).
    const TRISULTATIASSE& primo = d.RISULTATIPROVAFRENI[1];
    // Records are numbered from 1, and a vehicle has one per axle plus one per axle listed in
    // FRENOSTAZ: 3 axles with "23" make 5, so the end time comes from record 5. The clamp keeps
    // the index usable when both counts are 0 or their sum exceeds kRecordCamion.
    const int ultimoRec = std::clamp(static_cast<int>(v.NUMASSI) + static_cast<int>(v.FRENOSTAZ.size()), 1,
                                     kRecordCamion);
    const TRISULTATIASSE& ultimo = d.RISULTATIPROVAFRENI[ultimoRec];
    set("QRLabel165", testo::data(testo::dataDaNumero(primo.DATAMISURA)));
    set("QRLabel164", v.OPERATORE);
    set("QRLabel166", testo::ora(testo::oraDaFrazione(primo.INIZIOMISURA)));
    set("QRLabel167", testo::ora(testo::oraDaFrazione(ultimo.FINEMISURA != 0 ? ultimo.FINEMISURA : primo.FINEMISURA)));

    // Fills and marks the per-axle cells, the weight totals and the three imbalance totals; the
    // efficiency totals are marked here afterwards.
    compilaAssi(doc);

    // Efficiency highlights.
    if (d.EFFTOTSERVIZIO < d.SOGLIAEFFSERVIZIO)
        grassettoRosso(doc, QStringLiteral("EF_SERVIZIO"));
    // Being equal to the threshold passes: 50 against ">=50" stays unmarked, 49 is marked. Without
    // the flag the cell shows "-", and the number behind it must not turn it red.
    if (forzeEstrapolate && d.EFFTOTSERVIZIOESTRAPOLATE < d.SOGLIAEFFSERVIZIO)
        grassettoRosso(doc, QStringLiteral("EF_SERVIZIO_FE"));
    if (d.EFFTOTSOCCORSO < d.SOGLIAEFFSOCCORSO)
        grassettoRosso(doc, QStringLiteral("EF_SOCCORSO"));
    // The flag is needed because without a parking test the stored efficiency may be 0, which
    // would fail against a positive threshold.
    if (conStaz && d.EFFTOTSTAZIONAMENTO < d.SOGLIAEFFFRENOSTAZ)
        grassettoRosso(doc, QStringLiteral("EF_STAZIONAMENTO"));
    if (combinato && d.EFFTOTSTAZIONAMENTOCOMB < d.SOGLIAEFFFRENOSTAZCOMB)
        grassettoRosso(doc, QStringLiteral("EF_STAZIONAMENTO_COMB"));

    // Side slip. Mends a plainly wrong result on a plate test's report: a plate bench has no
    // side-slip test, so the band would show "0 m/Km CENTRALE" for a test never made.
    if (c.PROVADERATTIVA && d.MISURERULLI) {
        doc.abilita(QStringLiteral("tab_Deriva"), true);
        const char* valori[] = {"DER_ANT", "DER_POS"};
        const char* direzioni[] = {"DER_ANT_DIREZIONE", "DER_POS_DIREZIONE"};
        for (std::size_t i = 0; i < 2; ++i) {
            // The sign of derivaFinale chooses the direction, negative for left and positive for
            // right, while the printed figure comes from derivaFinaleMKM. At exactly 0 the text is
            // fixed to "0 m/Km" with "CENTRALE", without looking at the second value.
            const int der = d.derivaFinale[i];
            set(valori[i], der == 0 ? QStringLiteral("0 m/Km") : sn(d.derivaFinaleMKM[i]) + QStringLiteral(" m/Km"));
            set(direzioni[i], tr(der < 0   ? QStringLiteral("SINISTRA")
                                 : der > 0 ? QStringLiteral("DESTRA")
                                           : QStringLiteral("CENTRALE")));
        }
    }

    // The element is used directly, so costruisci has to have created a field with this name.
    // Unlike the other cells, the colour is set both ways here, black for a pass and red for a
    // failure.
    Elemento* esito = doc.elemento(QStringLiteral("QRLabel182"));
    esito->testo = tr(d.TESTPOSITIVO ? QStringLiteral("REGOLARE") : QStringLiteral("IRREGOLARE"));
    esito->colore = d.TESTPOSITIVO ? QColor(Qt::black) : kRosso;
}

// Walks the result records once, keeping two counters: n is the axle and r the record. Each axle
// has a service record, followed at once by a parking record if FRENOSTAZ lists it. With 3 axles
// and "23", records 1 and 2 are the service tests of axles 1 and 2, 3 is the parking test of axle
// 2, and 4 and 5 are both tests of axle 3.
void RefertoCamion::compilaAssi(Documento& doc) const {
    const TDATIREFERTOCAMION& d = m_dati;
    const VEICOLO& v = d.veicolo;
    auto set = [&](const QString& nome, const QString& testo) { doc.imposta(nome, testo); };
    // Undoes a red mark by returning the cell to black and normal weight. A name that is not in
    // the document is ignored.
    auto nero = [&](const QString& nome) {
        if (Elemento* e = doc.elemento(nome)) {
            e->colore = Qt::black;
            e->grassetto = false;
        }
    };
    // The same condition as in compila, where it decides the pedal limit; the two have to be
    // changed together or the cells and their limits would disagree.
    const bool estrapolate = v.IMPIANTOFRENOSERVIZIO != QStringLiteral("IDRAULICO") && d.FLAG_FORZE_ESTRAPOLATE;
    const bool conPedale = v.IMPIANTOFRENOSERVIZIO == QStringLiteral("IDRAULICO") || d.VERSIONE_FIRMWARE == 100;
    const int numStaz = static_cast<int>(v.FRENOSTAZ.size());
    // Number of records in use, capped at the size the loop may index. The loop stops once r goes
    // past it.
    const int totRec = std::min(static_cast<int>(v.NUMASSI) + numStaz, kRecordCamion);

    // Sums are kept in newtons and at 64 bits. They are converted only when printed, so the
    // remainders dropped from single cells do not add up in the totals.
    qint64 totStatico = 0, totDinamico = 0, totStaz = 0;
    int maxServ = 0, maxStaz = 0, stazFatti = 0;
    int r = 1;
    // Two limits are needed because r advances faster than n when axles have parking records: n
    // protects the laid-out rows, r the array of records.
    for (int n = 1; n <= kAssiCamion && r <= kRecordCamion; ++n) {
        const TRISULTATIASSE& x = d.RISULTATIPROVAFRENI[r];
        // Widened before adding. The axle cell is cut from this sum and not from the printed
        // sides: 12349 and 12349 print 1234 each, but their sum 24698 prints 2469.
        const qint64 ps = qint64(x.PESOSX) + x.PESODX;
        const qint64 pd = qint64(x.PESODINSX) + x.PESODINDX;
        set(asse("PS_ASSE", n, "_SX"), daN(x.PESOSX));
        set(asse("PS_ASSE", n, "_DX"), daN(x.PESODX));
        set(asse("PS_ASSE", n), daN(ps));
        totStatico += ps;
        set(asse("PD_ASSE", n, "_SX"), daN(x.PESODINSX));
        set(asse("PD_ASSE", n, "_DX"), daN(x.PESODINDX));
        set(asse("PD_ASSE", n), daN(pd));
        totDinamico += pd;
        // Written at the vehicle's last axle, when the sums are complete. They are rounded, not
        // cut: 49396 N prints as 4940, although two axles of 24698 N show 2469 each.
        if (n == v.NUMASSI) {
            set(QStringLiteral("PS_TOTALE"), arrotondato(totStatico / 10.0));
            set(QStringLiteral("PD_TOTALE"), arrotondato(totDinamico / 10.0));
        }
        set(asse("FF_ASSE", n, "_SX"), daN(x.FRENOSX));
        set(asse("FF_ASSE", n, "_DX"), daN(x.FRENODX));
        // Axle efficiency: no weight, no efficiency.
        set(asse("EFF_SERV_ASSE", n),
            ps != 0 ? arrotondato(double(qint64(x.FRENOSX) + x.FRENODX) / double(ps) * 100) : QStringLiteral("-"));
        // When extrapolation applies but was not measured, the forces show "-" while the pressure
        // is still printed; when it does not apply, all three cells show "-".
        if (estrapolate) {
            set(asse("FFC_ASSE", n, "_SX"), d.ESTRAPOLATEMISURATE ? arrotondato(x.FRENOESTRAPOLATOSX / 10) : QStringLiteral("-"));
            set(asse("FFC_ASSE", n, "_DX"), d.ESTRAPOLATEMISURATE ? arrotondato(x.FRENOESTRAPOLATODX / 10) : QStringLiteral("-"));
            set(asse("PR_ASSE", n), testo::intero(x.PRESSIONEMASSIMA));
        } else {
            set(asse("FFC_ASSE", n, "_SX"), QStringLiteral("-"));
            set(asse("FFC_ASSE", n, "_DX"), QStringLiteral("-"));
            set(asse("PR_ASSE", n), QStringLiteral("-"));
        }
        if (!d.MISURERULLI) {
            // Ovality and rolling resistance are not measured on plates. Mends a plainly wrong
            // result: their empty records would print 0 as measured values.
            for (const auto& [pre, lato] : {std::pair{"RR_ASSE", "_SX"}, {"RR_ASSE", "_DX"}, {"RRP_ASSE", "_SX"},
                                            {"RRP_ASSE", "_DX"}, {"OVA_ASSE", "_SX"}, {"OVA_ASSE", "_DX"}})
                set(asse(pre, n, lato), QStringLiteral("-"));
        } else {
            set(asse("RR_ASSE", n, "_SX"), sn(x.FORZAPARASSITASX));
            set(asse("RR_ASSE", n, "_DX"), sn(x.FORZAPARASSITADX));
            // A positive force with a stored percentage of 0 means the record's percentages cannot
            // be used as they are. One such side is enough to recompute both, so the two cells are
            // derived in the same way.
            if ((x.FORZAPARASSITASX > 0 && x.FORZAPARASSITAPERCSX == 0) ||
                (x.FORZAPARASSITADX > 0 && x.FORZAPARASSITAPERCDX == 0)) {
                // Share of the wheel's dynamic weight: 300 N over 10000 N gives 3. A weight of 0
                // gives "-" and avoids a division by zero.
                auto perc = [](int forza, int peso) {
                    return peso != 0 ? arrotondato(double(forza) / peso * 100) : QStringLiteral("-");
                };
                set(asse("RRP_ASSE", n, "_SX"), perc(x.FORZAPARASSITASX, x.PESODINSX));
                set(asse("RRP_ASSE", n, "_DX"), perc(x.FORZAPARASSITADX, x.PESODINDX));
            } else {
                set(asse("RRP_ASSE", n, "_SX"), sn(x.FORZAPARASSITAPERCSX));
                set(asse("RRP_ASSE", n, "_DX"), sn(x.FORZAPARASSITAPERCDX));
            }
            if (x.FORZAPARASSITAPERCSX > 4)
                grassettoRosso(doc, asse("RRP_ASSE", n, "_SX"));
            if (x.FORZAPARASSITAPERCDX > 4)
                grassettoRosso(doc, asse("RRP_ASSE", n, "_DX"));
            set(asse("OVA_ASSE", n, "_SX"), sn(x.OVALIZZAZIONESX));
            set(asse("OVA_ASSE", n, "_DX"), sn(x.OVALIZZAZIONEDX));
        }
        // Hydraulic systems show the control force, and so does any system when the firmware value
        // is 100; otherwise the cell shows "-" and no comparison is made.
        if (conPedale) {
            set(asse("PED_ASSE", n), sn(x.PED1));
            if (x.PED1 > d.SOGLIAFORZAPEDALE)
                grassettoRosso(doc, asse("PED_ASSE", n));
        } else {
            set(asse("PED_ASSE", n), QStringLiteral("-"));
        }
        set(asse("SQD_ASSE", n), sn(x.FRENODISS));
        // Exactly at the limit is accepted. The other branch clears any earlier mark, so the
        // cell's look depends on this value alone.
        if (x.FRENODISS > d.SOGLIADISSSERVIZIO)
            grassettoRosso(doc, asse("SQD_ASSE", n));
        else
            nero(asse("SQD_ASSE", n));
        // Remembers the worst service axle; after the loop it becomes the vehicle's imbalance
        // figure.
        maxServ = std::max(maxServ, x.FRENODISS);

        // FRENOSTAZ is a string of axle digits, so axle 2 is searched for as the character '2'.
        // The bound n <= 9 matters because adding 10 to '0' gives ':' and not a digit.
        const bool parcheggio = n <= 9 && v.FRENOSTAZ.contains(QChar(u'0' + n));
        if (parcheggio && r < kRecordCamion) {
            // Steps from the service record to the parking record of the same axle. The test r <
            // kRecordCamion just before keeps this step inside the array.
            ++r;
            const TRISULTATIASSE& z = d.RISULTATIPROVAFRENI[r];
            const qint64 pz = qint64(z.PESODINSX) + z.PESODINDX;
            set(asse("PD_ASSESTAZ", n, "_SX"), daN(z.PESODINSX));
            set(asse("PD_ASSESTAZ", n, "_DX"), daN(z.PESODINDX));
            set(asse("PD_ASSESTAZ", n), daN(pz));
            totStaz += pz;
            set(asse("FF_ASSESTAZ", n, "_SX"), daN(z.FRENOSX));
            set(asse("FF_ASSESTAZ", n, "_DX"), daN(z.FRENODX));
            set(asse("SL_ASSESTAZ", n), sn(z.PED1));
            // In a parking record PED1 is printed as the lever force, and is therefore compared
            // with the parking threshold and not with the pedal one.
            if (z.PED1 > d.SOGLIAFORZASTAZ)
                grassettoRosso(doc, asse("SL_ASSESTAZ", n));
            set(asse("SQD_ASSESTAZ", n), sn(z.FRENODISS));
            if (z.FRENODISS > d.SOGLIADISSFRENOSTAZ)
                grassettoRosso(doc, asse("SQD_ASSESTAZ", n));
            else
                nero(asse("SQD_ASSESTAZ", n));
            maxStaz = std::max(maxStaz, z.FRENODISS);
            // Counts finished parking axles and writes the total at the last one: with "23" this
            // happens at axle 3. The count is compared with the length of FRENOSTAZ, so every
            // character there must correspond to an axle that is reached.
            if (++stazFatti == numStaz)
                set(QStringLiteral("PD_TOTALE_STAZ"), testo::intero(totStaz / 10.0));
        } else {
            // An axle without a parking record gets a single space in each parking cell, which
            // replaces even the "-" that the efficiency column was created with.
            for (const auto& [pre, lato] : {std::pair{"PD_ASSESTAZ", "_SX"}, {"PD_ASSESTAZ", "_DX"}, {"PD_ASSESTAZ", ""},
                                            {"FF_ASSESTAZ", "_SX"}, {"FF_ASSESTAZ", "_DX"}, {"EFF_STAZ_ASSE", ""},
                                            {"SQD_ASSESTAZ", ""}, {"SL_ASSESTAZ", ""}})
                set(asse(pre, n, lato), QStringLiteral(" "));
            nero(asse("SQD_ASSESTAZ", n));
        }
        // Leaves the last record read for this axle, whether service or parking, so that r points
        // at the next axle's service record.
        ++r;
        if (r > totRec)
            break;
    }

    // Vehicle masses and the largest imbalances.
    doc.imposta(QStringLiteral("MASSA_VEICOLO_ISOLATO"), arrotondato(totStatico / 9.81));
    // Dividing newtons by 9.81 gives kilograms: 98100 N is 10000 kg, which against a full-load
    // mass of 20000 kg is 50 percent. The test avoids dividing by zero when that mass is not
    // known, and the field is then not written.
    if (v.PORTCOMP > 0)
        doc.imposta(QStringLiteral("PERCENTUALE_DI_CARICO"), arrotondato(totStatico / 9.81 / v.PORTCOMP * 100));
    // The vehicle's figure is the largest imbalance of a single axle, not an average: axles at 8,
    // 21 and 12 give 21.
    doc.imposta(QStringLiteral("DISSIMMETRIA_SERVIZIO"), sn(maxServ));
    if (maxServ > d.SOGLIADISSSERVIZIO)
        grassettoRosso(doc, QStringLiteral("DISSIMMETRIA_SERVIZIO"));
    // No parking record, no parking imbalance (see the parking totals in compila).
    doc.imposta(QStringLiteral("DISSIMMETRIA_STAZIONAMENTO"), numStaz > 0 ? sn(maxStaz) : QStringLiteral("-"));
    // Without parking records maxStaz is still 0, so the "-" written above is not marked for any
    // limit of 0 or more.
    if (maxStaz > d.SOGLIADISSFRENOSTAZ)
        grassettoRosso(doc, QStringLiteral("DISSIMMETRIA_STAZIONAMENTO"));
    const QString& soccorso = v.FRENOSOCCORSO;
    if (soccorso == QStringLiteral("NESSUNO")) {
        doc.imposta(QStringLiteral("DISSIMMETRIA_SOCCORSO"), QStringLiteral("-"));
    } else {
        // This brake has no records of its own. Its imbalance is taken from the parking axles when
        // it is the parking brake and from the service axles otherwise, always together with the
        // matching limit.
        const bool socStaz = soccorso == QStringLiteral("STAZIONAMENTO");
        const int valore = socStaz ? maxStaz : maxServ;
        const int limite = socStaz ? d.SOGLIADISSFRENOSTAZ : d.SOGLIADISSSERVIZIO;
        doc.imposta(QStringLiteral("DISSIMMETRIA_SOCCORSO"), sn(valore));
        // With the value "XX" the figure is still printed, but it is never marked, however large
        // it is.
        if (soccorso != QStringLiteral("XX") && valore > limite)
            grassettoRosso(doc, QStringLiteral("DISSIMMETRIA_SOCCORSO"));
    }
}

} // namespace referto
