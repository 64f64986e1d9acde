#include "reports/datireferto.h"

#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "stato/programma.h"
#include "store/dbtable.h"

#include <QDir>
#include <QFileInfo>

namespace referto {

namespace {

QString campo(TDBTable& t, const char* nome) {
    const TDBField f = t.fieldByName(QString::fromLatin1(nome));
    return f.isValid() ? f.asString() : QString();
}

// The first existing file among the names, whatever the case of its name; empty when none.
QString trova(const QString& cartella, const QString& nome) {
    if (cartella.isEmpty() || nome.isEmpty())
        return {};
    const QString percorso = platform::findFileNoCase(cartella, nome);
    return QFileInfo::exists(percorso) ? percorso : QString();
}

} // namespace

TCENTRO leggiCentro(TDBTable& conf, TDBTable* tabella) {
    TCENTRO c;
    c.RAGIONESOCIALE = campo(conf, "RAGIONESOCIALE");
    c.INDIRIZZO = campo(conf, "INDIRIZZO");
    c.CAP = campo(conf, "CAP");
    c.CITTA = campo(conf, "CITTA");
    c.PROV = campo(conf, "PROV");
    c.TELEFONO = campo(conf, "TELEFONO");
    c.FAX = campo(conf, "FAX");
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
    const TDBField scad = conf.fieldByName(QStringLiteral("DATASCADENZA"));
    if (scad.isValid())
        c.DATASCADENZA = scad.asDateTime().date();
    c.SLITTAMENTO = campo(conf, "SLITTAMENTO");
    c.COEFF_ADERENZA_RULLO_SX = reale("COEFF_ADERENZA_RULLO_SX");
    c.COEFF_ADERENZA_RULLO_DX = reale("COEFF_ADERENZA_RULLO_DX");
    if (tabella) {
        // The country's rows of the models table; the filter binds the value.
        tabella->setFilter(QStringLiteral("PAESE = ?"), {c.PAESE});
        tabella->setFiltered(true);
        if (tabella->locate(QStringLiteral("MODELLO"), c.TIPOPFR))
            c.MODELLOSTAMPA = campo(*tabella, "MODELLOSTAMPA");
    }
    return c;
}

TACCETTAZIONE leggiAccettazione(const QString& percorso) {
    TACCETTAZIONE a;
    if (percorso.isEmpty() || !QFileInfo::exists(percorso))
        return a;
    const platform::IniFile ini(percorso);
    a.letta = true;
    const QString d = QStringLiteral("DatiLibrettoVeicolo");
    const QString p = QStringLiteral("Prenotazione");
    a.Fabbrica = ini.readString(d, QStringLiteral("Fabbrica"));
    a.Tipo = ini.readString(d, QStringLiteral("Tipo"));
    a.Telaio = ini.readString(d, QStringLiteral("Telaio"));
    a.MassaComplessiva = ini.readString(d, QStringLiteral("MassaComplessiva"));
    a.Km = ini.readString(d, QStringLiteral("Km"));
    a.DataPrimaImm = ini.readString(d, QStringLiteral("DataPrimaImm"));
    a.Targa = ini.readString(d, QStringLiteral("Targa"));
    a.Nome = ini.readString(p, QStringLiteral("Nome"));
    a.CognomeDenominazione = ini.readString(p, QStringLiteral("CognomeDenominazione"));
    a.Indirizzo = ini.readString(p, QStringLiteral("Indirizzo"));
    a.Citta = ini.readString(p, QStringLiteral("Citta"));
    a.Provincia = ini.readString(p, QStringLiteral("Provincia"));
    return a;
}

TRISULTATOFRENI leggiRisultatoFreni(const QString& percorso) {
    TRISULTATOFRENI r;
    if (percorso.isEmpty() || !QFileInfo::exists(percorso))
        return r;
    const platform::IniFile ini(percorso);
    r.letto = true;
    const QString pf = QStringLiteral("ProvaFreni");
    r.provaFreni = ini.sectionExists(pf);
    auto v = [&](const QString& sezione, const char* chiave) { return ini.readString(sezione, QString::fromLatin1(chiave)); };
    TPROVAFRENI& p = r.prova;
    p.Marca = v(pf, "Marca");
    p.Tipo = v(pf, "Tipo");
    p.NumOmologa = v(pf, "NumOmologa");
    p.NumSerie = v(pf, "NumSerie");
    p.DataScadenza = v(pf, "DataScadenza");
    p.Targa = v(pf, "Targa");
    p.CategoriaInternazionale = v(pf, "CategoriaInternazionale");
    p.AzionamentoFrenoServizio = v(pf, "AzionamentoFrenoServizio");
    p.ImpiantoFrenoMoto = v(pf, "ImpiantoFrenoMoto");
    p.AzionamentoFrenoStazionamento = v(pf, "AzionamentoFrenoStazionamento");
    p.SogliaEffServizio = v(pf, "Soglia%EffServizio");
    p.SogliaEffFrenoStaz = v(pf, "Soglia%EffFrenoStaz");
    p.SogliaDissServizio = v(pf, "Soglia%DissServizio");
    p.SogliaDissFrenoStaz = v(pf, "Soglia%DissFrenoStaz");
    p.FrenoSoccorso = v(pf, "FrenoSoccorso");
    p.EffFrenoServizio = v(pf, "EffFrenoServizio");
    p.EffFrenoStazionamento = v(pf, "EffFrenoStazionamento");
    p.EsitoEffFrenoAssePosteriore = v(pf, "EsitoEffFrenoAssePosteriore");
    p.EsitoEffFrenoServizio = v(pf, "EsitoEffFrenoServizio");
    p.EsitoEffFrenoSoccorso = v(pf, "EsitoEffFrenoSoccorso");
    p.EsitoEffFrenoStazionamento = v(pf, "EsitoEffFrenoStazionamento");
    p.EsitoEffFrenoStazionamentoComb = v(pf, "EsitoEffFrenoStazionamentoComb");
    p.DataMisura = v(pf, "DataMisura");
    p.InizioMisura = v(pf, "InizioMisura");
    p.FineMisura = v(pf, "FineMisura");
    p.Operatore = v(pf, "Operatore");
    p.NumTotaleAssi = v(pf, "NumTotaleAssi");
    p.SogliaForzaPedale = v(pf, "SogliaForzaPedale");
    p.SogliaForzaStaz = v(pf, "SogliaForzaStaz");
    for (int n = 1; n <= kAssiReferto; ++n) {
        const QString s = QStringLiteral("DettagliFreniAsse_%1").arg(n);
        TASSEPFR& a = r.assi[static_cast<std::size_t>(n - 1)];
        a.presente = ini.sectionExists(s);
        a.PesoStaticoAsse = v(s, "PesoStaticoAsse");
        a.PesoStaticoSx = v(s, "PesoStaticoSx");
        a.PesoStaticoDx = v(s, "PesoStaticoDx");
        a.PesoDinamicoSx = v(s, "PesoDinamicoSx");
        a.PesoDinamicoDx = v(s, "PesoDinamicoDx");
        a.PesoStaticoRuotaSingola = v(s, "PesoStaticoRuotaSingola");
        a.ForzaFrenanteSX = v(s, "ForzaFrenanteSX");
        a.ForzaParrSX = v(s, "ForzaParrSX");
        a.ForzaFrenanteRuotaSingola = v(s, "ForzaFrenanteRuotaSingola");
        a.ForzaParrRuotaSingola = v(s, "ForzaParrRuotaSingola");
        a.ForzaFrenanteDX = v(s, "ForzaFrenanteDX");
        a.ForzaParrDX = v(s, "ForzaParrDX");
        a.SforzoPedale = v(s, "SforzoPedale");
        a.SforzoLeva = v(s, "SforzoLeva");
        a.DissimmetriaDinamica = v(s, "Dissimmetria%Dinamica");
        a.EsitoDissimmetriaDinamica = v(s, "EsitoDissimmetria%Dinamica");
        a.IrregMaxSx = v(s, "Irreg%MaxSx");
        a.IrregMaxDx = v(s, "Irreg%MaxDx");
        a.IrregMaxRuotaSingola = v(s, "Irreg%MaxRuotaSingola");
        const QString st = QStringLiteral("DettagliFrenoStazionamentoAsse_%1").arg(n);
        TSTAZPFR& z = r.staz[static_cast<std::size_t>(n - 1)];
        z.presente = ini.sectionExists(st);
        z.ForzaFrenanteSx = v(st, "ForzaFrenanteSx");
        z.ForzaFrenanteDx = v(st, "ForzaFrenanteDx");
        z.SforzoPedale = v(st, "SforzoPedale");
        z.SforzoStaz = v(st, "SforzoStaz");
        z.DissimmetriaDinamica = v(st, "Dissimmetria%Dinamica");
        z.EsitoDissimmetriaDinamica = v(st, "EsitoDissimmetria%Dinamica");
    }
    return r;
}

std::array<std::array<int, 2>, 10> forzeFinali(const TRISULTATIASSETOTALE& risultati) {
    std::array<std::array<int, 2>, 10> f{};
    for (int i = 1; i <= 10; ++i)
        f[static_cast<std::size_t>(i - 1)] = {risultati[i].FRENOSX, risultati[i].FRENODX};
    return f;
}

void caricaFileVeicolo(TDATIREFERTOFRENI& dati, const QString& dirAcc, const QString& nomeFileDato,
                       const QString& cartellaLavoro) {
    QString nomeFile = nomeFileDato;
    if (!platform::isSafeOutsideName(nomeFile))
        nomeFile.clear();
    // Photo: <stem>.jpg, else referto.jpg.
    QString foto = nomeFile.isEmpty() ? QString() : trova(dirAcc, nomeFile + QStringLiteral(".jpg"));
    if (foto.isEmpty())
        foto = trova(dirAcc, QStringLiteral("referto.jpg"));
    dati.foto = foto.isEmpty() ? QImage() : QImage(foto);
    // Booking copy: <stem>.AC2, <stem>.ACC, then the archive's copy.
    QString acc;
    if (!nomeFile.isEmpty()) {
        acc = trova(dirAcc, nomeFile + QStringLiteral(".AC2"));
        if (acc.isEmpty())
            acc = trova(dirAcc, nomeFile + QStringLiteral(".ACC"));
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
    dati.PROVALIBERA = !p.PROVAUFFICIALE;
}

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

} // namespace referto
