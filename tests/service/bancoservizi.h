#pragma once
// The board client and the program state of the service tests: the example cells, the
// motor outputs 1/2/4/8 and double speed 16, rollers of 200 mm and sensing rolls of 50 mm
// with four holes, boards at addresses 1 and 2 on COM5 (motors on 1), logs in `cartella`,
// debug mode on (the motor panel of the diagnostics is shown).

#include "instruments/connectscheda.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"

#include "testutil.h"

#include "../instruments/boardfixtures.h"
#include "../instruments/uscitesulfilo.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

inline void bancoServizi(TconnectScheda& scheda, TPROGRAMMA& programma, TSERVIZIPROVA& servizi, const QString& cartella)
{
    celleEsempio(scheda);
    scheda.PARTENZA_RULLO_SX_AVANTI = 1;
    scheda.PARTENZA_RULLO_SX_INDIETRO = 2;
    scheda.PARTENZA_RULLO_DX_AVANTI = 4;
    scheda.PARTENZA_RULLO_DX_INDIETRO = 8;
    scheda.IMPOSTA_DOPPIA_VELOCITA = 16;
    scheda.canalePesoTOT = QStringLiteral("1");
    scheda.settaRulli(4, 4, 200, 50);
    scheda.logFolder = cartella;
    scheda.logFlag = false;
    programma.cypress = &scheda;
    programma.EXE_DIR = cartella;
    programma.INDIRIZZOBANCO1 = QStringLiteral("1");
    programma.INDIRIZZOBANCO2 = QStringLiteral("2");
    programma.INDIRIZZOMOTORI = QStringLiteral("1");
    programma.BAUDRATE = 115200;
    programma.FLAGDEBUG = true;
    servizi.CONFIGURAZIONE.NUMPORTA = 5;
    servizi.CARTELLALAVORO = cartella;
}

// The services of a service form that record what it stores in the parameter store, with
// a translation table of `traduzioni` (empty: every text as written).
class ServiziRegistrati : public TSERVIZIPROVA {
public:
    QStringList scritture;
    QHash<QString, QString> traduzioni;
    void writeEntryValue(const QString& s, const QString& e, const QString& v) override { scritture << s + "/" + e + "=" + v; }
    QString TRADUCI(const QString& t) override { return traduzioni.value(t, t); }
};

// The simulated roller bench of the service tests under the manual clock: boards 1 and 2
// with the example cells on the line "COM5", the board client and the program state set
// up by `bancoServizi` with their logs in a fresh folder, and a vehicle made by the test.
class BancoRulliServizi : public ::testing::Test {
protected:
    explicit BancoRulliServizi(const char* nomeCartella) : cartella(testutil::freshDir(QLatin1String(nomeCartella))) {}

    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    std::unique_ptr<benchsim::VeicoloSuiRulli> veicolo;
    std::unique_ptr<TconnectScheda> scheda = std::make_unique<TconnectScheda>();
    TPROGRAMMA programma;
    ServiziRegistrati servizi;
    QString cartella;

    void SetUp() override
    {
        for (benchsim::ControllerBoard* b : {&board1, &board2})
            celleEsempio(*b);
        bancoServizi(*scheda, programma, servizi, cartella);
    }

    // The electric brake of a truck bench on the client and the motor board (board 1): a
    // motor start releases it a second before the motor bits.
    void frenoElettrico()
    {
        scheda->flagGestioneFrenoElettrico = true;
        scheda->FRENO_ELETTRICO_ATTIVO = kBitFrenoElettrico;
        board1.config().frenoElettrico = true;
    }

    // When the first output request with no motor bit reached address 1 at or after `da`.
    std::optional<qint64> fermataDopo(qint64 da) const { return fermataSulFilo(line, da); }
    bool avvioDopo(qint64 da) const { return avvioSulFilo(line, da); }
};
