/*
 * Builds the input of the car report tests and reads back the PDFs they produce. Fixture data
 * lives as ordered sections of key and value pairs: a test starts from the standard car, alters or
 * drops entries, and the result is written as INI files into a fresh folder, from which the report
 * input is loaded. On the way out, a document is written to a PDF whose path goes to poppler's
 * command line tools. Failures come back as empty values rather than assertions, so it is the
 * calling test that has to notice them.
 */
#include "pdfutil.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace reporttest {

QString testoPdf(const QString& path) {
    QByteArray out;
    // The final "-" sends the text to standard output, where it is captured, so no text file is
    // left beside the PDF.
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}, &out) != 0)
        return {};
    return QString::fromUtf8(out);
}

std::map<QString, QString> infoPdf(const QString& path) {
    QByteArray out;
    std::map<QString, QString> m;
    // A failed tool gives an empty map; a caller using at() then gets an exception, which fails
    // its test.
    if (testutil::run(QStringLiteral("pdfinfo"), {path}, &out) != 0)
        return m;
    for (const QString& riga : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        // Only the first colon separates key from value, so a time such as 10:30:00 stays whole in
        // its value. Lines without a colon, or starting with one, are skipped.
        const int i = riga.indexOf(QLatin1Char(':'));
        if (i > 0)
            m[riga.left(i).trimmed()] = riga.mid(i + 1).trimmed();
    }
    return m;
}

QStringList fontPdf(const QString& path) {
    QByteArray out;
    if (testutil::run(QStringLiteral("pdffonts"), {path}, &out) != 0)
        return {};
    QStringList righe = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints a title row and a row of dashes before the fonts. With no font listed the
    // result is an empty list.
    return righe.mid(2);
}

QString pdfDi(const referto::Documento& doc, const QString& nome) {
    const QString dir = testutil::freshDir(QStringLiteral("pdf_") + nome);
    const QString path = QDir(dir).filePath(nome + QStringLiteral(".PDF"));
    const QString errore = referto::scriviPdf(doc, path);
    // The error text is dropped and an empty path returned, so a test that needs the PDF should
    // check the path or what is read from it.
    return errore.isEmpty() ? path : QString();
}

// Sections and keys keep their given order, and duplicates are written as they stand. The bytes
// are Latin-1, so fixture text has to stay within that character set.
QByteArray ini(const Sezioni& sezioni) {
    QByteArray b;
    for (const auto& [nome, voci] : sezioni) {
        b += "[" + nome.toLatin1() + "]\r\n";
        for (const auto& [k, v] : voci)
            b += k.toLatin1() + "=" + v.toLatin1() + "\r\n";
    }
    return b;
}

// Totals are plain data, not derived from the axle values. The four service forces add up to 3550
// N over 13734 N of static weight, about 26 %, while the file states 66, so changing a force
// leaves the stated efficiency as it was. Key spelling varies in case, as in ForzaFrenanteSx and
// ForzaFrenanteSX.
Sezioni pfrAuto() {
    return {
        {QStringLiteral("ProvaFreni"),
         {{"Marca", "Orvane"}, {"Tipo", "PFR-3000"}, {"NumOmologa", "OM-77"}, {"NumSerie", "S-1234"},
          {"DataScadenza", "31122027"}, {"Targa", "AB123CD"}, {"CategoriaInternazionale", "M1"},
          {"AzionamentoFrenoServizio", "PEDALE"}, {"AzionamentoFrenoStazionamento", "MANO"},
          {"Soglia%EffServizio", "58"}, {"Soglia%EffFrenoStaz", "16"}, {"Soglia%DissServizio", "20"},
          {"Soglia%DissFrenoStaz", "30"}, {"FrenoSoccorso", "STAZIONAMENTO"}, {"EffFrenoServizio", "66"},
          {"EffFrenoStazionamento", "25"}, {"EsitoEffFrenoServizio", "R"}, {"EsitoEffFrenoStazionamento", "R"},
          {"DataMisura", "14122026"}, {"InizioMisura", "101500"}, {"FineMisura", "102030"},
          {"Operatore", "Rossi Mario"}, {"NumTotaleAssi", "2"}, {"SogliaForzaPedale", "500"},
          {"SogliaForzaStaz", "300"}}},
        {QStringLiteral("DettagliFreniAsse_1"),
         {{"PesoStaticoAsse", "7848"}, {"PesoStaticoSx", "3924"}, {"PesoStaticoDx", "3924"},
          {"ForzaFrenanteSx", "1000"}, {"ForzaParrSX", "60"}, {"ForzaFrenanteDX", "800"}, {"ForzaParrDX", "55"},
          {"SforzoPedale", "300"}, {"Dissimmetria%Dinamica", "12"}, {"EsitoDissimmetria%Dinamica", "R"},
          {"Irreg%MaxSx", "5"}, {"Irreg%MaxDx", "7"}}},
        {QStringLiteral("DettagliFreniAsse_2"),
         {{"PesoStaticoAsse", "5886"}, {"PesoStaticoSx", "2943"}, {"PesoStaticoDx", "2943"},
          {"ForzaFrenanteSX", "900"}, {"ForzaParrSX", "40"}, {"ForzaFrenanteDX", "850"}, {"ForzaParrDX", "42"},
          {"SforzoPedale", "300"}, {"Dissimmetria%Dinamica", "5"}, {"EsitoDissimmetria%Dinamica", "R"},
          {"Irreg%MaxSx", "3"}, {"Irreg%MaxDx", "4"}}},
        {QStringLiteral("DettagliFrenoStazionamentoAsse_2"),
         {{"ForzaFrenanteSx", "700"}, {"ForzaFrenanteDx", "650"}, {"SforzoStaz", "200"},
          {"Dissimmetria%Dinamica", "7"}, {"EsitoDissimmetria%Dinamica", "R"}}},
    };
}

// Replaces the value of an existing key, appends a missing key to its section, or adds the section
// at the end. Section names must match exactly, keys in any case; a replaced entry keeps its
// original spelling and place.
void imposta(Sezioni& s, const QString& sezione, const QString& chiave, const QString& valore) {
    for (auto& [nome, voci] : s) {
        if (nome != sezione)
            continue;
        for (auto& [k, v] : voci)
            if (k.compare(chiave, Qt::CaseInsensitive) == 0) {
                v = valore;
                return;
            }
        voci.emplace_back(chiave, valore);
        return;
    }
    s.push_back({sezione, {{chiave, valore}}});
}

// Removes every section of exactly this name; when there is none, the list stays unchanged.
void togli(Sezioni& s, const QString& sezione) {
    std::erase_if(s, [&](const auto& x) { return x.first == sezione; });
}

referto::TDATIREFERTOFRENI datiAuto(const Sezioni& pfr, bool conPrenotazione) {
    // The counter gives each call in a run its own folder, so one vehicle's files never mix with
    // another's.
    static int n = 0;
    const QString dir = testutil::freshDir(QStringLiteral("veicolo%1").arg(++n));
    testutil::writeFile(QDir(dir).filePath(QStringLiteral("REFERTO.PFR")), ini(pfr));
    if (conPrenotazione)
        testutil::writeFile(QDir(dir).filePath(QStringLiteral("AB123CD.AC2")),
                            ini({{QStringLiteral("DatiLibrettoVeicolo"),
                                  {{"Fabbrica", "FIAT"}, {"Tipo", "PANDA"}, {"Telaio", "ZFA1234567"},
                                   {"MassaComplessiva", "1450"}, {"Km", "120000"}, {"DataPrimaImm", "00002015"},
                                   {"Targa", "AB123CD"}}},
                                 {QStringLiteral("Prenotazione"),
                                  {{"Nome", "Mario"}, {"CognomeDenominazione", "Bianchi"}, {"Indirizzo", "Via Roma 1"},
                                   {"Citta", "Torino"}, {"Provincia", "TO"}}}}));
    referto::TDATIREFERTOFRENI d;
    d.centro.RAGIONESOCIALE = QStringLiteral("Centro Revisioni Nord");
    d.centro.INDIRIZZO = QStringLiteral("Corso Francia 10");
    d.centro.CAP = QStringLiteral("10100");
    d.centro.CITTA = QStringLiteral("Torino");
    d.centro.PROV = QStringLiteral("TO");
    d.CATEGORIA = QStringLiteral("AUTO");
    d.NRUOTE = 4;
    d.TIPOIMPIANTO = QStringLiteral("AUTO");
    d.VERSIONESOFTWARE = QStringLiteral("1.0.0.1");
    d.SOGLIADISSSERVIZIO = 20;
    d.SOGLIADISSFRENOSTAZ = 30;
    // A fixed print time keeps the report's text independent of the clock.
    d.stampato = QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0));
    referto::caricaFileVeicolo(d, dir, QStringLiteral("AB123CD"), QString());
    return d;
}

// A missing field and a blank one both give an empty string, so this cannot prove that a field
// exists.
QString cella(const referto::Documento& doc, const char* nome) {
    const referto::Elemento* e = doc.elemento(QString::fromLatin1(nome));
    return e ? e->testo : QString();
}

} // namespace reporttest
