/*
 * Turns a booking file into a complete VEICOLO. The file is loaded once into a model of sections
 * and entries, and a small reader takes the texts from it. Direct fields come first, then those
 * derived from them: fuel class, vehicle class, emission directive and catalyst, each relying on
 * the ones before. Thresholds and limits are computed on the record so filled, and the lambda
 * limits given by the file replace the computed ones. The caller's record is overwritten only at
 * the end, and a file that is not found leaves it as it was.
 */
#include "vehicle/prelievodativeicolo.h"

#include "common/helpers.h"
#include "vehicle/conversioni.h"
#include "vehicle/filemisura.h"
#include "vehicle/soglie.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kPrenotazione = QStringLiteral("Prenotazione");
const QString kLibretto = QStringLiteral("DatiLibrettoVeicolo");
const QString kRiferimento = QStringLiteral("DatiRiferimentoVeicolo");

// Exact comparison, case and blanks included: "BENZINA< 86" and "BENZINA<86" are different words,
// which is why the lists below carry both.
bool in(const QString& s, std::initializer_list<const char*> list)
{
    for (const char* x : list)
        if (s == QLatin1String(x))
            return true;
    return false;
}

// Reads the loaded model through a reference, so the model must outlive the reader.
class Lettura {
public:
    explicit Lettura(const TFILEMISURA& m) : m_model(m) {}
    // An absent entry reads as empty.
    QString valore(const QString& sezione, const char* entry) const
    {
        // Starts empty and the result of the call is not looked at, which is how an absent entry
        // becomes an empty text.
        QString v;
        LEGGI_VALORE_ENTRY(m_model, sezione, QString::fromLatin1(entry), v);
        return v;
    }
    QString libretto(const char* entry) const { return valore(kLibretto, entry); }
    // Only a capital "S" is yes; an absent entry therefore reads as no.
    bool si(const char* entry) const { return libretto(entry) == QLatin1String("S"); }

private:
    const TFILEMISURA& m_model;
};

} // namespace

void PRELIEVO_DATI_VEICOLO(const QString& FILE, VEICOLO& v, const TLOGSCAMBIO& log)
{
    // Logged before the file is searched, so the attempt leaves a trace even when nothing is
    // found. An empty folder turns the log off.
    if (!log.CARTELLA.isEmpty())
        ScriviLog(log.CARTELLA, log.NOMEFILE, QStringLiteral(" Inizio prelievo dati veicolo :") + FILE);
    const QString path = TROVA_FILE(FILE);
    if (path.isEmpty())
        return;

    TFILEMISURA model;
    CARICA_FILEMISURA(path, QString(), model);
    const Lettura f(model);

    // A fresh record, so that no value of the previous vehicle remains where this file has no
    // entry.
    VEICOLO r;
    r.NOMEFILEACC = path;
    r.NOMEFILE = QFileInfo(path).fileName().left(8);

    // plain texts
    r.COGNOME = f.valore(kPrenotazione, "CognomeDenominazione");
    r.NOME = f.valore(kPrenotazione, "Nome");
    r.INTESTATARIO = r.COGNOME + ' ' + r.NOME;
    r.INDIRIZZO = f.valore(kPrenotazione, "Indirizzo");
    r.CITTA = f.valore(kPrenotazione, "Citta");
    r.CAP = f.valore(kPrenotazione, "CAP");
    r.PROV = f.valore(kPrenotazione, "Provincia");
    r.TARGA = f.libretto("Targa");
    r.NUMOMOLOGAZIONE = f.libretto("NumOmologazione");
    r.TIPOVEICOLO = f.libretto("TipoVeicolo");
    r.CATEGORIAINT = f.libretto("CategoriaInternazionale");
    r.DESCRIZIONEVEICOLO = f.libretto("DescrizioneVeicolo");
    r.TELAIO = f.libretto("Telaio");
    r.CODICECIC = f.libretto("CodiceCIC");
    r.FABBRICA = f.libretto("Fabbrica");
    r.TIPO = f.libretto("Tipo");
    r.TIPOMOTORE = f.libretto("Tipomotore");
    r.DATARILASCIO = f.libretto("DataRilascio");
    r.DATAULTIMAREV = f.libretto("DataUltimaRev");
    r.TIPOALIMENT1 = f.libretto("Alimentazione_1");
    r.TIPOALIMENT2 = f.libretto("Alimentazione_2");
    r.KM = f.libretto("Km");
    r.TARA = f.libretto("Tara");
    r.FRENOSOCCORSO = f.libretto("FrenoSoccorso");
    r.IMPIANTOFRENOMOTO = f.libretto("ImpiantoFrenoMoto");
    r.TIPOFARODX = f.libretto("TipoFaroDx");
    r.TIPOFAROUNICOSX = f.libretto("TipoFaroUnicoSx");
    r.DENOMINAZIONECOMMERCIALE = f.libretto("DenominazioneCommerciale");

    // numbers
    // A mass the booking does not give (absent, empty, not a number) is 0, "not given", for
    // every user. Mends a plainly wrong result: the roller test weighs the axles when the
    // gross mass is 0 and takes it as declared otherwise, so the conversion's -1 skipped the
    // weighing and gave every axle a negative weight.
    r.PORTCOMP = std::max(0.0, VALORE_REALE(f.libretto("MassaComplessiva")));
    r.PORTRIMO = std::max(0.0, VALORE_REALE(f.libretto("MassaRimorchiabile")));
    // No floor at 0 here, unlike the two masses: these numbers keep whatever the conversion gives
    // for a missing value.
    r.POTMAXKW = VALORE_REALE(f.libretto("PotMaxkW"));
    r.POTFISCALECV = VALORE_REALE(f.libretto("PotFiscaleCV"));
    r.LIMITEK = VALORE_REALE(f.libretto("LimiteK"));
    r.VELMAXDICHIARATA = VALORE_REALE(f.valore(kRiferimento, "VelMaxDichiarata"));
    // Integers are kept in the width of their field, as the record stores them.
    r.CILINDRATA = INTERO_DA_STRINGA(f.libretto("Cilindrata"));
    // The cast keeps the low eight bits, so 300 would be stored as 44; the sixteen-bit field below
    // wraps in the same way at 65536.
    r.ALTEZZAANAB = static_cast<quint8>(INTERO_DA_STRINGA(f.libretto("AltezzaAnab")));
    r.DECIBEL = static_cast<quint8>(INTERO_DA_STRINGA(f.libretto("Decibel")));
    r.GIRIMOTOREDB = static_cast<quint16>(INTERO_DA_STRINGA(f.libretto("GiriMotoredB")));
    r.NUMTOTPOSTI = static_cast<quint8>(INTERO_DA_STRINGA(f.libretto("NumTotalePosti")));
    r.NRAPPORTI = static_cast<quint8>(INTERO_DA_STRINGA(f.valore(kRiferimento, "NumRapporti")));
    r.ASSERUOTASINGOLA = static_cast<quint8>(INTERO_DA_STRINGA(f.libretto("AsseRuotaSingola")));
    r.NUMASSI = static_cast<quint8>(INTERO_DA_STRINGA(f.libretto("NumTotaleAssi")));
    r.NUMEROFARI = static_cast<quint8>(INTERO_DA_STRINGA(f.libretto("NumeroFari")));
    r.NUMGIRIMOTOREMAX = INTERO_DA_STRINGA(f.libretto("NumGiriMotoreMax"));

    // yes/no
    r.VEICOLO4WD = f.si("Veicolo4WD");
    r.IMPIANTOABS = f.si("ImpiantoABS");
    r.LIMITATOREGIRIVEICOLOFERMO = f.si("LimitatoreGiriVeicoloFermo");
    r.TURBO = f.si("Turbo");
    r.CORRETTOREPRESSIONE = f.si("CorrettorePressione");
    r.DISTANZASCARICHIMAGGIORE30CM = f.si("DistanzaScarichiMaggiore30cm");
    // Set only when the entry is present, so that a missing one keeps the record's default instead
    // of becoming no, as the flags above do.
    if (!f.libretto("AutorizzatoTraino").isEmpty())
        r.AUTORIZZATOALTRAINO = f.si("AutorizzatoTraino");

    // first registration
    const QString anno = f.libretto("AnnoPrimaImm");
    // A year on its own wins over the full date, which is then not read at all. "2015" is stored
    // as 1 January 2015; a year that is not a number keeps its text, with date 0.
    if (!anno.isEmpty()) {
        r.ANNOPRIMAIMM = anno;
        qint32 y = 0;
        r.DATAPRIMAIMM = LEGGI_INTERO(anno, y) ? NUMERO_DA_DATA(y, 1, 1) : 0;
    } else {
        r.DATAPRIMAIMMORIG = f.libretto("DataPrimaImm");
        r.DATAPRIMAIMM = 0;
        if (!r.DATAPRIMAIMMORIG.isEmpty()) {
            // The text is cut as ddmmyyyy: "00062012" gives day "00", month "06" and year "2012",
            // and the replacement below makes it 1 June 2012.
            QString giorno = Copy(r.DATAPRIMAIMMORIG, 1, 2);
            QString mese = Copy(r.DATAPRIMAIMMORIG, 3, 2);
            const QString annoParte = Copy(r.DATAPRIMAIMMORIG, 5, 4);
            if (giorno == QLatin1String("00"))
                giorno = QStringLiteral("01");
            if (mese == QLatin1String("00"))
                mese = QStringLiteral("01");
            qint32 d = 0, m = 0, y = 0;
            // All three parts must be numbers; otherwise the date stays 0 and the year is not set,
            // while the original text is kept.
            if (LEGGI_INTERO(giorno, d) && LEGGI_INTERO(mese, m) && LEGGI_INTERO(annoParte, y)) {
                r.ANNOPRIMAIMM = annoParte;
                r.DATAPRIMAIMM = NUMERO_DA_DATA(y, m, d);
            }
        }
    }

    const QString sigla = f.libretto("SiglaPneumatici");
    // Each hyphen becomes a line feed and one more closes the text, so "A-B" becomes two lines,
    // each ended by a line feed.
    if (!sigla.isEmpty())
        r.SIGLAPNEUMATICO = QString(sigla).replace('-', QChar(10)) + QChar(10);

    // parking brake actuation
    const QString frenoStaz = f.libretto("FrenoStazionamento");
    if (!frenoStaz.isEmpty())
        r.TIPOFRENOSTAZ = r.AZIONAMENTOFRENOSTAZ = frenoStaz;
    // Read second so that it prevails over the entry above when both are present; with neither,
    // the two fields keep their defaults.
    const QString azionamento = f.libretto("AzionamentoFrenoStazionamento");
    if (!azionamento.isEmpty())
        r.TIPOFRENOSTAZ = r.AZIONAMENTOFRENOSTAZ = azionamento;

    // acoustic directives
    const QString acAuto = f.libretto("DirettivaAcusticaAuto");
    // The car entry fills both the noise and the horn directive, while the motorcycle entry, used
    // only without it, fills just the first. The motorcycle horn entry comes last and overrides
    // the horn directive in either case.
    const QString acMoto = f.libretto("DirettivaEmissioneAcusticaMoto");
    if (!acAuto.isEmpty())
        r.DIRETTIVAACUSTICA = r.DIRETTIVAAVVISATOREACUSTICO = acAuto;
    else if (!acMoto.isEmpty())
        r.DIRETTIVAACUSTICA = acMoto;
    const QString avvisatore = f.libretto("DirettivaAvvisatoreAcusticoMoto");
    if (!avvisatore.isEmpty())
        r.DIRETTIVAAVVISATOREACUSTICO = avvisatore;

    // A first value, which the gearbox entry of the reference section replaces when it has one.
    r.TIPOCAMBIO = f.libretto("TipoCambio");

    // exhaust outlets and cylinders
    if (ESISTE_SEZIONE(model, kRiferimento)) {
        // The presence of the section alone decides the source: once it exists, cylinders and
        // outlets are not looked up in the registration data, even if the section lacks them.
        r.NCILINDRI = static_cast<quint8>(INTERO_DA_STRINGA(f.valore(kRiferimento, "NumCilindri")));
        const QString cambio = f.valore(kRiferimento, "CambioRapporti");
        if (!cambio.isEmpty())
            r.TIPOCAMBIO = cambio;
        qint32 n = 0;
        // An absent or unreadable count becomes one outlet.
        r.NSCARICHI = LEGGI_INTERO(f.valore(kRiferimento, "NumeroScarichi"), n) ? static_cast<quint8>(n) : 1;
    } else {
        r.NCILINDRI = static_cast<quint8>(INTERO_DA_STRINGA(f.libretto("NumeroCilindri")));
        // Here an absent entry keeps the record's default, and only an unreadable one becomes 1.
        const QString scarichi = f.libretto("NumeroScarichi");
        qint32 n = 0;
        if (!scarichi.isEmpty())
            r.NSCARICHI = LEGGI_INTERO(scarichi, n) ? static_cast<quint8>(n) : 1;
    }

    // strokes
    const QString cicli = f.libretto("CicliMotore");
    if (!cicli.isEmpty()) {
        // Any other wording gives 0 strokes. The short form "2T" or "4T" is read only when this
        // entry is empty.
        r.NTEMPI = cicli == QLatin1String("2 TEMPI") ? 2 : cicli == QLatin1String("4 TEMPI") ? 4 : 0;
    } else {
        r.TEMPIMOTORE = f.libretto("TempiMotore");
        r.NTEMPI = r.TEMPIMOTORE == QLatin1String("2T") ? 2 : r.TEMPIMOTORE == QLatin1String("4T") ? 4 : 0;
    }

    // The operator stored with the vehicle identification takes precedence over the one of the
    // booking.
    const QString operatoreVis = f.valore(QStringLiteral("Vis_IdentificazioneVeicolo"), "Operatore");
    r.OPERATORE = !operatoreVis.isEmpty() ? operatoreVis : f.valore(kPrenotazione, "Operatore");

    const QString modoFreno = f.libretto("ModoFreno");
    r.FRENOSERVIZIO = !modoFreno.isEmpty() ? modoFreno : f.libretto("AzionamentoFrenoServizio");

    r.NRUOTE = NUMERO_RUOTE_DA_CATEGORIA(!r.CATEGORIAINT.isEmpty() ? r.CATEGORIAINT : r.DESCRIZIONEVEICOLO);

    r.TIPOOMOLOGAZIONE = f.libretto("TipoOmologazione");
    // Provisional for motorcycles with fuel class GAS, where the emission directive decides
    // further down.
    r.CONFORME = r.TIPOOMOLOGAZIONE == QLatin1String("FASE1");

    // parking-brake axles: one character per axle, "S" where the axle has the brake
    const QString posAssi = f.libretto("PosAssiStaz");
    if (!posAssi.isEmpty()) {
        r.POSASSISTAZIONAMENTO = posAssi;
        // Stops at nine so that every axle is a single digit in FRENOSTAZ: "NSSN" gives "23" and a
        // count of 2.
        for (int i = 1; i <= 9 && i <= posAssi.size(); ++i)
            if (posAssi[i - 1] == 'S') {
                r.FRENOSTAZ += QString::number(i);
                ++r.NUMFRENOASSI;
            }
    } else if (model.TIPOSTRUMENTO == QLatin1String("ACC")) {
        // An ACC file that does not say which axles carry the parking brake is taken to have it on
        // the second.
        r.FRENOSTAZ = QStringLiteral("2");
        r.NUMFRENOASSI = 1;
    }

    // Two supplies need two different fuels, neither of them electric: BENZINA with GPL counts 2,
    // BENZINA with NESSUNA counts 1.
    r.NUMALIM = (r.TIPOALIMENT2 != QLatin1String("NESSUNA") && r.TIPOALIMENT1 != QLatin1String("ELETTRICO")
                 && r.TIPOALIMENT2 != QLatin1String("ELETTRICO") && r.TIPOALIMENT1 != r.TIPOALIMENT2)
                    ? 2
                    : 1;

    // The GAS test comes before the diesel one, so DIESEL with METANO as second fuel is classed
    // GAS. The order of the branches matters for every mixed pair.
    if (in(r.TIPOALIMENT1, {"BENZINA", "BENZINA< 86", "BENZINA<86", "BENZINA CAT", "BENZINA NO CAT", "METANO", "GPL", "MISCELA"})
        || in(r.TIPOALIMENT2, {"BENZINA< 86", "BENZINA<86", "BENZINA CAT", "BENZINA NO CAT", "METANO", "GPL"}))
        r.TIPOALIMENTAZIONE = QStringLiteral("GAS");
    else if (in(r.TIPOALIMENT1, {"DIESEL", "DIESEL TURBO COMPRESSO", "DIESEL ASPIRATO SENZA CORRETTORE", "DIESEL ASPIRATO CON CORRETTORE"})
             || in(r.TIPOALIMENT2, {"DIESEL TURBO COMPRESSO", "DIESEL ASPIRATO SENZA CORRETTORE", "DIESEL ASPIRATO CON CORRETTORE"}))
        r.TIPOALIMENTAZIONE = QStringLiteral("OPA");
    else if (r.TIPOALIMENT1 == QLatin1String("ELETTRICO"))
        r.TIPOALIMENTAZIONE = QStringLiteral("ELETTRICO");

    // kind and class
    if (!r.CATEGORIAINT.isEmpty())
        SPECIE_DA_CATEGORIA(r.TIPOVEICOLO, r.CATEGORIAINT, r.SPECIEVEICOLO);
    else
        DESCRIZIONE_DA_CATEGORIA(r.TIPOVEICOLO, r.DESCRIZIONEVEICOLO, r.SPECIEVEICOLO);
    // Works on the kind found just above, from the international category or, without one, from
    // the description; the directive below needs both kind and class.
    CATEGORIA_DA_DESCRIZIONE(r.SPECIEVEICOLO, r.CATEGORIA);
    r.VEICOLO34R = NON_TRICICLO_QUADRICICLO(r.TIPOVEICOLO, r.DESCRIZIONEVEICOLO);

    // emission directive: each source only overwrites with a value
    auto direttiva = [&](const char* entry) {
        const QString d = f.libretto(entry);
        if (!d.isEmpty())
            r.DIRETTIVAEMISSIONI = d;
    };
    // Taken after the fuel class is settled; they choose the directive entry here and later
    // whether gas limits apply.
    const bool gas = r.TIPOALIMENTAZIONE == QLatin1String("GAS");
    const bool opa = r.TIPOALIMENTAZIONE == QLatin1String("OPA");
    if (r.CATEGORIA == QLatin1String("AUTO") || r.CATEGORIA == QLatin1String("AUTOCARRO")) {
        if (gas)
            direttiva("DirettivaEmissioniGasBenzinaAuto");
        else if (opa)
            direttiva("DirettivaEmissioniGasDiesel");
    } else if (r.CATEGORIA == QLatin1String("MOTO")) {
        if (gas) {
            if (r.SPECIEVEICOLO == QLatin1String("MOTOCICLO"))
                direttiva("DirettivaEmissioniGasMotociclo");
            else if (r.SPECIEVEICOLO == QLatin1String("CICLOMOTORE"))
                direttiva("DirettivaEmissioniGasCiclomotore");
            // Replaces the value drawn from the approval type: for these vehicles any directive
            // other than "NESSUNA" counts as conforming.
            r.CONFORME = r.DIRETTIVAEMISSIONI != QLatin1String("NESSUNA");
        } else if (opa) {
            direttiva("DirettivaEmissioniGasDiesel");
        }
    }

    // catalyst
    if (in(r.TIPOALIMENT1, {"BENZINA< 86", "BENZINA<86", "BENZINA NO CAT", "METANO", "GPL", "MISCELA"}))
        r.CATALITICA = QStringLiteral("NO CAT");
    else if (r.TIPOALIMENT1 == QLatin1String("BENZINA CAT"))
        r.CATALITICA = QStringLiteral("CAT");
    // Runs after the first choice and overrides it for METANO and GPL, so the directive has the
    // last word: GPL with "RT1902" stays NO CAT, with a directive outside the list it becomes CAT.
    // It must therefore follow the reading of the directive.
    if (in(r.TIPOALIMENT1, {"BENZINA", "METANO", "GPL"}))
        r.CATALITICA = in(r.DIRETTIVAEMISSIONI, {"RT1902", "NESSUNA"}) ? QStringLiteral("NO CAT") : QStringLiteral("CAT");
    r.VEICOLOCATALITICO = r.CATALITICA == QLatin1String("CAT");

    // These calculations receive nothing but the record, so the fields they may draw on have to be
    // complete by now.
    CALCOLA_SOGLIE(r);
    if (gas)
        CALCOLA_LIMITI_GAS(r);
    CALCOLA_LIMITI_FARI(r);
    CALCOLA_LIMITI_RUMORE(r);

    if (gas) {
        // Read after the gas limits are computed, so that a value in the file prevails; each limit
        // is replaced on its own, and an empty entry keeps the computed one.
        const QString minL = f.libretto("LimiteMinLambdaMinAcc");
        const QString maxL = f.libretto("LimiteMaxLambdaMinAcc");
        if (!minL.isEmpty())
            r.LimiteMinLambdaMinAcc = VALORE_REALE(minL);
        if (!maxL.isEmpty())
            r.LimiteMaxLambdaMinAcc = VALORE_REALE(maxL);
    }

    // The single write to the caller's record, made once everything is in place.
    v = r;
}
