#pragma once
// The controls of a truck roller bench against the simulated bench inside the process,
// under the manual clock: the left bench board (and the motor board) at address 1, the
// right bench board at address 2, a truck axle that drives on when told, and a view that
// records what the form would show.

#include "service/controlli.h"

#include "instruments/connectscheda.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"

#include "testutil.h"
#include "bancoservizi.h"

#include <QMap>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

class VistaRegistrata : public TVISTACONTROLLI {
public:
    QStringList messaggi;
    QMap<QString, QString> valori;
    QMap<QString, Aspetto> aspetti;
    QMap<QString, bool> lampade;
    QStringList memo;
    void messaggio(const QString& t) override { messaggi << t; }
    void pulsanti(const QStringList&) override {}
    void valore(const QString& n, const QString& t, Aspetto a) override
    {
        valori[n] = t;
        aspetti[n] = a;
    }
    void lampada(const QString& n, bool v) override { lampade[n] = v; }
    void rigaMemo(const QString& r) override { memo << r; }
};

class ControlliBanco : public BancoRulliServizi {
protected:
    ControlliBanco() : BancoRulliServizi("controlli") {}

    VistaRegistrata vista;
    std::unique_ptr<TCONTROLLI> controlli;

    void SetUp() override
    {
        BancoRulliServizi::SetUp();
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.TIPOSCHEDA = 1;
        // A run that never ends fails instead of hanging.
        clk.scheduleIn(3600 * 1000, [this] {
            ADD_FAILURE() << "the control did not end";
            if (controlli)
                controlli->ESC();
        });
    }
    void TearDown() override
    {
        controlli.reset();
        veicolo.reset();
    }

    // A truck axle of `kg` per wheel that drives on `arrivoMs` after now.
    void asse(double kg, qint64 arrivoMs, double aderenza = 0.8)
    {
        benchsim::VeicoloConfig c;
        c.assi = {{kg, kg}};
        c.aderenza = aderenza;
        c.arrivoMs = -1;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + arrivoMs);
    }
    void crea(int modo)
    {
        controlli = std::make_unique<TCONTROLLI>(programma, servizi, *scheda, vista);
        controlli->TIPOTEST = static_cast<quint8>(modo);
        controlli->attiva();
    }
    QString log(const char* nome) const { return QString::fromLatin1(testutil::readFile(cartella + "/" + nome)); }
    int motori() const { return board1.uscite() & 0x0F; }
    // The first time the motors ran (both motor bits set when `entrambi`).
    std::optional<qint64> motoriAccesi(bool entrambi = false) const
    {
        for (const benchsim::UsciteEvento& e : board1.storiaUscite())
            if (entrambi ? (e.byte & 0x05) == 0x05 : (e.byte & 0x0F) != 0)
                return e.atMs;
        return std::nullopt;
    }
};
