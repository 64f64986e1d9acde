// The wait for the camera after the service run of an official test, on new plate boards
// simulated under the manual clock: the front plates (1, 2) on the board at address 2, the
// rear plates (3, 4) on the board at address 8. While the camera is awaited the plates are
// weighed again; a board that falls silent meanwhile, or answers only with damaged frames,
// or does so during the first weighing, reads 0 kg for its plates and must not pass for the
// vehicle leaving: the wait ends as the camera makes it end and the test goes on. A car that
// drives off the plates is still a vehicle that left.
#include "provacompletafixture.h"

#include <QDir>
#include <QFile>

namespace attesafoto {
namespace {

using Guasto = benchsim::CameraScript::Guasto;

enum class Silenzio { Nessuno, Tutte, Posteriore };
// How a board that fails answers: not at all, or with frames that are damaged.
enum class Trama { Assente, ChecksumErrato, Corta };
enum class Esito { Foto, Timeout, VeicoloUscito, Esc };

struct Caso {
    const char* nome;
    Silenzio silenzio;             // the boards that fall silent
    bool dalPrimoPeso;             // silent from the step's summary on (the first weighing),
                                   // else from the camera's request on
    qint64 silenzioMs;             // how long they stay silent
    Guasto camera;
    int presaDopoMs;               // the camera takes a request only once it waited this long
    qint64 partenzaMs;             // the car drives off this long after the request; -1: stays
    qint64 escMs;                  // Esc this long after the request; -1: none
    Esito esito;
    qint64 minMs, maxMs;           // from the request to the outcome
    Trama trama = Trama::Assente;  // what the failing boards send
};

class AttesaFotoPiastre : public ProvaCompletaPiastre {
protected:
    void SetUp() override
    {
        ProvaCompletaPiastre::SetUp();
        // Plates 1 and 2 on board 2 (inputs 1-4), plates 3 and 4 on board 8 (inputs 1-4).
        board.config().gruppoA.clear();
        boardDx.config().gruppoA.clear();
        benchsim::configuraCanaliPiastre(board, 1, 4, cellaUnitaria(), cellaUnitaria());
        benchsim::configuraCanaliPiastre(boardDx, 5, 4, cellaUnitaria(), cellaUnitaria());
        const auto mappa = [this] {
            for (int ch = 1; ch <= 8; ++ch) {
                cypress.canaliINDIRIZZO[ch] = ch <= 4 ? 2 : 8;
                cypress.canaliHARDWARE[ch] = ch <= 4 ? ch : ch - 4;
            }
        };
        mappa();
        servizi.suApplica = mappa;
        // Each weighing traces the plates it weighs.
        cypress.logFlag = true;
    }

    // The boards `s` failing from `daMs` (clock time) for `perMs`: silent, or answering every
    // request with a damaged frame.
    void silenzio(Silenzio s, qint64 daMs, qint64 perMs, Trama trama = Trama::Assente)
    {
        if (s == Silenzio::Nessuno)
            return;
        benchsim::BoardFault f = trama == Trama::ChecksumErrato ? benchsim::BoardFault::damagedChecksum()
                                 : trama == Trama::Corta        ? benchsim::BoardFault::shortPacket(1)
                                                                : benchsim::BoardFault::silence();
        f.fromMs = daMs;
        if (s == Silenzio::Tutte)
            board.setFault(0, f);
        boardDx.setFault(0, f);
        m_fineSilenzio = clk.schedule(daMs + perMs, [this] {
            m_fineSilenzio = 0;
            board.clearFaults();
            boardDx.clearFaults();
        });
    }
    // Every board answering again.
    void rispondono()
    {
        if (m_fineSilenzio)
            clk.cancel(m_fineSilenzio);
        m_fineSilenzio = 0;
        board.clearFaults();
        boardDx.clearFaults();
    }
    quint64 m_fineSilenzio = 0;

    // The weighings made while the camera was awaited: each traces the plates it weighs.
    static int pesateInAttesa(const QString& log)
    {
        const qsizetype da = log.indexOf("Inzio attesa eliminazione file clk");
        const qsizetype a = log.indexOf("Prova eseguita", da);
        return da < 0 ? 0 : static_cast<int>(log.mid(da, a < 0 ? -1 : a - da).count("Vuvived 1 attiva"));
    }

    // The camera of an official test, with the fault `guasto`, for a case of its own: its
    // folder and the output folder emptied, the trace removed.
    std::unique_ptr<CameraAlBanco> cameraNuova(Guasto guasto)
    {
        for (const char* cartella : {"/webcam", "/out"})
            QDir(home + cartella).removeRecursively();
        QFile::remove(home + "/error.log");
        return cameraConGuasto(guasto);
    }

    // The car's four wheels from `t0`, on the plates until `partenza` (clock time).
    void ruote(qint64 t0, qint64 partenza)
    {
        for (int k = 1; k <= 4; ++k)
            benchsim::ruotaSuPiastra(line.scenario(), {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, partenza,
                                                       k <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
    }
};

} // namespace

TEST_F(AttesaFotoPiastre, SilentOrDamagedBoardsInTheCameraWaitAreNoVehicleLeaving)
{
    const qint64 kLetturaMuta = 6100;              // one plate read that gets no answer
    const qint64 kPesoMuto = 4 * kLetturaMuta;     // a weighing of four silent plates
    const Caso casi[] = {
        {"every board silent 10 s, the camera on time", Silenzio::Tutte, false, 10000, Guasto::Nessuno, 0, -1, -1,
         Esito::Foto, 0, 10000 + kPesoMuto},
        {"the rear board silent 10 s, the camera on time", Silenzio::Posteriore, false, 10000, Guasto::Nessuno, 0, -1,
         -1, Esito::Foto, 0, 10000 + kPesoMuto},
        {"every board silent 10 s, the camera slow", Silenzio::Tutte, false, 10000, Guasto::Nessuno, 12000, -1, -1,
         Esito::Foto, 12000, 12000 + kPesoMuto},
        {"the rear board silent 10 s, the camera slow", Silenzio::Posteriore, false, 10000, Guasto::Nessuno, 12000, -1,
         -1, Esito::Foto, 12000, 12000 + kPesoMuto},
        {"every board silent throughout, the camera never takes it", Silenzio::Tutte, false, 60000, Guasto::MaiPrende, 0,
         -1, -1, Esito::Timeout, 15000, 16000 + kPesoMuto},
        {"the rear board silent throughout, the camera never takes it", Silenzio::Posteriore, false, 60000,
         Guasto::MaiPrende, 0, -1, -1, Esito::Timeout, 15000, 16000 + kPesoMuto},
        {"every board silent in the first weighing, the camera on time", Silenzio::Tutte, true, 10000, Guasto::Nessuno,
         0, -1, -1, Esito::Foto, 0, 3000},
        {"every board silent in the first weighing, the camera never takes it", Silenzio::Tutte, true, 10000,
         Guasto::MaiPrende, 0, -1, -1, Esito::Timeout, 15000, 17000},
        {"the car drives off, the camera never takes it", Silenzio::Nessuno, false, 0, Guasto::MaiPrende, 0, 5000, -1,
         Esito::VeicoloUscito, 5000, 6000},
        {"the rear board silent 7 s, then the car drives off", Silenzio::Posteriore, false, 7000, Guasto::MaiPrende, 0,
         9000, -1, Esito::VeicoloUscito, 9000, 10000},
        {"every board answers with bad checksums 10 s, the camera on time", Silenzio::Tutte, false, 10000,
         Guasto::Nessuno, 0, -1, -1, Esito::Foto, 0, 10000 + kPesoMuto, Trama::ChecksumErrato},
        {"the rear board's replies short 10 s, the camera slow", Silenzio::Posteriore, false, 10000, Guasto::Nessuno,
         12000, -1, -1, Esito::Foto, 12000, 12000 + kPesoMuto, Trama::Corta},
        {"the rear board answers with bad checksums throughout, the camera never takes it", Silenzio::Posteriore, false,
         60000, Guasto::MaiPrende, 0, -1, -1, Esito::Timeout, 15000, 16000 + kPesoMuto, Trama::ChecksumErrato},
        {"every board's replies short in the first weighing, the camera never takes it", Silenzio::Tutte, true, 10000,
         Guasto::MaiPrende, 0, -1, -1, Esito::Timeout, 15000, 17000, Trama::Corta},
        {"bad checksums from the rear board 7 s, then the car drives off", Silenzio::Posteriore, false, 7000,
         Guasto::MaiPrende, 0, 9000, -1, Esito::VeicoloUscito, 9000, 10000, Trama::ChecksumErrato},
        // Last: Esc leaves the car on the plates.
        {"every board silent, Esc in the weighing", Silenzio::Tutte, false, 60000, Guasto::MaiPrende, 0, -1, 3000,
         Esito::Esc, 3000, 3000 + kLetturaMuta},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<CameraAlBanco> banco = cameraNuova(c.camera);
        banco->camera.script.presaDopoMs = c.presaDopoMs;
        OperatorePiastre op;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, op);
        TPROVAPIASTRE* prova = p.get();
        int passaggi = 0;
        qint64 inizio = -1, richiesta = -1, esito = -1;
        const auto esitoOra = [&] {
            if (richiesta >= 0 && esito < 0)
                esito = clk.nowMs();
        };
        op.suTesto = [&](const QString& t1, const QString& t2, const QString&) {
            if (t1 == "ESECUZIONE PROVA") {
                ++passaggi;
                inizio = clk.nowMs();
                ruote(inizio, inizio + 200000);
            }
            if (t1 == "ELABORAZIONE DATI ESEGUITA" && passaggi == 1 && c.dalPrimoPeso && richiesta < 0)
                silenzio(c.silenzio, clk.nowMs(), c.silenzioMs, c.trama);
            if (t2 == "Acquisizione Targa in corso..." && richiesta < 0) {
                richiesta = clk.nowMs();
                if (!c.dalPrimoPeso)
                    silenzio(c.silenzio, richiesta, c.silenzioMs, c.trama);
                if (c.partenzaMs >= 0)
                    ruote(inizio, richiesta + c.partenzaMs);
                if (c.escMs >= 0)
                    clk.schedule(richiesta + c.escMs, [prova] { prova->ESC(); });
            }
            if (t1 == "Targa acquisita")
                esitoOra();
        };
        op.suConsenso = [&](const QString&) { esitoOra(); };
        // The operator answers "no" to every question and advances wherever he can.
        eseguiAvanzando(clk, *p, op);
        banco.reset();
        rispondono();
        // Esc asks nothing: the outcome is the test's return.
        if (c.esito == Esito::Esc && esito < 0)
            esito = clk.nowMs();

        const std::string tutto = (op.testi.join("\n") + "\n" + op.messaggi.join("\n")).toStdString();
        const QString log = QString::fromLatin1(testutil::readFile(home + "/error.log"));
        ASSERT_GE(richiesta, 0) << tutto;
        ASSERT_GE(esito, 0) << tutto;
        EXPECT_GE(esito - richiesta, c.minMs);
        EXPECT_LE(esito - richiesta, c.maxMs);
        const bool uscito = op.messaggi.contains("Veicolo uscito dalle piattaforma|Ripetere la prova?");
        EXPECT_EQ(uscito, c.esito == Esito::VeicoloUscito) << tutto;
        switch (c.esito) {
        case Esito::Foto:
            EXPECT_TRUE(op.mostrato("Targa acquisita|Targa riconosciuta| ")) << tutto;
            EXPECT_TRUE(log.contains("file clk eliminato")) << log.toStdString();
            break;
        case Esito::Timeout:
            EXPECT_TRUE(op.messaggi.contains("ERRORE DI TIMEOUT|Si vuole ripetere il test?")) << tutto;
            EXPECT_TRUE(log.contains("Superati secondi attesa")) << log.toStdString();
            break;
        case Esito::VeicoloUscito:
            EXPECT_TRUE(log.contains("Uscita attesa per veicolo uscito")) << log.toStdString();
            break;
        case Esito::Esc:
            EXPECT_TRUE(log.contains("Prova interrotta")) << log.toStdString();
            break;
        }
        if (c.esito == Esito::Foto || c.esito == Esito::Timeout) {
            // The test goes on: the parking run, then the final summary.
            EXPECT_EQ(passaggi, 2) << tutto;
            EXPECT_TRUE(p->PROVATERMINATA) << tutto;
            EXPECT_TRUE(p->codiceErrore.isEmpty());
            EXPECT_TRUE(op.finale.compilato);
        } else if (c.esito == Esito::VeicoloUscito) {
            // "No" to the repeat: the test ends early with its reason.
            EXPECT_EQ(passaggi, 1);
            EXPECT_TRUE(p->PROVATERMINATA);
            EXPECT_EQ(p->codiceErrore, QStringLiteral("Errata conduzione della prova freni"));
        } else {
            EXPECT_EQ(passaggi, 1);
            EXPECT_FALSE(p->PROVATERMINATA);
            EXPECT_TRUE(p->codiceErrore.isEmpty());
            EXPECT_GE(op.chiusure, 1);
        }
        EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR")) << "nothing is written before F4";
        // While the camera keeps the request the plates are weighed again, also after a first
        // weighing that met a silent board (that one is compared with none).
        if (c.esito != Esito::Esc && (c.camera == Guasto::MaiPrende || c.presaDopoMs > 0)) {
            EXPECT_GE(pesateInAttesa(log), 1) << log.toStdString();
        }
    }
}

// The camera takes the request in the very pass in which the car drives off the plates, or
// the operator presses Esc: the wait for the camera ends on the car (or the Esc), and the
// wait for its answer, the request being taken, is still begun and ended in the trace (it
// ends at once).
TEST_F(AttesaFotoPiastre, ARequestTakenAsTheWaitEndsStillAwaitsTheAnswer)
{
    struct CasoPresa {
        const char* nome;
        bool esc;                  // Esc, else the car drives off
        const char* fineAttesa;    // the trace that ends the wait for the camera
    };
    const CasoPresa casi[] = {
        {"the car drives off", false, "Uscita attesa per veicolo uscito"},
        {"Esc", true, "Prova interrotta"},
    };
    for (const CasoPresa& c : casi) {
        SCOPED_TRACE(c.nome);
        // The camera stand-in never takes a request: the test takes it, at the moment chosen.
        std::unique_ptr<CameraAlBanco> banco = cameraNuova(Guasto::MaiPrende);
        const QString cam = programma.MCTC_DIR_WEBCAM;
        OperatorePiastre op;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, op);
        TPROVAPIASTRE* prova = p.get();
        qint64 inizio = -1, richiesta = -1;
        bool presa = false;
        op.suTesto = [&](const QString& t1, const QString& t2, const QString& t3) {
            if (t1 == "ESECUZIONE PROVA") {
                inizio = clk.nowMs();
                ruote(inizio, inizio + 200000);
            }
            if (t2 != "Acquisizione Targa in corso...")
                return;
            if (richiesta < 0) {
                richiesta = clk.nowMs();
                return;
            }
            // A pass of the wait begins (its dots): the request goes, and the car or the Esc
            // with it.
            if (!presa && t3 != " " && clk.nowMs() - richiesta >= 2000) {
                presa = true;
                EXPECT_TRUE(QFile::remove(cam + "/200123.CLK"));
                if (c.esc)
                    prova->ESC();
                else
                    ruote(inizio, clk.nowMs());
            }
        };
        eseguiAvanzando(clk, *p, op);
        banco.reset();

        ASSERT_TRUE(presa) << op.testi.join("\n").toStdString();
        const QString log = QString::fromLatin1(testutil::readFile(home + "/error.log"));
        qsizetype da = log.indexOf("Inzio attesa eliminazione file clk");
        ASSERT_GE(da, 0) << log.toStdString();
        for (const char* riga : {c.fineAttesa, "Attesa presenza file fot", "Fine Attesa presenza file fot"}) {
            const qsizetype i = log.indexOf(QLatin1String(riga), da);
            EXPECT_GT(i, da) << riga << "\n" << log.toStdString();
            da = std::max(da, i);
        }
        // The outcome is the car's, or the Esc's: no camera time-out.
        EXPECT_EQ(op.messaggi.contains("Veicolo uscito dalle piattaforma|Ripetere la prova?"), !c.esc)
            << op.messaggi.join("\n").toStdString();
        EXPECT_FALSE(op.messaggi.contains("ERRORE DI TIMEOUT|Si vuole ripetere il test?"));
    }
}

} // namespace attesafoto
