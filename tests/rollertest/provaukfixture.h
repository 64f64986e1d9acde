#pragma once
// The UK edition of the roller test against the simulated bench under the manual clock: a
// two-axle car whose wheels slip from a share of their grip, braked as the UK run brakes.

#include "rollertest/provarulliuk.h"

#include "provafixtures.h"
#include "provacomune/scrittorereferti.h"
#include "benchsim/sospensioni.h"

#include <QDate>

// The driver's pedal of a UK axle of `caricoKg` a wheel (adhesion 0.8, slip from 72 % of
// the grip): the lock run ramps past the grip from 5 s after the motors start; the gradual
// braking (after the new start and the parasitic forces) rises to 77 % of the grip, where
// the wheels slip a little, and releases; the parking brake locks like the lock run.
inline QList<benchsim::PedaleSim> corseUK(double caricoKg, bool parcheggio)
{
    const double presa = 0.8 * caricoKg;
    benchsim::PedaleSim bloccaggio, rilascio;
    bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {9000, 1.5 * presa}};
    rilascio.pedaleN = benchsim::profiloRilascio(9000, 0.77 * presa);
    QList<benchsim::PedaleSim> corse{bloccaggio, rilascio};
    if (parcheggio)
        corse << bloccaggio;
    return corse;
}


// The main window's services with a signing key ("DIR" and "RETE": id 11111 of 15 March
// 2021) and the approval number and configuration the result files read.
class ServiziConChiave : public TSERVIZIPROVA {
public:
    void datiReferto(TDATIREFERTO& d) override
    {
        d.TIPOPFR = QStringLiteral("RB4000");
        d.OMOLOGAZIONE = QStringLiteral("OM1234");
        d.NUMSERIE = QStringLiteral("0042");
        d.DATASCADENZA = QDate(2027, 6, 30);
        d.MODALITAMCTC = QStringLiteral("DIR");
    }
    bool GET_IDCHIAVE(const QString&, const QString&, QString& id, QString& data) override
    {
        id = QStringLiteral("11111");
        data = QStringLiteral("15032021");
        return true;
    }
};


class ProvaUK : public ProvaRulli {
protected:
    TPROVARULLIUK* uk = nullptr;

    void SetUp() override
    {
        ProvaRulli::SetUp();
        nuovaUK();
    }
    void nuovaUK()
    {
        auto p = std::make_unique<TPROVARULLIUK>(programma, servizi, operatore);
        uk = p.get();
        prova = std::move(p);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
    }
    // A fresh test of the base (0), UK (1) or Serbian (2) edition, without a pedal meter.
    void nuovaEdizione(int edizione)
    {
        if (edizione == 1) {
            nuovaUK();
            return;
        }
        if (edizione == 2)
            prova = std::make_unique<TPROVARULLISERBIA>(programma, servizi, operatore);
        else
            prova = std::make_unique<TPROVARULLIBASE>(programma, servizi, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
    }
    // A two-axle car (400 kg and 300 kg a wheel) arriving after 5 s, its wheels slipping
    // from 72 % of their grip.
    void autoUK(const QString& frenostaz)
    {
        autoIdraulicaConSoglie();
        servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
        programma.STAZIONAMENTO = !frenostaz.isEmpty();
        programma.VEICOLOINESAME.FRENOSTAZ = frenostaz;
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        benchsim::VeicoloConfig c;
        c.assi = {{400, 400}, {300, 300}};
        c.inizioSlittamento = 0.72;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        veicolo->pedale(1, corseUK(400, frenostaz.contains('1')));
        veicolo->pedale(2, corseUK(300, frenostaz.contains('2')));
    }
    // The car of autoUK in a plan whose second axle's parking step follows its service step
    // with the axle still on the rollers: a plain car, or a four-wheel-drive car braking each
    // half of a service step with a lock run then a gradual braking and each half of a
    // parking step with a lock run.
    void autoUKStazionamentoDopoServizio(const QString& frenostaz, bool quattro)
    {
        autoUK(frenostaz);
        if (!quattro)
            return;
        programma.VEICOLOINESAME.VEICOLO4WD = true;
        const auto corse = [](double kg, bool parcheggio) {
            QList<benchsim::PedaleSim> c = corseUK(kg, false) + corseUK(kg, false);
            if (parcheggio)
                c << corseUK(kg, false)[0] << corseUK(kg, false)[0];
            return c;
        };
        veicolo->pedale(1, corse(400, frenostaz.contains('1')));
        veicolo->pedale(2, corse(300, frenostaz.contains('2')));
    }
    // The first lines of the prompts that keep the vehicle on the rollers or send it off
    // between entries, in order.
    QStringList restaOEsce() const
    {
        QStringList r;
        for (const QString& t : operatore.testi)
            if (t.startsWith(QLatin1String("USCIRE DAI RULLI|")) || t.startsWith(QLatin1String("NON USCIRE DAI RULLI|")))
                r << t.section(QLatin1Char('|'), 0, 0);
        return r;
    }
    // A new UK run, or a Serbian one, on a truck bench, with no pedal meter and no prompt
    // shown yet.
    void nuovaSuBancoAutocarro(bool uk)
    {
        if (uk)
            nuovaUK();
        else
            prova = std::make_unique<TPROVARULLISERBIA>(programma, servizi, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
        operatore.testi.clear();
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    }
    // The suspension test on, with panels under both sides of the first board whose
    // wheels dip to 250 kg at every run; the vehicle's compression 1400.
    std::unique_ptr<benchsim::PannelliSospensione> pannelliUK()
    {
        programma.VEICOLOINESAME.PORTCOMP = 1400;
        servizi.CONFIGURAZIONE.PROVASOSATTIVA = true;
        board1.config().periodoCampioniMs = 8;
        benchsim::ProfiloSospensione buche;
        buche.minimiKg.assign(12, 250);
        auto pannelli = std::make_unique<benchsim::PannelliSospensione>(line, board1);
        pannelli->profili(1, {buche});
        pannelli->profili(2, {buche});
        return pannelli;
    }
    // A motorcycle (200 kg and 250 kg on its left wheels, on a motorcycle bench), a
    // four-wheel-drive car or a car (400 kg and 300 kg a wheel) with a hydraulic pedal brake
    // and no parking test, whose tyres slip from `inizioSlittamento` of their grip; the slip
    // limit 30 %. The vehicle is made, not yet on the rollers; its configuration is returned.
    benchsim::VeicoloConfig veicoloUK(bool moto, bool quattro, double inizioSlittamento)
    {
        autoIdraulicaConSoglie();
        servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
        programma.STAZIONAMENTO = false;
        VEICOLO& v = programma.VEICOLOINESAME;
        benchsim::VeicoloConfig config;
        config.inizioSlittamento = inizioSlittamento;
        if (moto) {
            v.CATEGORIA = QStringLiteral("MOTO");
            v.NRUOTE = 2;
            programma.TIPOIMPIANTO = QStringLiteral("MOTO");
            config.assi = {{200, 0}, {250, 0}};
        } else {
            v.VEICOLO4WD = quattro;
            config.assi = {{400, 400}, {300, 300}};
        }
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, config);
        return config;
    }
    // The first service step of the car on the rollers, prepared, with its motors running.
    void motoriAvviati()
    {
        collega();
        clk.advance(8000);
        uk->SettaggioTESTI();
        uk->preparazionePasso();
        uk->COMMUTA_CANALE_FRENO();
        ASSERT_TRUE(uk->partenzaMotori(1));
    }
    // The first service step prepared, before its motor start.
    void passoPreparato()
    {
        collega();
        clk.advance(8000);
        uk->SettaggioTESTI();
        uk->preparazionePasso();
    }
    // The output bytes the board took, in order.
    QList<int> uscite() const
    {
        QList<int> b;
        for (const auto& e : board1.storiaUscite())
            b << e.byte;
        return b;
    }
};
