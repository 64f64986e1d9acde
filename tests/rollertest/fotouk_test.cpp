// The plate read by the camera program after a UK roller test's second-axle service entry,
// against the simulated bench and the camera stand-in under the manual clock: the request
// carries the forces and masses the UK keeps under its curve vectors.

#include "provaukfixture.h"

#include "fotocamerafixture.h"

#include <QDir>

class FotoUK : public ProvaUK {
protected:
    CameraInAscolto ascolto{clk};
    const QString& cam = ascolto.cam;
    const QString& uscita = ascolto.uscita;

    void SetUp() override
    {
        ProvaUK::SetUp();
        ascolto.prepara(cartella);
    }
    // The UK two-axle car with `frenostaz`, official in protocol 200, through the whole test.
    void esegui(const QString& frenostaz)
    {
        autoUK(frenostaz);
        ascolto.targaUfficiale(programma, cartella);
        ascolto.nuova();
        nuovaUK();
        operatore.suTesto = [this](const QString& a, const QString& b, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
            ascolto.suTesto(a, b);
        };
        prova->esegui();
        operatore.suTesto = {};
    }
    // The value of `chiave` in the request the camera took.
    QString valore(const char* chiave) const
    {
        for (const QByteArray& riga : ascolto.camera->ultimaRichiesta().split('\n'))
            if (riga.startsWith(QByteArray(chiave) + '='))
                return QString::fromLatin1(riga.mid(static_cast<int>(qstrlen(chiave)) + 1).trimmed());
        return QStringLiteral("<none>");
    }
};

TEST_F(FotoUK, TheRequestCarriesTheSecondAxlesServiceForces)
{
    // Element 2 is the first axle's parking braking (plan "1") or never filled (no parking
    // test, or parking on the second axle, which is vector 4): the request reads element 3
    // in every plan, and the camera's echo of it is accepted.
    struct Caso {
        const char* frenostaz;
        bool elemento2Pieno;   // element 2 holds a braking of its own
    };
    const Caso casi[] = {{"", false}, {"1", true}, {"2", false}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.frenostaz);
        operatore.testi.clear();
        operatore.fotoTarga.clear();
        operatore.consensi.clear();
        esegui(QLatin1String(c.frenostaz));
        ASSERT_TRUE(prova->PROVATERMINATA);
        ASSERT_EQ(ascolto.camera->richiestePrese(), 1);
        const auto& R = prova->RISULTATIVEICOLO;
        ASSERT_GT(R[3].FRENOSX, 0);
        ASSERT_GT(R[3].FRENODX, 0);
        EXPECT_EQ(R[2].FRENOSX > 0, c.elemento2Pieno);
        EXPECT_EQ(valore("ForzaFrenanteSingolaSx"), QString::number(R[3].FRENOSX));
        EXPECT_EQ(valore("ForzaFrenanteDx"), QString::number(R[3].FRENODX));
        EXPECT_EQ(valore("TargaNominale"), QStringLiteral("AB123CD"));
        EXPECT_FALSE(operatore.fotoTarga.isEmpty());
        EXPECT_FALSE(operatore.testi.join('\n').contains(QStringLiteral("Freni massimi ricevuti non coincidenti")));
        EXPECT_TRUE(operatore.consensi.isEmpty()) << operatore.consensi.join("|").toStdString();
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}
