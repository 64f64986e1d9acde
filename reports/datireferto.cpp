/*
 * Gathers what the brake, truck and suspension reports need into plain records, so that a report
 * can print without touching forms or database tables. caricaFileVeicolo chooses the files that
 * belong to a vehicle and passes their paths to leggiAccettazione and leggiRisultatoFreni, which
 * copy INI keys as raw text through the template leggi. The caricaStato overloads copy from the
 * program state, and leggiCentro reads the configuration row and looks up the tester's model.
 * These loaders fill separate members, so their order does not matter. A missing file, field or
 * key does not stop the loading: it leaves a default value or a flag set to false.
 */
#include "reports/datireferto.h"

#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "stato/programma.h"
#include "store/dbtable.h"

#include <QDir>
#include <QFileInfo>

namespace referto {

namespace {

// An invalid field gives an empty text, so callers cannot tell it from a column that holds
// nothing.
QString campo(TDBTable& t, const char* nome) {
    const TDBField f = t.fieldByName(QString::fromLatin1(nome));
    return f.isValid() ? f.asString() : QString();
}

// The first existing file among the names, whatever the case of its name; empty when none.
QString trova(const QString& cartella, const QString& nome) {
    // An empty folder or name ends the search here, before the lookup can run on half a path.
    if (cartella.isEmpty() || nome.isEmpty())
        return {};
    const QString percorso = platform::findFileNoCase(cartella, nome);
    // The path found is checked on disk, so callers can rely on isEmpty() alone to move on to
    // their next candidate.
    return QFileInfo::exists(percorso) ? percorso : QString();
}

} // namespace

// Reads the row on which conf stands and neither opens nor moves the table, so the caller must
// have placed it first. The model lookup comes last because it needs PAESE and TIPOPFR from that
// row.
TCENTRO leggiCentro(TDBTable& conf, TDBTable* tabella) {
    TCENTRO c;
    c.RAGIONESOCIALE = campo(conf, "RAGIONESOCIALE");
    c.INDIRIZZO = campo(conf, "INDIRIZZO");
    c.CAP = campo(conf, "CAP");
    c.CITTA = campo(conf, "CITTA");
    c.PROV = campo(conf, "PROV");
    c.TELEFONO = campo(conf, "TELEFONO");
    c.FAX = campo(conf, "FAX");
    // This reader and the two after it fall back to 0, false and 0.0 for an invalid field, the
    // same values the members of TCENTRO start with.
    auto intero = [&](const char* n) {
        const TDBField f = conf.fieldByName(QString::fromLatin1(n));
        return f.isValid() ? f.asInteger() : 0;
    };
    auto booleano = [&](const char* n) {
        const TDBField f = conf.fieldByName(QString::fromLatin1(n));
        return f.isValid() && f.asBoolean();
    };
    auto reale = [&](const char* n) {
        const TDBField f = conf.fieldByName(QString::fromLatin1(n));
        return f.isValid() ? f.asFloat() : 0.0;
    };
    c.LINGUA = intero("LINGUA");
    c.PROVASOSATTIVA = booleano("PROVASOSATTIVA");
    c.PROVADERATTIVA = booleano("PROVADERATTIVA");
    c.AVANZAMENTOMANUALE = booleano("AVANZAMENTOMANUALE");
    c.PAESE = campo(conf, "PAESE");
    c.TIPOPFR = campo(conf, "TIPOPFR");
    c.OMOLOGAZIONE = campo(conf, "OMOLOGAZIONE");
    c.OMOLOGAZIONE2R = campo(conf, "OMOLOGAZIONE2R");
    c.OMOLOGAZIONE34R = campo(conf, "OMOLOGAZIONE34R");
    c.NUMSERIE = campo(conf, "NUMSERIE");
    // Without a valid field the date stays null, which testo::data turns into an empty text.
    const TDBField scad = conf.fieldByName(QStringLiteral("DATASCADENZA"));
    if (scad.isValid())
        c.DATASCADENZA = scad.asDateTime().date();
    c.SLITTAMENTO = campo(conf, "SLITTAMENTO");
    c.COEFF_ADERENZA_RULLO_SX = reale("COEFF_ADERENZA_RULLO_SX");
    c.COEFF_ADERENZA_RULLO_DX = reale("COEFF_ADERENZA_RULLO_DX");
    // The model among the country's rows, read through a table of its own. The shared
    // models table is already kept filtered on the configured country by the main form
    // (start-up and every configuration change set that filter and leave it on), so its
    // filter after this read is the one the truck report's own filtering would leave; the
    // table's current row stays where its reader put it.
    bool paeseOk = false;
    // PAESE is kept as text but the models table is filtered by number: " 39 " gives 39, while an
    // empty or non-numeric text leaves paeseOk false and skips the lookup.
    const int paese = c.PAESE.trimmed().toInt(&paeseOk);
    if (tabella && paeseOk) {
        const std::optional<QString> stampa = rigaModelloStampaPaese(*tabella, paese, c.TIPOPFR);
        // Two cases leave MODELLOSTAMPA empty, and this flag separates them: false when no row was
        // found, true when the row exists but holds no name.
        c.MODELLOPRESENTE = stampa.has_value();
        c.MODELLOSTAMPA = stampa.value_or(QString());
    }
    return c;
}

// Takes only the connection and table names from the caller's table and opens a second one on
// them. A failed open and a result without rows both come back as no value.
std::optional<QString> rigaModelloStampaPaese(const TDBTable& tabella, int paese, const QString& modello) {
    TDBTable righe(tabella.connectionName(), tabella.tableName());
    // The values follow the order of the placeholders, country first and model second.
    righe.setFilter(QStringLiteral("PAESE = ? AND MODELLO = ?"), {paese, modello});
    righe.setFiltered(true);
    if (!righe.open() || righe.isEmpty())
        return std::nullopt;
    // Should several rows match, the first one delivered counts; no sort order is set here.
    righe.first();
    return campo(righe, "MODELLOSTAMPA");
}

// Besides the filter, a successful search moves the shared table's current row to the model found.
// A caller that still needs its old row, or an unfiltered table, should use rigaModelloStampaPaese
// instead.
std::optional<QString> modelloStampaPaeseFiltrando(TDBTable& tabella, int paese, const QString& modello) {
    tabella.setFilter(QStringLiteral("PAESE = ?"), {paese});
    tabella.setFiltered(true);
    // The order of the tests matters: the table is opened if it is not active yet, and locate runs
    // only once it is open.
    if ((!tabella.active() && !tabella.open()) || !tabella.locate(QStringLiteral("MODELLO"), modello))
        return std::nullopt;
    return campo(tabella, "MODELLOSTAMPA");
}

namespace {

// Keys of a section and the text fields they fill.
template <typename T>
using Chiavi = std::initializer_list<std::pair<const char*, QString T::*>>;

// Each pair ties a key to a pointer to member, so one loop serves records of different types and a
// new key needs just one more pair. Every listed field is overwritten.
template <typename T>
void leggi(const platform::IniFile& ini, const QString& sezione, T& record, Chiavi<T> chiavi) {
    for (const auto& [chiave, campo] : chiavi)
        record.*campo = ini.readString(sezione, QString::fromLatin1(chiave));
}

} // namespace

// letta reports only that the file exists. It is true even when both sections are absent and all
// the texts are empty.
TACCETTAZIONE leggiAccettazione(const QString& percorso) {
    TACCETTAZIONE a;
    if (percorso.isEmpty() || !QFileInfo::exists(percorso))
        return a;
    const platform::IniFile ini(percorso);
    a.letta = true;
    using A = TACCETTAZIONE;
    leggi<A>(ini, QStringLiteral("DatiLibrettoVeicolo"), a,
             {{"Fabbrica", &A::Fabbrica}, {"Tipo", &A::Tipo}, {"Telaio", &A::Telaio},
              {"MassaComplessiva", &A::MassaComplessiva}, {"Km", &A::Km}, {"DataPrimaImm", &A::DataPrimaImm},
              {"Targa", &A::Targa}});
    leggi<A>(ini, QStringLiteral("Prenotazione"), a,
             {{"Nome", &A::Nome}, {"CognomeDenominazione", &A::CognomeDenominazione}, {"Indirizzo", &A::Indirizzo},
              {"Citta", &A::Citta}, {"Provincia", &A::Provincia}});
    return a;
}

// The temporary IniFile lives until the overload returns, which is long enough because the result
// holds texts and flags, no reference to the file.
TRISULTATOFRENI leggiRisultatoFreni(const QString& percorso) {
    if (percorso.isEmpty() || !QFileInfo::exists(percorso))
        return {};
    return leggiRisultatoFreni(platform::IniFile(percorso));
}

// Sets letto without a check: whoever passes an IniFile is taken to have found the file, as the
// overload on a path does by testing first.
TRISULTATOFRENI leggiRisultatoFreni(const platform::IniFile& ini) {
    TRISULTATOFRENI r;
    r.letto = true;
    const QString pf = QStringLiteral("ProvaFreni");
    // The keys are read whether or not the section exists, so this flag is what tells a missing
    // section from one with empty values.
    r.provaFreni = ini.sectionExists(pf);
    using P = TPROVAFRENI;
    // Some keys contain a percent sign, which a C++ name cannot: "Soglia%EffServizio" fills
    // SogliaEffServizio. A member may be renamed freely, a key may not.
    leggi<P>(ini, pf, r.prova,
             {{"Marca", &P::Marca},
              {"Tipo", &P::Tipo},
              {"NumOmologa", &P::NumOmologa},
              {"NumSerie", &P::NumSerie},
              {"DataScadenza", &P::DataScadenza},
              {"Targa", &P::Targa},
              {"CategoriaInternazionale", &P::CategoriaInternazionale},
              {"AzionamentoFrenoServizio", &P::AzionamentoFrenoServizio},
              {"ImpiantoFrenoMoto", &P::ImpiantoFrenoMoto},
              {"AzionamentoFrenoStazionamento", &P::AzionamentoFrenoStazionamento},
              {"Soglia%EffServizio", &P::SogliaEffServizio},
              {"Soglia%EffFrenoStaz", &P::SogliaEffFrenoStaz},
              {"Soglia%DissServizio", &P::SogliaDissServizio},
              {"Soglia%DissFrenoStaz", &P::SogliaDissFrenoStaz},
              {"FrenoSoccorso", &P::FrenoSoccorso},
              {"EffFrenoServizio", &P::EffFrenoServizio},
              {"EffFrenoStazionamento", &P::EffFrenoStazionamento},
              {"EsitoEffFrenoAssePosteriore", &P::EsitoEffFrenoAssePosteriore},
              {"EsitoEffFrenoServizio", &P::EsitoEffFrenoServizio},
              {"EsitoEffFrenoSoccorso", &P::EsitoEffFrenoSoccorso},
              {"EsitoEffFrenoStazionamento", &P::EsitoEffFrenoStazionamento},
              {"EsitoEffFrenoStazionamentoComb", &P::EsitoEffFrenoStazionamentoComb},
              {"DataMisura", &P::DataMisura},
              {"InizioMisura", &P::InizioMisura},
              {"FineMisura", &P::FineMisura},
              {"Operatore", &P::Operatore},
              {"NumTotaleAssi", &P::NumTotaleAssi},
              {"SogliaForzaPedale", &P::SogliaForzaPedale},
              {"SogliaForzaStaz", &P::SogliaForzaStaz}});
    using A = TASSEPFR;
    using Z = TSTAZPFR;
    // Sections are numbered from 1 and the arrays from 0: i = 0 reads DettagliFreniAsse_1 into
    // assi[0], i = 3 reads DettagliFreniAsse_4 into assi[3]. Sections with higher numbers are not
    // read.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kAssiReferto); ++i) {
        const QString asse = QStringLiteral("DettagliFreniAsse_%1").arg(i + 1);
        r.assi[i].presente = ini.sectionExists(asse);
        leggi<A>(ini, asse, r.assi[i],
                 {{"PesoStaticoAsse", &A::PesoStaticoAsse},
                  {"PesoStaticoSx", &A::PesoStaticoSx},
                  {"PesoStaticoDx", &A::PesoStaticoDx},
                  {"PesoDinamicoSx", &A::PesoDinamicoSx},
                  {"PesoDinamicoDx", &A::PesoDinamicoDx},
                  {"PesoStaticoRuotaSingola", &A::PesoStaticoRuotaSingola},
                  {"ForzaFrenanteSX", &A::ForzaFrenanteSX},
                  {"ForzaParrSX", &A::ForzaParrSX},
                  {"ForzaFrenanteRuotaSingola", &A::ForzaFrenanteRuotaSingola},
                  {"ForzaParrRuotaSingola", &A::ForzaParrRuotaSingola},
                  {"ForzaFrenanteDX", &A::ForzaFrenanteDX},
                  {"ForzaParrDX", &A::ForzaParrDX},
                  {"SforzoPedale", &A::SforzoPedale},
                  {"SforzoLeva", &A::SforzoLeva},
                  {"Dissimmetria%Dinamica", &A::DissimmetriaDinamica},
                  {"EsitoDissimmetria%Dinamica", &A::EsitoDissimmetriaDinamica},
                  {"Irreg%MaxSx", &A::IrregMaxSx},
                  {"Irreg%MaxDx", &A::IrregMaxDx},
                  {"Irreg%MaxRuotaSingola", &A::IrregMaxRuotaSingola}});
        // The parking-brake section is looked up on its own, so an axle can have it without the
        // other one. Its force keys end in "Sx" and "Dx" where the axle section writes "SX" and
        // "DX", so the two lists cannot be merged.
        const QString staz = QStringLiteral("DettagliFrenoStazionamentoAsse_%1").arg(i + 1);
        r.staz[i].presente = ini.sectionExists(staz);
        leggi<Z>(ini, staz, r.staz[i],
                 {{"ForzaFrenanteSx", &Z::ForzaFrenanteSx},
                  {"ForzaFrenanteDx", &Z::ForzaFrenanteDx},
                  {"SforzoPedale", &Z::SforzoPedale},
                  {"SforzoStaz", &Z::SforzoStaz},
                  {"Dissimmetria%Dinamica", &Z::DissimmetriaDinamica},
                  {"EsitoDissimmetria%Dinamica", &Z::EsitoDissimmetriaDinamica}});
    }
    return r;
}

// LINGUA is compared exactly. The 0 that leggiCentro leaves for a missing field gives false.
bool linguaDelReferto(int lingua) {
    return lingua == 1036 || lingua == 1040 || lingua == 2057 || lingua == 2070 || lingua == 2074;
}

// Moves entries numbered from 1 to indexes from 0: risultati[1] lands in f[0] and risultati[10] in
// f[9], left force before right. CREA_GRAFICO looks up the step under test with the same shift.
std::array<std::array<int, 2>, 10> forzeFinali(const TRISULTATIASSETOTALE& risultati) {
    std::array<std::array<int, 2>, 10> f{};
    for (int i = 1; i <= 10; ++i)
        f[static_cast<std::size_t>(i - 1)] = {risultati[i].FRENOSX, risultati[i].FRENODX};
    return f;
}

// Photo, booking copy and result file are chosen independently, so a vehicle can have its own
// result file and the substitute photo. All three members are replaced on each call, so nothing of
// a previous vehicle remains.
void caricaFileVeicolo(TDATIREFERTOFRENI& dati, const QString& dirAcc, const QString& nomeFileDato,
                       const QString& cartellaLavoro) {
    QString nomeFile = nomeFileDato;
    // A plate that is not a plain file name (a path, "..", a reserved character) would read
    // a photo, booking or result file outside the work folder: such a stem finds none of
    // the vehicle's files, and the report falls back on "referto" as for a missing one.
    if (!platform::isSafeOutsideName(nomeFile))
        nomeFile.clear();
    // Photo: <stem>.jpg, else referto.jpg.
    QString foto = nomeFile.isEmpty() ? QString() : trova(dirAcc, nomeFile + QStringLiteral(".jpg"));
    if (foto.isEmpty())
        foto = trova(dirAcc, QStringLiteral("referto.jpg"));
    // A file that exists but cannot be decoded also gives a null image, which the report treats as
    // no photo.
    dati.foto = foto.isEmpty() ? QImage() : QImage(foto);
    // Booking copy: <stem>.AC2, <stem>.ACC, then the archive's copy.
    QString acc;
    // The booking copy has no "referto" substitute. Without a stem, or without a file of that
    // stem, acc stays empty and the record comes back with letta false.
    if (!nomeFile.isEmpty()) {
        acc = trova(dirAcc, nomeFile + QStringLiteral(".AC2"));
        if (acc.isEmpty())
            acc = trova(dirAcc, nomeFile + QStringLiteral(".ACC"));
        // The archive is searched last and for .AC2 only, so a copy in dirAcc wins over an
        // archived one.
        if (acc.isEmpty() && !cartellaLavoro.isEmpty())
            acc = trova(QDir(cartellaLavoro).filePath(QStringLiteral("ARCHIVIO")), nomeFile + QStringLiteral(".AC2"));
    }
    dati.accettazione = leggiAccettazione(acc);
    // Result file: <stem>.PFR, else referto.PFR.
    QString pfr = nomeFile.isEmpty() ? QString() : trova(dirAcc, nomeFile + QStringLiteral(".PFR"));
    if (pfr.isEmpty())
        pfr = trova(dirAcc, QStringLiteral("referto.PFR"));
    dati.risultato = leggiRisultatoFreni(pfr);
}

// Copies values and keeps no reference to p, so later changes of the program state do not reach
// the report. The centre, the outcome, the measurements and the curves are left to the caller.
void caricaStato(TDATIREFERTOFRENI& dati, const TPROGRAMMA& p) {
    const VEICOLO& v = p.VEICOLOINESAME;
    dati.VEICOLO4WD = v.VEICOLO4WD;
    dati.PORTCOMP = v.PORTCOMP;
    dati.CATEGORIA = v.CATEGORIA;
    dati.NRUOTE = v.NRUOTE;
    dati.ASSERUOTASINGOLA = v.ASSERUOTASINGOLA;
    dati.TIPOIMPIANTO = p.TIPOIMPIANTO;
    dati.PROGRAMMABRENVIK = p.PROGRAMMABRENVIK;
    dati.VERSIONESOFTWARE = p.VERSIONESOFTWARE;
    dati.SOGLIADISSSERVIZIO = p.SOGLIADISSSERVIZIO;
    dati.SOGLIADISSFRENOSTAZ = p.SOGLIADISSFRENOSTAZ;
    // The program state stores the opposite flag: an official test gives PROVALIBERA false.
    dati.PROVALIBERA = !p.PROVAUFFICIALE;
}

// Takes the whole vehicle record, not chosen fields. RISULTATIPROVAFRENI, TESTPOSITIVO and the
// side slip keep their values until the caller sets them.
void caricaStato(TDATIREFERTOCAMION& d, const TPROGRAMMA& p) {
    d.veicolo = p.VEICOLOINESAME;
    d.SOGLIAEFFSERVIZIO = p.SOGLIAEFFSERVIZIO;
    d.SOGLIAEFFFRENOSTAZ = p.SOGLIAEFFFRENOSTAZ;
    d.SOGLIAEFFFRENOSTAZCOMB = p.SOGLIAEFFFRENOSTAZCOMB;
    d.SOGLIAEFFSOCCORSO = p.SOGLIAEFFSOCCORSO;
    d.SOGLIADISSSERVIZIO = p.SOGLIADISSSERVIZIO;
    d.SOGLIADISSFRENOSTAZ = p.SOGLIADISSFRENOSTAZ;
    d.SOGLIAFORZAPEDALE = p.SOGLIAFORZAPEDALE;
    d.SOGLIAFORZASTAZ = p.SOGLIAFORZASTAZ;
    d.EFFTOTSERVIZIO = p.EFFTOTSERVIZIO;
    d.EFFTOTSERVIZIOESTRAPOLATE = p.EFFTOTSERVIZIOESTRAPOLATE;
    d.EFFTOTSTAZIONAMENTO = p.EFFTOTSTAZIONAMENTO;
    d.EFFTOTSTAZIONAMENTOCOMB = p.EFFTOTSTAZIONAMENTOCOMB;
    d.EFFTOTSOCCORSO = p.EFFTOTSOCCORSO;
    d.pressioneMaxCircuito = p.pressioneMaxCircuito;
    d.FLAG_FORZE_ESTRAPOLATE = p.FLAG_FORZE_ESTRAPOLATE;
    d.VERSIONE_FIRMWARE = p.VERSIONE_FIRMWARE;
    d.DATIAMBIENTALIINS = p.DATIAMBIENTALIINS;
}

// Fills only the vehicle's identity and the operator; the measurements and times come from the
// caller.
void caricaStato(TDATIREFERTOSOSPENSIONI& d, const TPROGRAMMA& p) {
    const VEICOLO& v = p.VEICOLOINESAME;
    d.FABBRICA = v.FABBRICA;
    d.TIPO = v.TIPO;
    d.DESCRIZIONEVEICOLO = v.DESCRIZIONEVEICOLO;
    d.TELAIO = v.TELAIO;
    d.TARGA = v.TARGA;
    d.ANNOPRIMAIMM = v.ANNOPRIMAIMM;
    d.OPERATORE = v.OPERATORE;
}

} // namespace referto
