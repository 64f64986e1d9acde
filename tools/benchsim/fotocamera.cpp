/*
 * Answers plate requests through files in a shared folder, driven by repeated calls that pass in
 * the time; nothing happens between calls. Each look first writes an answer that has come due,
 * then takes waiting requests and sets when the next answer is due. The identifier, due time and
 * request text kept between looks tie the two halves together.
 */
#include "benchsim/fotocamera.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace benchsim {

namespace {

// Finds the first line that starts with the key and returns the text after "="; a missing key
// gives an empty string, just like an empty value. The key goes into the pattern unescaped, so it
// must hold no pattern characters.
QString valore(const QByteArray& ini, const char* chiave)
{
    const QRegularExpression re(QStringLiteral("^%1=(.*)$").arg(QLatin1String(chiave)),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromLatin1(ini));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

bool scrivi(const QString& path, const QByteArray& dati)
{
    // Written beside and renamed, so the workstation never reads half an answer.
    const QString tmp = path + QStringLiteral(".part");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dati) != dati.size())
        return false;
    f.close();
    // QFile::rename() refuses to replace an existing file, so an earlier answer of the same name
    // has to go first.
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

} // namespace

bool Fotocamera::controlla(qint64 oraMs)
{
    bool fatto = false;
    if (!m_inAttesa.isEmpty() && oraMs >= m_dovutaMs) {
        const QString base = QDir(m_cartella).filePath(m_inAttesa);
        const bool minuscoli = script.nomiMinuscoli;
        // The image is written before the answer, so it is already there when the answer
        // announcing it appears.
        if (script.conImmagine && script.guasto != CameraScript::Guasto::Base64Errato
            && script.guasto != CameraScript::Guasto::ImmagineMancante)
            scrivi(base + (minuscoli ? ".imm" : ".IMM"), script.foto);
        scrivi(base + (minuscoli ? ".fot" : ".FOT"), risposta(m_ultima));
        ++m_risposte;
        m_inAttesa.clear();
        fatto = true;
    }
    if (script.guasto == CameraScript::Guasto::MaiPrende)
        return fatto;
    const QDir dir(m_cartella);
    const QStringList richieste = dir.entryList({"*.CLK"}, QDir::Files);
    if (richieste.isEmpty()) {
        m_vistaMs = -1;
        return fatto;
    }
    // The wait runs from the first look that saw a request: seen at 1000 with presaDopoMs 300, it
    // is taken at the first look from 1300 on.
    if (m_vistaMs < 0)
        m_vistaMs = oraMs;
    if (oraMs - m_vistaMs < script.presaDopoMs)
        return fatto;
    m_vistaMs = -1;
    for (const QString& nome : richieste) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        m_ultima = f.readAll();
        f.close();
        f.remove();
        ++m_prese;
        fatto = true;
        if (script.guasto == CameraScript::Guasto::PrendeSenzaRisposta)
            continue;
        m_inAttesa = QFileInfo(nome).completeBaseName();
        m_dovutaMs = oraMs + script.ritardoMs;
    }
    return fatto;
}

QByteArray Fotocamera::risposta(const QByteArray& richiesta) const
{
    QString f1 = valore(richiesta, "ForzaFrenanteSingolaSx");
    const QString f2 = valore(richiesta, "ForzaFrenanteDx");
    // A force of 120 goes out as 130; text that is no number counts as 0 and gives 10.
    if (script.guasto == CameraScript::Guasto::ForzeErrate)
        f1 = QString::number(f1.toInt() + 10);
    if (script.guasto == CameraScript::Guasto::ForzaNonNumerica)
        f1 += QLatin1Char('a');
    const QString targa = script.targaRiconosciuta.isEmpty() ? valore(richiesta, "TargaNominale") : script.targaRiconosciuta;
    const QString esito = script.guasto == CameraScript::Guasto::EsitoX ? QStringLiteral("X") : script.esito;
    QByteArray t = "[FotoTarga]\r\n";
    t += "ForzaFrenanteSingolaSx=" + f1.toLatin1() + "\r\n";
    t += "ForzaFrenanteDx=" + f2.toLatin1() + "\r\n";
    t += "TargaRiconosciuta=" + targa.toLatin1() + "\r\n";
    t += "GenerazioneFileIMM=" + QByteArray(script.conImmagine ? "S" : "N") + "\r\n";
    t += "EsitoRiconoscimento=" + esito.toLatin1() + "\r\n";
    // The photo in lines of 76 Base64 characters, keys 1, 2, ...
    const QByteArray b64 = script.guasto == CameraScript::Guasto::Base64Errato ? QByteArray("!!!not*base64!!!")
                                                                                : script.foto.toBase64();
    int k = 1;
    // A photo of 100 bytes makes 136 characters: key 1 carries 76 of them and key 2 the last 60.
    for (int i = 0; i < b64.size(); i += 76, ++k)
        t += QByteArray::number(k) + "=" + b64.mid(i, 76) + "\r\n";
    return t;
}

} // namespace benchsim
