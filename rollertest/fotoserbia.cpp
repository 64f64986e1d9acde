// The plate read by the camera program after a step of the Serbian roller test.

#include "rollertest/fotoserbia.h"
#include "rollertest/provarulliserbia.h"

#include "instruments/connectped.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/fileutil.h"
#include "platform/serialport.h"
#include "vehicle/conversioni.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

int elementoForzeFotoSerbia(const VEICOLO& v, bool stazionamento)
{
    return v.FRENOSTAZ.contains(QLatin1Char('1')) && stazionamento ? 3 : 2;
}

TRICHIESTAFOTO richiestaFotoRulli(const VEICOLO& v, const TRISULTATIASSE& r)
{
    const QString& ci = v.CATEGORIAINT;
    const bool treRuote = ci == QLatin1String("L2e") || ci == QLatin1String("L5e");
    const bool unaTraccia = ci == QLatin1String("L1e") || ci == QLatin1String("L3e") || ci == QLatin1String("L4e");
    TRICHIESTAFOTO q;
    q.forza1 = r.FRENOSX;
    if (!unaTraccia && (!treRuote || v.ASSERUOTASINGOLA == 1))
        q.forza2 = r.FRENODX;
    q.targa = v.TARGA;
    q.dataPrimaImm = v.DATAPRIMAIMM == 0 ? QString() : DATA_A_STRINGA(v.DATAPRIMAIMM);
    q.categoriaInt = ci;
    q.codiceCic = v.CODICECIC;
    if (v.CATEGORIA == QLatin1String("MOTO"))
        q.asseRuotaSingola = v.ASSERUOTASINGOLA > 0 && treRuote ? QString::number(v.ASSERUOTASINGOLA) : QString();
    q.asseRuotaSingolaInFondo = true;
    return q;
}

int TPROVARULLISERBIA::elementoForzeFoto() const
{
    return elementoForzeFotoSerbia(programma.VEICOLOINESAME, programma.STAZIONAMENTO);
}

namespace {

const std::array<QString, 4> kTastiDopoFoto{QStringLiteral("F1 - RIPETI"), QStringLiteral(" "),
                                           QStringLiteral("F3 - AVANTI"), QStringLiteral("F4 - USCITA")};

} // namespace

QByteArray TPROVARULLISERBIA::fotoRisposta()
{
    // The answer copied into the program folder, its photo decoded into referto.jpg there;
    // both removed once the picture is read.
    const QString risposta = rispostaPresente(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO);
    const QDir cartella(programma.EXE_DIR);
    const QString copia = cartella.filePath(QFileInfo(risposta).fileName());
    const QString referto = cartella.filePath(QStringLiteral("referto.jpg"));
    QByteArray foto;
    if (!risposta.isEmpty() && !programma.EXE_DIR.isEmpty()) {
        QFile::remove(copia);
        if (QFile::copy(risposta, copia) && servizi.CREA_FOTO_DAFILE(copia, referto)) {
            QFile f(referto);
            if (f.open(QIODevice::ReadOnly))
                foto = f.read(kFotoMassimaByte);
        }
        QFile::remove(referto);
        QFile::remove(copia);
    }
    return foto;
}

bool TPROVARULLISERBIA::riconoscimentoTarga()
{
    FLAG_RICONOSCIMENTO_TARGA = false;
    const bool webcam = servizi.CONFIGURAZIONE.ABILITAWEBCAM;
    const QString prot = programma.PROTOCOLLO;
    if (!(webcam || programma.VERSIONE_FIRMWARE == 200) || !provaCorrente().ACQUISIZIONETARGA || prot.isEmpty()
        || !(webcam || (prot.size() >= 3 && prot.at(2) == QLatin1Char('0'))))
        return false;
    const VEICOLO& v = programma.VEICOLOINESAME;
    platform::Clock& orologio = platform::clock();
    bool ripeti = false;
    const auto tasti = [this] {
        VISUALIZZA_PULSANTI(kTastiDopoFoto[0], kTastiDopoFoto[1], kTastiDopoFoto[2], kTastiDopoFoto[3]);
    };
    const auto chiediRipetere = [&](const QString& msg1, const QString& msg2) {
        if (consenso_proseguire(msg1, msg2) == 1)
            return ripeti = true;
        return false;
    };
    const auto fine = [this] {
        VISUALIZZA_AVVIOPROVA(QString(), QString(), QString());
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, true);
    };

    // The booking number names the camera files and the plate goes into the request: a
    // value that could reach another folder or break the request's lines is refused.
    for (const QString& nome : {prot, v.TARGA}) {
        const QString errore = platform::checkOutsideName(nome);
        if (!errore.isEmpty()) {
            tracciaSempre(QStringLiteral("Acquisizione targa rifiutata: ") + errore);
            vista.messaggio(errore);
            tasti();
            return false;
        }
    }

    const qint64 attesa = esisteFileLavoro(QStringLiteral("clk.psw")) ? 60000 : 15000;
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, false);
    NASCONDI_PULSANTI();
    VISUALIZZA_AVVIOPROVA(QStringLiteral("Attendere"), QStringLiteral("Acquisizione Targa in corso..."), QString());
    const int elemento = std::clamp(elementoForzeFoto(), 1, MAXPROVEDAFARE);
    const TRICHIESTAFOTO richiesta = richiestaFotoRulli(v, RISULTATIVEICOLO[static_cast<std::size_t>(elemento)]);

    TPROCEDURAFOTO proc;
    proc.cartellaCamera = programma.MCTC_DIR_WEBCAM;
    proc.cartellaProgramma = programma.EXE_DIR;
    proc.cartellaUscita = programma.MCTC_DIR_OUT_PFR;
    proc.protocollo = prot;
    proc.attesaMs = attesa;
    proc.attiva = [this] { return PROVAPFRATTIVA && !inChiusura(); };
    // Once the request is with the camera, the left bench board goes to the weight channels
    // (as before a weighing), where the vehicle's presence is read during the wait.
    proc.dopoConsegna = [this] {
        if (commutazione != QLatin1String("PESO") && cypress)
            commutaCanalePesoPasso(true);
    };
    const bool moto = v.CATEGORIA == QLatin1String("MOTO");
    // Whether a sound read of the bench's inputs shows the vehicle gone; a read without a
    // sound reply shows nothing. Mends a plainly wrong result: a read that met a silent board (or a damaged
    // reply) gave "no presence", and one lost reply asked "Veicolo uscito dai rulli" and,
    // answered "no", ended the test as "Errata conduzione della prova freni" with the
    // vehicle still on the rollers. A failed read says nothing of the vehicle; the camera
    // ends the wait as it does when the vehicle stays.
    const auto assenzaLetta = [this] {
        const QString& b1 = programma.INDIRIZZOBANCO1;
        if (autocarro() && programma.TIPOSCHEDA > 0) {
            // A two-board truck bench: each board carries its own side's presence, the left
            // board the value 2, the right board the value 1 (the left board's value 1 is no
            // wheel). Mends a plainly wrong result: both values read on the left board gave
            // "no presence" at the first read, under a truck standing on both sides.
            if (cypress->leggiStatoInput(b1) && (cypress->statoInput & 2) == 0)
                return true;
            return PROVAPFRATTIVA && cypress->leggiStatoInput(programma.INDIRIZZOBANCO2)
                   && (cypress->statoInput & 1) == 0;
        }
        return cypress->leggiStatoInput(b1) && (cypress->statoInput & 3) != 3;
    };
    proc.veicoloUscito = [&] {
        // Mends a plainly wrong result: a test stopped meanwhile (Esc, F4) is no vehicle that left. The stop
        // may come while the presence is read (a reading crossed by the motors' stop reads
        // as no presence) or as the vehicle drives off, and the Esc would become an early end
        // of the test with "Errata conduzione della prova freni", for the operator to deliver.
        if (moto || !cypress || !PROVAPFRATTIVA)
            return false;
        if (!assenzaLetta() || !PROVAPFRATTIVA)
            return false;
        traccia(QStringLiteral("Peso Veicolo attesa clk: Mancanza presenza"));
        return true;
    };
    proc.avanzamento = [this](const QString& riga3) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("Attendere"), QStringLiteral("Acquisizione Targa in corso..."), riga3);
    };
    proc.traccia = [this](const QString& riga) { traccia(riga); };
    const TRISULTATOFOTO ris = proc.esegui(richiesta);
    uscitaVeicoloFoto = ris.esito == TESITOFOTO::VeicoloUscito;
    if (ris.rispostaLetta && PROVAPFRATTIVA)
        VISUALIZZA_AVVIOPROVA(QStringLiteral("Targa acquisita"), QString(), QString());

    switch (ris.esito) {
    case TESITOFOTO::ForzeDiverse:
        VISUALIZZA_AVVIOPROVA(QStringLiteral("Foto acquisita"), QStringLiteral("Freni massimi ricevuti non coincidenti"),
                              QString());
        attendi(2000);
        ripeti = true;
        break;
    case TESITOFOTO::Acquisita: {
        FLAG_RICONOSCIMENTO_TARGA = true;
        const TRISPOSTAFOTO& r = ris.risposta;
        const bool accettata = r.riconosciuta();
        VISUALIZZA_AVVIOPROVA(QStringLiteral("Targa acquisita"),
                              accettata ? QStringLiteral("Targa riconosciuta") : QStringLiteral("Targa non riconosciuta"),
                              QString());
        QColor fondo(Qt::red), testo(Qt::yellow);
        if (accettata && r.targaRiconosciuta == v.TARGA) {
            fondo = Qt::green;
            testo = Qt::white;
        } else if (accettata) {
            fondo = Qt::yellow;
            testo = Qt::black;
        }
        attendi(500);
        VISUALIZZA_AVVIOPROVA(QString(), QString(), QString());
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
        vista.mostraFotoTarga(v.TARGA, r.targaRiconosciuta, fondo, testo, fotoRisposta());
        mostraPannello(TVISTAPROVARULLI::Pannello::IMMAGINETARGA, true);
        // The photo stays until F3 hides it or the time has passed (more than 5 whole
        // seconds for an accepted reading, 3 for an irregular one), the form in front with
        // the focus on every pass: the camera program's window never covers the photo, nor
        // the question that follows an irregular reading.
        const qint64 scadenza = orologio.nowMs() + (accettata ? 6000 : 4000);
        const auto finita = [&] { return !vista.immagineTargaVisibile() || orologio.nowMs() >= scadenza; };
        while (!finita() && ciclo(finita))
            vista.primoPiano();
        vista.primoPiano();
        mostraPannello(TVISTAPROVARULLI::Pannello::IMMAGINETARGA, false);
        if (!accettata && chiediRipetere(QStringLiteral("Esito riconoscimento irregolare"),
                                         QStringLiteral("Si vuole ripetere il test?")))
            break;
        tasti();
        spostaFotoTarga();
        break;
    }
    case TESITOFOTO::VeicoloUscito:
        // A request the camera has not taken yet is withdrawn: it would be taken later, for
        // a photo no one waits for.
        QFile::remove(fileFoto(programma.MCTC_DIR_WEBCAM, prot).clk);
        mostraPannello(TVISTAPROVARULLI::Pannello::IMMAGINETARGA, false);
        if (!chiediRipetere(QStringLiteral("Veicolo uscito dai rulli"), QStringLiteral("Ripetere la prova?"))) {
            finemisura = orologio.nowMs();
            codiceErrore = QStringLiteral("Errata conduzione della prova freni");
            PROVAPFRATTIVA = false;
        }
        break;
    case TESITOFOTO::Interrotta:
        // Stopped: a request the camera has not taken is withdrawn and, as without an
        // answer, the time-out's question is put; a stop after the answer came asks nothing.
        if (ris.richiestaPresente || rispostaPresente(programma.MCTC_DIR_WEBCAM, prot).isEmpty()) {
            if (ris.richiestaPresente)
                QFile::remove(fileFoto(programma.MCTC_DIR_WEBCAM, prot).clk);
            if (!chiediRipetere(QStringLiteral("ERRORE DI TIMEOUT"), QStringLiteral("Si vuole ripetere il test?")))
                tasti();
        }
        break;
    case TESITOFOTO::ErroreTimeout:
    case TESITOFOTO::NonAcquisita:
    case TESITOFOTO::NomeRifiutato:
    case TESITOFOTO::ScritturaFallita:
        // A request left in the camera folder is withdrawn first.
        if (ris.richiestaPresente)
            QFile::remove(fileFoto(programma.MCTC_DIR_WEBCAM, prot).clk);
        if (PROVAPFRATTIVA && !chiediRipetere(QStringLiteral("ERRORE DI TIMEOUT"), QStringLiteral("Si vuole ripetere il test?")))
            tasti();
        break;
    }
    fine();
    return ripeti;
}

void TPROVARULLISERBIA::fineSequenza()
{
    if ((PROVATERMINATA && PROVAPFRATTIVA) || codiceErrore.isEmpty()) {
        TPROVARULLIBASE::fineSequenza();
        return;
    }
    // The zero check closes this test too.
    if (autocarro() && cypress && cypress->flagTaraturaZero)
        verificaTaraturaZero();
    if (cypress) {
        // The motors get their stop before the line is let go.
        if (cypress->FCommPortDriver && cypress->FCommPortDriver->isOpen()) {
            const bool stop = cypress->stopFlag;
            cypress->stopFlag = false;
            cypress->fermaMotori(programma.INDIRIZZOMOTORI);
            cypress->stopFlag = stop;
        }
        cypress->disconnettiSeriale();
    }
    motoreSinistroInMovimento = motoreDestroInMovimento = false;
    if (pedalometroClient)
        pedalometroClient->disconnettiSerialePedalometro();
    PROVATERMINATA = true;
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
    // The totals are this test's: a summary and a file read them, and without this they
    // would still hold an earlier vehicle's.
    CALCOLO_EFFICIENZA();
    CALCOLO_PEDOMETRO();
    VISUALIZZA_RIEPILOGO_FINALE();
}

void TPROVARULLISERBIA::cancellaFotoTarga()
{
    spostaFileFoto(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO, QString());
}

void TPROVARULLISERBIA::spostaFotoTarga()
{
    // Without an output folder the files stay where the camera left them.
    if (!programma.MCTC_DIR_OUT_PFR.isEmpty())
        spostaFileFoto(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO, programma.MCTC_DIR_OUT_PFR);
}
