// Small services of the main form: VAT-number check, accent removal, the plate photo of a
// camera file, the constant lists of MCTC.INI and the emptying of the TEMP folder.
#include "app/servizi.h"

#include "app/forminiziale.h"
#include "common/helpers.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "provacomune/fotocamera.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

QString ControllaPIVA(const QString& pi)
{
    if (pi.isEmpty())
        return {};
    if (pi.size() != 11)
        return QStringLiteral("La lunghezza della partita IVA non \u00e8 corretta: la partita IVA dovrebbe essere "
                              "lunga esattamente 11 caratteri.");
    for (const QChar c : pi)
        if (c < '0' || c > '9')
            return QStringLiteral("La partita IVA contiene dei caratteri non ammessi: la partita IVA dovrebbe "
                                  "contenere solo cifre.");
    if (pi == QLatin1String("00000000000"))
        return QStringLiteral("La partita IVA non \u00e8 valida: Inseriti 11 zeri.");
    int s = 0;
    for (int i = 0; i < 10; ++i) {
        const int d = pi[i].unicode() - '0';
        if (i % 2 == 0) {           // positions 1, 3, 5, 7, 9
            s += d;
        } else {                    // positions 2, 4, 6, 8, 10
            const int twice = 2 * d;
            s += twice > 9 ? twice - 9 : twice;
        }
    }
    if ((10 - s % 10) % 10 != pi[10].unicode() - '0')
        return QStringLiteral("La partita IVA non \u00e8 valida: il codice di controllo non corrisponde.");
    return {};
}

QString RIMUOVI_ACCENTI(const QString& TESTO)
{
    QString out = TESTO;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0x00E0: c = 'a'; break;
        case 0x00E8:
        case 0x00E9: c = 'e'; break;
        case 0x00EC: c = 'i'; break;
        case 0x00F2: c = 'o'; break;
        case 0x00F9: c = 'u'; break;
        default: break;
        }
    }
    return out;
}

QString TFORMINIZIALE::ControllaPIVA(const QString& pi)
{
    return ::ControllaPIVA(pi);
}

bool TFORMINIZIALE::CREA_FOTO_DAFILE(const QString& NOMEFILE, const QString& NOMEFOTO)
{
    // The same decoding as every camera answer of the tests: strict Base64 under a size cap.
    // An older NOMEFOTO is removed first and a damaged text gives no picture: reporting a
    // photo left by an earlier vehicle as rebuilt would put another vehicle's plate on the
    // report.
    return scriviFotoDaRisposta(NOMEFILE, NOMEFOTO);
}

bool TFORMINIZIALE::base64code_to_file(const QString& NOMEFILE, const QString& fotobase64)
{
    // One byte per character (its low eight bits hold the decoded byte); the text is not
    // decoded again. Written whole or not at all, so a reader never sees half a photo.
    return platform::writeFileAtomic(NOMEFILE, StringToBytes(fotobase64));
}

QString TFORMINIZIALE::Get_Lista(const QString& value)
{
    const QString path = platform::findFileNoCase(EXE_DIR, "MCTC.INI");
    if (!QFileInfo::exists(path))
        return {};
    const platform::IniFile ini(path);
    const int n = ini.readInteger(value, "NumeroCostanti", 0);
    // Items C1..Cn in number order, missing ones skipped. Walking the keys present rather
    // than counting up to n keeps a wild NumeroCostanti from stalling the form.
    std::map<int, QString> items;
    for (const auto& [key, text] : ini.sectionValues(value)) {
        if (key.size() < 2 || key[0].toUpper() != 'C')
            continue;
        bool ok = false;
        const int i = key.mid(1).toInt(&ok);
        if (ok && i >= 1 && i <= n && key.mid(1) == QString::number(i))
            items.emplace(i, text);   // the first of duplicate keys wins
    }
    QString out;
    for (const auto& [i, text] : items)
        out += TRADUCI(text) + "\r\n";
    return out;
}

void TFORMINIZIALE::AZZERA_CARTELLA_TEMP()
{
    // Files only (hidden ones included); sub-folders stay.
    QDir temp(EXE_DIR + "/TEMP");
    for (const QFileInfo& fi : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(fi.absoluteFilePath());
}

// COM servers do not exist on this platform: nothing to install or register.
void TFORMINIZIALE::REGISTRA_DLL(const QString&) {}
