#pragma once
// The screens of a roller test form whose values an operator reads from the driver's seat,
// filled as a run fills them: the braking screen's forces and seconds left, a service
// step's summary and the Serbian ovality hold. Shared by the tests of their size and the
// tool that measures it (tools/cifrebench).

#include "rollertest/esito.h"
#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"

#include <QLabel>
#include <QString>

#include <tuple>
#include <vector>

// The braking screen shown with both forces, the bars, the imbalance and the seconds left;
// the values read.
inline std::vector<const QLabel*> mostraFrenataDaLeggere(TFORMPROVARULLIBASE& form)
{
    form.mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, true);
    form.AGGIORNA_INDICATORE(1, 3456);
    form.AGGIORNA_LANCETTA(1, 3398);
    form.AGGIORNA_BARRA_1(312);
    form.AGGIORNA_BARRA_2(345);
    form.mostraDissimetria(QStringLiteral("2 %"), true);
    form.mostraSecondi(QStringLiteral("12 s"));
    return {form.LabelFrenoSX, form.LabelFrenoDX, form.lblSecondi};
}

// A passed service step's summary with its efficiency, imbalance and pedal force shown;
// the values read.
inline std::vector<const QLabel*> mostraRiepilogoPassoDaLeggere(TFORMPROVARULLIBASE& form)
{
    TRIEPILOGOPASSO passo;
    passo.aggiornato = true;
    for (auto [didascalia, valore, testo, cifra] :
         {std::tuple{&passo.RIEPILOGO_EFFICIENZA, &passo.EFFICIENZA_SERV, "EFFICIENZA SERVIZIO:", "61"},
          std::tuple{&passo.RIEPILOGO_DISSIMMETRIA, &passo.DISSIMMETRIA_ASSE, "DISSIMMETRIA:", "4(20)"},
          std::tuple{&passo.SFORZO1LABEL, &passo.SFORZO1, "PEDALE", "250"}}) {
        didascalia->visibile = valore->visibile = true;
        didascalia->testo = QString::fromLatin1(testo);
        valore->testo = QString::fromLatin1(cifra);
        valore->aspetto = TASPETTO::Superato;
    }
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, true);
    form.mostraRiepilogoPasso(passo);
    return {form.EFFICIENZA_SERV, form.DISSIMMETRIA_ASSE, form.SFORZO1};
}

// The Serbian ovality hold on the left brake, both forces and the count-down shown; the
// values read.
inline std::vector<const QLabel*> mostraOvalizzazioneDaLeggere(TFORMPROVARULLISERBIA& form)
{
    form.impostaOvalizzazione(2000, 2600, true, true, QStringLiteral("FRENO SX"));
    form.mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, true);
    form.mostraOvalizzazione(2345.0, 2298.0, 300, 0, QStringLiteral("12 s"), 3);
    return {form.valoreOvaFrenoSX, form.valoreOvaFrenoDX, form.cronometro};
}
