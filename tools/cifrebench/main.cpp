// Prints the height of the digits of the values an operator reads from the driver's seat,
// in a picture of the screen, for the roller test form of each edition (the braking
// screen's forces and seconds left, the Serbian ovality hold, a step summary, the final
// summary) and for the plate test form (the pedal meters): one line a value,
//   digits: <form> <screen> <phase> <label> "<text>": <ink> of <box> px (<share> %)
// The forms are opened as the program opens them, maximised over the screen; the values
// are filled in through the forms' own display calls. Given a folder, each picture measured
// is saved there as <form>_<screen>_<phase>.png.

#include "platetest/formprovapiastre.h"
#include "provacomune/riepilogo.h"
#include "provacomune/serviziprova.h"
#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "rollertest/provarullibase.h"

#include "stato/programma.h"

#include "altezzacifre.h"
#include "valoridaleggere.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString schermo()
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    return QStringLiteral("%1x%2").arg(a.width()).arg(a.height());
}

// The folder the pictures are saved in ("" none).
QString g_cartella;

void misura(QWidget& form, const char* nome, const char* fase, const std::vector<const QLabel*>& valori)
{
    QApplication::processEvents();
    const QString dove = QStringLiteral("%1 %2 %3").arg(QLatin1String(nome), schermo(), QLatin1String(fase));
    const QImage img = testutil::schermata(form);
    if (!g_cartella.isEmpty())
        img.save(QDir(g_cartella).filePath(QString(dove).replace(QLatin1Char(' '), QLatin1Char('_')) + ".png"));
    (void)testutil::cifrePiccole(img, form, dove, valori, 0);
}

void apri(QWidget& form)
{
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QApplication::processEvents();
}

void rulli(const char* nome, TFORMPROVARULLIBASE& form)
{
    form.prova().PROVATERMINATA = true;   // showing the form starts no run
    apri(form);
    misura(form, nome, "braking", mostraFrenataDaLeggere(form));
    form.mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
    if (auto* serbia = dynamic_cast<TFORMPROVARULLISERBIA*>(&form)) {
        misura(form, nome, "ovality", mostraOvalizzazioneDaLeggere(*serbia));
        form.mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
    }
    misura(form, nome, "step_summary", mostraRiepilogoPassoDaLeggere(form));
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, false);

    // A car's final summary: the front axle's load, forces and imbalance, the totals.
    TRIEPILOGOFINALE r;
    r.compilato = true;
    for (auto [cella, testo] : {std::pair{&r.PESO_SX1, "8000"}, std::pair{&r.FRENO_SX1, "2500"},
                                std::pair{&r.FRENO_DX1, "2400"}, std::pair{&r.FRENO_DISS1, "4"},
                                std::pair{&r.PESOTOTALEN, "14000"}, std::pair{&r.EFFTOTALESERVIZIO, "60"}})
        cella->testo = QString::fromLatin1(testo);
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);
    form.mostraRiepilogoFinale(r, QString());
    misura(form, nome, "final_summary",
           {form.PESO_SX1, form.FRENO_SX1, form.FRENO_DX1, form.FRENO_DISS1, form.PESOTOTALEN, form.EFFTOTALESERVIZIO});
    form.close();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1)
        g_cartella = QString::fromLocal8Bit(argv[1]);
    TPROGRAMMA programma;
    TSERVIZIPROVA servizi;
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<TFORMPROVARULLIBASE>()>>> edizioni = {
        {"base", [&] { return std::make_unique<TFORMPROVARULLIBASE>(programma, servizi); }},
        {"serbia", [&] { return std::make_unique<TFORMPROVARULLISERBIA>(programma, servizi); }},
        {"uk", [&] { return std::make_unique<TFORMPROVARULLIUK>(programma, servizi); }},
    };
    for (const auto& [nome, crea] : edizioni) {
        const std::unique_ptr<TFORMPROVARULLIBASE> form = crea();
        rulli(nome, *form);
    }

    TFORMPROVAPIASTRE piastre(programma, servizi);
    piastre.prova().PROVATERMINATA = true;
    apri(piastre);
    piastre.mostraPiattaforma(true, 4);
    piastre.mostraPedometri(true);
    piastre.valoriPedometri(123, 456);
    misura(piastre, "plate", "braking", {piastre.PEDSX, piastre.PEDDX});
    piastre.close();
    QApplication::processEvents();
    return 0;
}
