// Builds the brake-test report of a two-axle four-wheel-drive car with every curve block
// full (2000 points per channel), exports it as PDF a few times and prints the time per
// report (layout, charts and PDF writing) and the size of the file.

#include "reports/refertofreni.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

using namespace referto;

namespace {

TRISULTATOFRENI risultato() {
    TRISULTATOFRENI r;
    r.letto = r.provaFreni = true;
    TPROVAFRENI& p = r.prova;
    p.Marca = QStringLiteral("Orvane");
    p.AzionamentoFrenoServizio = QStringLiteral("PEDALE");
    p.AzionamentoFrenoStazionamento = QStringLiteral("MANO");
    p.SogliaDissServizio = QStringLiteral("20");
    p.SogliaDissFrenoStaz = QStringLiteral("30");
    p.NumTotaleAssi = QStringLiteral("2");
    // Both axles carry the same fixed figures. They are texts and nothing here derives one from
    // another, so they must be kept consistent by hand: 3924 + 3924 = 7848.
    for (std::size_t i = 0; i < 2; ++i) {
        TASSEPFR& a = r.assi[i];
        a.presente = true;
        a.PesoStaticoAsse = QStringLiteral("7848");
        a.PesoStaticoSx = a.PesoStaticoDx = QStringLiteral("3924");
        a.ForzaFrenanteSX = QStringLiteral("3100");
        a.ForzaFrenanteDX = QStringLiteral("2900");
        a.SforzoPedale = QStringLiteral("350");
        a.DissimmetriaDinamica = QStringLiteral("7");
    }
    // Index 1 is the second axle; the parking entry of the first one keeps its defaults.
    r.staz[1].presente = true;
    r.staz[1].ForzaFrenanteSx = QStringLiteral("1500");
    r.staz[1].SforzoStaz = QStringLiteral("250");
    return r;
}

std::shared_ptr<TCURVEFRENI> curvePiene() {
    auto c = std::make_shared<TCURVEFRENI>();
    for (std::size_t b = 0; b < BLOCCHIGRAFICO; ++b)
        for (std::size_t ch = 0; ch < CANALIGRAFICO; ++ch) {
            // Points are counted from 1, and point 0 keeps its default. The index stored after the
            // loop is therefore that of the last point, PUNTIGRAFICO - 1, not a size.
            for (std::size_t i = 1; i < PUNTIGRAFICO; ++i) {
                const double t = i * 0.005;
                // A rise towards 3000 with a ripple of 50 on it: at t = 1 the rise has reached
                // about 1896. The channel number shifts the ripple, so the curves of one block do
                // not coincide.
                const double forza = 3000 * (1 - std::exp(-t)) + 50 * std::sin(7 * t + double(ch));
                // Blocks 1, 4, 7 and so on plot one force against another, the rest a force
                // against time. A force of 2000 becomes the point (1900, 2000) in the former.
                c->datigraficofreno[b][ch][i] = b % 3 == 1 ? TgrafPoint{forza * 0.95, forza} : TgrafPoint{t, forza};
            }
            c->indicielencodatigrafico[b][ch] = PUNTIGRAFICO - 1;
        }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when it is built. A value
    // already set by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString uscita = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("4WD.PDF"));
    // At least 1, because the total is divided by it.
    const int giri = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    TDATIREFERTOFRENI d;
    d.centro.RAGIONESOCIALE = QStringLiteral("Centro Revisioni Nord");
    d.VEICOLO4WD = true;
    d.ATTIVAGRAFICI = true;
    d.CATEGORIA = QStringLiteral("AUTO");
    d.SOGLIADISSSERVIZIO = 20;
    d.SOGLIADISSFRENOSTAZ = 30;
    d.risultato = risultato();
    // Built once and shared by the reports, so filling the curves stays out of the timing.
    d.curve = curvePiene();
    for (auto& f : d.forzeFinali)
        f = {3100, 2900};

    // The first run warms the font caches; the figure is the mean of the others.
    double totale = 0;
    int pagine = 0;
    // One pass more than asked for: with the default 5, six reports are made and passes 1 to 5
    // enter the mean.
    for (int i = 0; i <= giri; ++i) {
        QElapsedTimer t;
        t.start();
        RefertoFreniUK report(d);
        const Documento doc = report.crea();
        // Each pass writes to the same path, so the size printed at the end is that of the last
        // file. An empty text means success.
        const QString errore = scriviPdf(doc, uscita);
        // Read before the checks and the printing, which stay out of the figure.
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!errore.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(errore));
            return 1;
        }
        pagine = doc.pagine();
        if (i > 0)
            totale += ms;
        else
            std::printf("first run: %.1f ms\n", ms);
    }
    std::printf("four-wheel-drive report, full curves: %d pages, %.1f ms per report (mean of %d), %lld bytes: %s\n",
                pagine, totale / giri, giri, static_cast<long long>(QFileInfo(uscita).size()), qPrintable(uscita));
    return 0;
}
