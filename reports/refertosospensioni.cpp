/*
 * Turns the numbers of a suspension test into a filled page document. crea() places header, title
 * band and footer at fixed positions; each measured number passes through one of two scoring
 * functions, whose colour goes on the page and whose points are summed per axle and turned into a
 * sentence. The vehicle picture shares its geometry with the value fields, so the two must be
 * moved together. The report keeps only a reference to its data, which must therefore outlive it,
 * and each call of crea() builds a new document.
 */
#include "reports/refertosospensioni.h"

#include "reports/formati.h"
#include "reports/loghi.h"

#include <QPainter>

namespace referto {

// The limits are tested from the top down, so their order matters: 39 fails the first test and
// passes the second. Whatever is below 25, zero and negative values included, ends as red.
Punteggio punteggioAderenza(int aderenza) {
    if (aderenza >= 40)
        return {kLime, 1};
    if (aderenza >= 25)
        return {kGiallo, 2};
    return {kRosso, 3};
}

// There is no red here, so an uneven axle adds at most 2 points and an axle's sum runs from 3 to
// 8.
Punteggio punteggioDifferenza(int differenza) {
    if (differenza < 15)
        return {kLime, 1};
    return {kGiallo, 2};
}

// GOOD needs all three scores at 1. One red wheel with the rest lime gives 3 + 1 + 1 = 5, still
// NEED TO CHECK, while three yellows give 6 and so BAD.
QString statoAmmortizzatori(bool anteriore, int somma) {
    const QString asse = anteriore ? QStringLiteral("Front") : QStringLiteral("Rear");
    const QString stato = somma <= 3   ? QStringLiteral("GOOD")
                          : somma <= 5 ? QStringLiteral("NEED TO CHECK")
                                       : QStringLiteral("BAD");
    return asse + QStringLiteral(" shock absorbers status: ") + stato;
}

namespace {

// The fixed picture of the results area: the vehicle seen from above, its body between
// the two columns of values, the front and rear axle each under its row with a tyre
// around the place of each wheel's value, drawn in greys behind the values.
// 8 pixels a millimetre over the area's 190 x 60 mm.
QImage immagineVeicolo() {
    constexpr double k = 8;
    QImage img(static_cast<int>(190 * k), static_cast<int>(60 * k), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill the area around the drawing would
    // show garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are millimetres from the picture's top left corner, which crea()
    // puts at y = 106 in the title band.
    p.scale(k, k);
    const QColor bordo(150, 158, 168);
    const QColor scocca(236, 239, 243);
    const QColor gomma(96, 102, 110);
    p.setPen(QPen(bordo, 0.6));
    p.setBrush(scocca);
    p.drawRoundedRect(QRectF(62, 3, 66, 56), 12, 12);
    // Axles (under the front and the rear row of values) and the tyres.
    for (const double y : {14.5, 46.5}) {
        p.setPen(QPen(gomma, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(76, y), QPointF(114, y));
        p.setPen(Qt::NoPen);
        p.setBrush(gomma);
        // The tyre spans x 37 to 78 and so leaves 3 mm on both sides of the value shape at 40 to
        // 75; the right one does the same around 115 to 150.
        p.drawRoundedRect(QRectF(37, y - 7, 41, 14), 3, 3);
        p.drawRoundedRect(QRectF(112, y - 7, 41, 14), 3, 3);
    }
    return img;
}

} // namespace

Documento RefertoSospensioni::crea() const {
    const TDATIREFERTOSOSPENSIONI& d = m_dati;
    const TCENTRO& c = d.centro;
    // Captions are decoded as UTF-8 because some contain a degree sign, then translated if the
    // data brings a translator.
    auto cap = [&](const char* t) { return tr(QString::fromUtf8(t)); };
    const Qt::Alignment sx = Qt::AlignLeft | Qt::AlignVCenter;
    Documento doc;
    doc.titolo = QStringLiteral("REFERTO");

    // Page header: brand logo and centre.
    Banda& h = doc.intestazionePagina;
    h.nome = QStringLiteral("PageHeaderBandMarchio");
    h.altezza = 22;
    h.abilitata = true;
    {
        Elemento logo;
        logo.tipo = TipoElemento::Immagine;
        logo.nome = QStringLiteral("logoBrenvik");
        logo.rect = QRectF(150, 0, 40, 20);
        logo.immagine = immagineLogo(QStringLiteral("BRENVIK"), kAltezzaLogoPx);   // the brake reports' L5
        h.aggiungi(std::move(logo));
    }
    // Laid out without text; the value is set below through the same field name, so the two names
    // must stay equal.
    h.campo(QStringLiteral("ragioneSociale"), 0, 0, 140, 7, 12, sx).grassetto = true;
    h.campo(QStringLiteral("indirizzoCentro"), 0, 7, 140, 6, 9, sx, c.INDIRIZZO + QStringLiteral(" - ") + c.CAP +
                                                                        QStringLiteral(" ") + c.CITTA + QStringLiteral("(") +
                                                                        c.PROV + QStringLiteral(")"));
    h.campo(QStringLiteral("telefonoCentro"), 0, 13, 140, 6, 9, sx, c.TELEFONO + QStringLiteral(" - ") + c.FAX);
    doc.imposta(QStringLiteral("ragioneSociale"), c.RAGIONESOCIALE);

    Banda& t = doc.banda(QStringLiteral("TitleBand1"));
    t.altezza = 200;
    t.testo(0, 2, 190, 10, cap("REFERTO DELLA PROVA SOSPENSIONI"), 14, true, Qt::AlignCenter);
    // Writes caption and value pairs 6 mm apart, starting at y. Six rows from 23 end at 59, just
    // above the next heading at 62, so another row there means moving what follows.
    auto righe = [&](double y, std::initializer_list<std::pair<const char*, std::pair<const char*, QString>>> l) {
        for (const auto& [did, val] : l) {
            t.testo(5, y, 70, 6, cap(did), 9, false, sx);
            t.campo(QString::fromLatin1(val.first), 75, y, 115, 6, 9, sx, val.second);
            y += 6;
        }
    };
    t.testo(0, 16, 190, 7, cap("Dati del veicolo"), 11, true, sx);
    // Of these values only the category description is translated; the others are printed as
    // stored.
    righe(23, {{"Fabbrica:", {"FABBRICA", d.FABBRICA}},
               {"Tipo:", {"tipoVeicolo", d.TIPO}},
               {"Categoria:", {"categoriaVeicolo", tr(d.DESCRIZIONEVEICOLO)}},
               {"Targa:", {"targaVeicolo", d.TARGA}},
               {"N. Telaio:", {"nTelaio", d.TELAIO}},
               {"Anno di prima immatricolazione:", {"annoPrimaImmatr", d.ANNOPRIMAIMM}}});
    t.testo(0, 62, 190, 7, cap("Dati Prova Sospensioni"), 11, true, sx);
    righe(69, {{"Marca e tipo:", {"marcaProvafari", QStringLiteral("Brenvik s.r.l. ") + c.TIPOPFR}},
               {"N° di omologazione:", {"nOmologProvafari", c.OMOLOGAZIONE}},
               {"N° di serie:", {"nSerieProvafari", c.NUMSERIE}},
               {"Data di scad. del controllo periodico:", {"dataScadProvafari", testo::data(c.DATASCADENZA)}}});

    // Results: per axle the left and right adhesion, the difference and the sentence.
    t.testo(0, 98, 190, 7, cap("Risultato Prova"), 11, true, sx);
    {
        // The picture is added before the shapes and values that lie over it. Its 190 x 60 area
        // has the proportions of the 1520 x 480 pixel image, so fitting it does not distort it.
        Elemento img;
        img.tipo = TipoElemento::Immagine;
        img.nome = QStringLiteral("QRImage1");
        img.rect = QRectF(0, 106, 190, 60);
        img.immagine = immagineVeicolo();
        img.adatta = true;
        t.aggiungi(std::move(img));
    }
    t.testo(40, 106, 35, 7, cap("LATO SX"), 9, true, Qt::AlignCenter);
    t.testo(115, 106, 35, 7, cap("LATO DX"), 9, true, Qt::AlignCenter);
    // One coloured result: the names of its text field and of the shape behind it, its top left
    // corner, the number, and which of the two scoring scales applies.
    struct Valore {
        const char* etichetta;
        const char* forma;
        double x, y;
        int valore;
        bool differenza;
    };
    // The order is fixed: three entries for the front axle, then three for the rear, because the
    // loop below finds the axle from the position.
    const Valore valori[] = {
        {"aderenzaAnterioreSinistra", "shapeAAS", 40, 116, d.valoriEusama[0], false},
        {"aderenzaAnterioreDestra", "shapeAAD", 115, 116, d.valoriEusama[1], false},
        {"differenzaAnteriore", "shapeDA", 77.5, 126, d.sbilanciamento[0], true},
        {"aderenzaPosterioreSinistra", "shapeAPS", 40, 148, d.valoriEusama[2], false},
        {"aderenzaPosterioreDestra", "shapeAPD", 115, 148, d.valoriEusama[3], false},
        {"differenzaPosteriore", "shapeDP", 77.5, 158, d.sbilanciamento[1], true},
    };
    t.testo(0, 116, 38, 9, cap("Front axle"), 10, true, sx);
    t.testo(0, 148, 38, 9, cap("Rear axle"), 10, true, sx);
    int somme[2] = {0, 0};
    for (int i = 0; i < 6; ++i) {
        const Valore& v = valori[i];
        const Punteggio p = v.differenza ? punteggioDifferenza(v.valore) : punteggioAderenza(v.valore);
        // i / 3 is 0 for the first three entries and 1 for the rest. Front values 45 and 30 with a
        // difference of 18 add 1 + 2 + 2 = 5, which reads NEED TO CHECK.
        somme[i / 3] += p.punti;
        Elemento forma;
        forma.tipo = TipoElemento::Forma;
        forma.nome = QString::fromLatin1(v.forma);
        forma.rect = QRectF(v.x, v.y, 35, 9);
        forma.sfondo = p.colore;
        t.aggiungi(std::move(forma));
        // The field sits half a millimetre inside its shape and has the same background, so the
        // number stands on an unbroken coloured block.
        Elemento& e = t.campo(QString::fromLatin1(v.etichetta), v.x + 0.5, v.y + 0.5, 34, 8, 12, Qt::AlignCenter,
                              QString::number(v.valore));
        e.grassetto = true;
        e.sfondo = p.colore;
    }
    // The sentence is passed on untranslated, unlike the axle captions above.
    t.campo(QStringLiteral("resultAnteriore"), 0, 136, 190, 7, 10, Qt::AlignCenter, statoAmmortizzatori(true, somme[0]))
        .grassetto = true;
    t.campo(QStringLiteral("resultPosteriore"), 0, 168, 190, 7, 10, Qt::AlignCenter,
            statoAmmortizzatori(false, somme[1]))
        .grassetto = true;

    // Page footer: date, times and the technician.
    Banda& f = doc.piedePagina;
    f.nome = QStringLiteral("PageFooterBand1");
    f.altezza = 25;
    f.abilitata = true;
    // The date and the end time below both come from this one moment, so they cannot disagree
    // around midnight. Without a valid print time the current one is used, and a later call then
    // gives a different end time.
    const QDateTime quando = d.stampato.isValid() ? d.stampato : QDateTime::currentDateTime();
    f.testo(2, 2, 35, 6, cap("Data Misura:"), 9, false, sx);
    f.campo(QStringLiteral("dataMisura"), 37, 2, 40, 6, 9, sx, testo::data(quando.date()));
    f.testo(2, 8, 35, 6, cap("Ora Inizio Misura:"), 9, false, sx);
    f.campo(QStringLiteral("oraInizioMisura"), 37, 8, 40, 6, 9, sx, testo::ora(testo::oraDaFrazione(d.INIZIOMISURA)));
    f.testo(2, 14, 35, 6, cap("Ora Fine Misura:"), 9, false, sx);
    f.campo(QStringLiteral("oraFineMisura"), 37, 14, 40, 6, 9, sx, testo::ora(quando.time()));
    f.testo(110, 2, 78, 6, cap("Firma Responsabile tecnico"), 9, false, Qt::AlignCenter);
    f.campo(QStringLiteral("nomeResponsabileTecnico"), 110, 8, 78, 6, 9, Qt::AlignCenter, d.OPERATORE);
    f.linea(115, 21, 185, 21);
    return doc;
}

} // namespace referto
