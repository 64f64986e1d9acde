#include "provacomune/fotocamera.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

const QString kSezione = QStringLiteral("FotoTarga");

void scriviTraccia(const TPROCEDURAFOTO& p, const QString& riga)
{
    if (p.traccia)
        p.traccia(riga);
}

std::optional<int> forzaLetta(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool copiaSovrascrivendo(const QString& da, const QString& a)
{
    QFile f(da);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return platform::writeFileAtomic(a, f.readAll());
}

} // namespace

QByteArray testoRichiestaFoto(const TRICHIESTAFOTO& r)
{
    platform::IniFile ini;
    ini.writeString(kSezione, "ForzaFrenanteSingolaSx", QString::number(r.forza1));
    ini.writeString(kSezione, "ForzaFrenanteDx", r.forza2 ? QString::number(*r.forza2) : QString());
    if (r.asseRuotaSingola && !r.asseRuotaSingolaInFondo)
        ini.writeString(kSezione, "AsseRuotaSingola", *r.asseRuotaSingola);
    ini.writeString(kSezione, "TargaNominale", r.targa);
    ini.writeString(kSezione, "DataPrimaImm", r.dataPrimaImm);
    ini.writeString(kSezione, "CategoriaInternazionale", r.categoriaInt);
    ini.writeString(kSezione, "CodiceCIC", r.codiceCic);
    if (r.asseRuotaSingola && r.asseRuotaSingolaInFondo)
        ini.writeString(kSezione, "AsseRuotaSingola", *r.asseRuotaSingola);
    return ini.toBytes();
}

TRISPOSTAFOTO leggiRispostaFoto(const QByteArray& testo)
{
    platform::IniFile ini;
    ini.loadBytes(testo);
    TRISPOSTAFOTO r;
    r.forzaSx = forzaLetta(ini.readString(kSezione, "ForzaFrenanteSingolaSx"));
    r.forzaDx = forzaLetta(ini.readString(kSezione, "ForzaFrenanteDx"));
    r.targaRiconosciuta = ini.readString(kSezione, "TargaRiconosciuta");
    r.conImmagine = ini.readString(kSezione, "GenerazioneFileIMM").trimmed() == QLatin1String("S");
    r.esito = ini.readString(kSezione, "EsitoRiconoscimento").trimmed();
    return r;
}

TFILEFOTO fileFoto(const QString& cartella, const QString& protocollo)
{
    if (!platform::isSafeOutsideName(protocollo))
        return {};
    const QString base = QDir(cartella).filePath(protocollo);
    return {base + ".CLK", base + ".FOT", base + ".IMM"};
}

namespace {

bool base64Intero(const QByteArray& codice)
{
    const qsizetype n = codice.size();
    const qsizetype riempimento = codice.endsWith("==") ? 2 : codice.endsWith('=') ? 1 : 0;
    return std::all_of(codice.cbegin(), codice.cend() - riempimento, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    }) && n > riempimento;
}

} // namespace

QByteArray fotoDaRisposta(const QByteArray& testo)
{
    platform::IniFile ini;
    ini.loadBytes(testo);
    // The section's values read once (the first of repeated keys counts): a look-up per key
    // would cost the square of 20,000 keys.
    QHash<QString, QString> valori;
    for (const auto& [k, v] : ini.sectionValues(kSezione)) {
        const QString chiave = k.trimmed();
        if (!valori.contains(chiave))
            valori.insert(chiave, v);
    }
    QByteArray codice;
    for (int i = 1; i <= 20000; ++i) {
        const auto trovato = valori.constFind(QString::number(i));
        if (trovato == valori.constEnd())
            break;
        const QByteArray parte = trovato->toLatin1();
        for (const char c : parte)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                codice.append(c);
        // Four characters give three bytes: a longer text is refused before it is decoded.
        if (codice.size() / 4 * 3 > kFotoMassimaByte)
            return {};
    }
    // Whole groups of four of the Base64 alphabet only, "=" only as the last one or two: a
    // cut or damaged text is refused rather than decoded into a wrong picture.
    if (codice.isEmpty() || codice.size() % 4 != 0 || !base64Intero(codice))
        return {};
    const QByteArray foto = StringToBytes(DecodificaBase64(QString::fromLatin1(codice)));
    if (foto.size() > kFotoMassimaByte)
        return {};
    return foto;
}

namespace {

// Base64 takes four characters for three bytes; keys, line ends and the other entries of
// the answer are small beside the photo.
constexpr qint64 kRispostaMassima = kFotoMassimaByte / 3 * 4 + 1024 * 1024;

} // namespace

QByteArray testoRisposta(const QString& fileRisposta)
{
    QFile f(fileRisposta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kRispostaMassima);
}

bool scriviFotoDaRisposta(const QString& fileRisposta, const QString& fileFoto)
{
    QFile::remove(fileFoto);
    if (QFileInfo(fileRisposta).size() > kRispostaMassima)
        return false;
    const QByteArray foto = fotoDaRisposta(testoRisposta(fileRisposta));
    return !foto.isEmpty() && platform::writeFileAtomic(fileFoto, foto) && QFileInfo::exists(fileFoto);
}

namespace {

QString presente(const QString& cartella, const QString& protocollo, const QString& estensione)
{
    if (!platform::isSafeOutsideName(protocollo) || cartella.isEmpty())
        return {};
    const QString f = platform::findFileNoCase(cartella, protocollo + estensione);
    return QFileInfo(f).isFile() ? f : QString();
}

} // namespace

QString rispostaPresente(const QString& cartella, const QString& protocollo)
{
    return presente(cartella, protocollo, QStringLiteral(".FOT"));
}

QString immaginePresente(const QString& cartella, const QString& protocollo)
{
    return presente(cartella, protocollo, QStringLiteral(".IMM"));
}

void spostaFileFoto(const QString& cartellaCamera, const QString& protocollo, const QString& cartella)
{
    const TFILEFOTO f = fileFoto(cartellaCamera, protocollo);
    if (f.fot.isEmpty())
        return;
    for (const QString& da : {rispostaPresente(cartellaCamera, protocollo), immaginePresente(cartellaCamera, protocollo)}) {
        if (da.isEmpty() || !QFileInfo::exists(da))
            continue;
        if (cartella.isEmpty()) {
            QFile::remove(da);
            continue;
        }
        if (copiaSovrascrivendo(da, QDir(cartella).filePath(QFileInfo(da).fileName())))
            QFile::remove(da);
    }
}

TRISULTATOFOTO TPROCEDURAFOTO::esegui(const TRICHIESTAFOTO& richiesta)
{
    TRISULTATOFOTO ris;
    const TFILEFOTO cam = fileFoto(cartellaCamera, protocollo);
    const TFILEFOTO prog = fileFoto(cartellaProgramma, protocollo);
    if (cam.clk.isEmpty()) {
        ris.esito = TESITOFOTO::NomeRifiutato;
        scriviTraccia(*this, QStringLiteral("Identificativo non valido per la telecamera: ") + protocollo);
        return ris;
    }
    // Without its folder the camera cannot be reached; the current folder is never cleared
    // in its place.
    if (cartellaCamera.isEmpty() || !QFileInfo(cartellaCamera).isDir() || cartellaProgramma.isEmpty()) {
        ris.esito = TESITOFOTO::ScritturaFallita;
        scriviTraccia(*this, QStringLiteral("Cartella della telecamera assente: ") + cartellaCamera);
        return ris;
    }
    auto attivo = [this] { return !attiva || attiva(); };
    auto uscito = [this] { return veicoloUscito && veicoloUscito(); };

    // Requests and answers of earlier tests would be taken for this one's.
    const QDir dir(cartellaCamera);
    for (const QString& f : dir.entryList({"*.CLK", "*.FOT", "*.IMM"}, QDir::Files))
        QFile::remove(dir.filePath(f));
    if (!cartellaUscita.isEmpty()) {
        for (const QString& f : {rispostaPresente(cartellaUscita, protocollo), immaginePresente(cartellaUscita, protocollo)})
            if (!f.isEmpty())
                QFile::remove(f);
    }

    scriviTraccia(*this, QStringLiteral("Inizio creazione file clk"));
    const bool scritta = platform::writeFileAtomic(prog.clk, testoRichiestaFoto(richiesta));
    if (scritta && tracceRichiesta)
        scriviTraccia(*this, QStringLiteral("Fine creazione file clk"));
    // A request that never reached the camera's folder is not waited on. Mends a failure
    // reported as success: waited on, its absence from that folder read as the camera having
    // taken it ("file clk eliminato") before the answer's wait ran out.
    if (!scritta || !copiaSovrascrivendo(prog.clk, cam.clk)) {
        QFile::remove(prog.clk);
        ris.esito = TESITOFOTO::ScritturaFallita;
        scriviTraccia(*this, QStringLiteral("Impossibile consegnare la richiesta alla telecamera: ") + cam.clk);
        return ris;
    }
    QFile::remove(prog.clk);
    scriviTraccia(*this, QStringLiteral("Copia file clk :") + cartellaCamera);
    if (dopoConsegna)
        dopoConsegna();
    if (tracceRichiesta)
        scriviTraccia(*this, QStringLiteral("Inzio attesa eliminazione file clk"));

    platform::Clock& clk = platform::clock();
    const qint64 inizio = clk.nowMs();
    bool vuscito = false;
    int punti = 0;
    while (true) {
        if (!rispostaPresente(cartellaCamera, protocollo).isEmpty()) {
            if (avanzamento)
                avanzamento(QStringLiteral("Foto acquisita"));
        } else {
            if (avanzamento)
                avanzamento(QString(9 - punti, QLatin1Char('.')));
            punti = punti >= 9 ? 0 : punti + 1;
        }
        // An answer written while the request still lies in the folder does not end the
        // wait: every pass waits its 100 ms idle.
        clk.wait(100, [&] { return !attivo(); });
        vuscito = uscito();
        if (vuscito || !attivo() || !QFileInfo::exists(cam.clk))
            break;
        if ((clk.nowMs() - inizio) / 1000 > attesaMs / 1000)
            break;
    }
    if (vuscito)
        scriviTraccia(*this, QStringLiteral("Uscita attesa per veicolo uscito"));
    else if (!attivo())
        scriviTraccia(*this, QStringLiteral("Prova interrotta"));
    else if (QFileInfo::exists(cam.clk))
        scriviTraccia(*this, QStringLiteral("Superati secondi attesa"));
    else
        scriviTraccia(*this, QStringLiteral("file clk eliminato"));

    bool erroreFoto = false;
    if (QFileInfo::exists(cam.clk) && !vuscito && attivo()) {
        erroreFoto = true;
        QFile::remove(cam.clk);
    } else if (!QFileInfo::exists(cam.clk) && (!vuscito || attesaRispostaDopoUscita)) {
        // A stopped test, or a vehicle gone, ends this wait at once.
        scriviTraccia(*this, QStringLiteral("Attesa presenza file fot"));
        const qint64 t0 = clk.nowMs();
        while (rispostaPresente(cartellaCamera, protocollo).isEmpty() && attivo() && !vuscito) {
            if ((clk.nowMs() - t0) / 1000 > 3)
                break;
            clk.wait(100, [&] { return !attivo() || !rispostaPresente(cartellaCamera, protocollo).isEmpty(); });
            // This wait also ends when the vehicle leaves: it is looked for on every pass,
            // as in the wait for the request to be taken.
            vuscito = uscito();
        }
        if (rispostaPresente(cartellaCamera, protocollo).isEmpty() && attivo() && !vuscito)
            erroreFoto = true;
        scriviTraccia(*this, QStringLiteral("Fine Attesa presenza file fot"));
    }
    ris.richiestaPresente = QFileInfo::exists(cam.clk);

    if (erroreFoto) {
        ris.esito = TESITOFOTO::ErroreTimeout;
        return ris;
    }
    const QString risposta = rispostaPresente(cartellaCamera, protocollo);
    if (vuscito) {
        ris.esito = TESITOFOTO::VeicoloUscito;
        return ris;
    }
    if (!attivo()) {
        ris.esito = TESITOFOTO::Interrotta;
        return ris;
    }
    if (ris.richiestaPresente || risposta.isEmpty()) {
        ris.esito = TESITOFOTO::NonAcquisita;
        return ris;
    }
    QFile f(risposta);
    if (!f.open(QIODevice::ReadOnly)) {
        ris.esito = TESITOFOTO::ErroreTimeout;
        return ris;
    }
    ris.risposta = leggiRispostaFoto(f.read(kRispostaMassima));
    ris.rispostaLetta = true;
    if (ris.risposta.conImmagine && immaginePresente(cartellaCamera, protocollo).isEmpty()) {
        ris.esito = TESITOFOTO::ErroreTimeout;
        return ris;
    }
    ris.esito = ris.risposta.forzeCoincidono(richiesta) ? TESITOFOTO::Acquisita : TESITOFOTO::ForzeDiverse;
    return ris;
}
