#pragma once
// The record of the vehicle under test. The main form holds one, VEICOLOINESAME; it is
// filled from the network's booking file, from the alternate vehicle source or from the
// vehicle entry form, and completed with the thresholds and limits of its category.
// A plain value: copied whole, compared by nobody, depending on no form.
//
// Dates are date numbers (days since 30 December 1899); "entry form" marks a field that
// only the vehicle entry form (or another source than the booking file) fills.

#include <QString>

struct VEICOLO {
    QString INTESTATARIO;            // owner: CognomeDenominazione + " " + Nome
    QString COGNOME;
    QString NOME;
    QString INDIRIZZO;
    QString CITTA;
    QString CAP;
    QString PROV;
    QString TEL;                     // entry form
    QString EMAIL;                   // entry form
    QString TARGA;
    QString NUMOMOLOGAZIONE;
    QString TIPOVEICOLO;             // "LEGGERO", "PESANTE" or "MOTOVEICOLO"
    QString CATEGORIAINT;            // "M1", "N1", "L3e" ...
    QString DESCRIZIONEVEICOLO;      // "AUTOVETTURA", "MOTOCICLO" ...
    QString TELAIO;
    QString CODICECIC;
    QString FABBRICA;
    QString TIPO;
    QString TIPOMOTORE;
    QString ANNOPRIMAIMM;
    double DATAPRIMAIMM = 0;         // 0 when the file gives none
    QString DATAPRIMAIMMORIG;        // DataPrimaImm as written
    QString DATARILASCIO;            // "ddmmyyyy"
    QString DATAULTIMAREV;           // "ddmmyyyy"
    QString TIPOALIMENT1;
    QString TIPOALIMENT2;            // "NESSUNA" when none
    QString TIPOALIMENTNORDIVA;      // fuel code of the alternate source
    QString KM;
    QString TARA;
    double PORTCOMP = 0;             // gross mass
    double PORTRIMO = 0;             // towable mass
    qint32 CILINDRATA = 0;           // cm3
    double POTMAXKW = 0;
    double POTFISCALECV = 0;
    quint8 DECIBEL = 0;
    quint16 GIRIMOTOREDB = 0;
    bool VEICOLO4WD = false;
    bool IMPIANTOABS = false;
    quint8 NUMTOTPOSTI = 0;
    QString FRENOSOCCORSO;
    QString AZIONAMENTOFRENOSTAZ;    // such as "PEDALE"
    quint8 NUMASSI = 0;
    quint8 NSCARICHI = 0;
    bool DISTANZASCARICHIMAGGIORE30CM = false;
    QString DIRETTIVAACUSTICA;
    QString DIRETTIVAAVVISATOREACUSTICO;
    QString DIRETTIVAEMISSIONI;
    quint8 ALTEZZAANAB = 0;
    double LIMITEK = 0;              // smoke-opacity limit
    bool AUTORIZZATOALTRAINO = false;
    QString IMPIANTOFRENOSERVIZIO;   // entry form
    QString IMPIANTOFRENOSOCCORSO;   // entry form
    QString IMPIANTOFRENOSTAZIONAMENTO; // entry form
    quint8 NCILINDRI = 0;
    quint8 NTEMPI = 0;               // 2, 4, or 0 when unknown
    QString TEMPIMOTORE;
    QString POSASSISTAZIONAMENTO;    // one character per axle, "S" = parking brake
    QString TIPOCAMBIO;
    QString GENERATOREBATTERIA;      // entry form
    quint8 NUMEROFARI = 0;
    QString TIPOFAROUNICOSX;
    QString TIPOFARODX;
    QString IMPIANTOFRENOMOTO;
    QString SCHEMAFRENOSERVIZIO;     // entry form
    quint8 NUMFRENOASSI = 0;
    QString FRENOSTAZ;               // axle numbers with parking brake as digits ("2", "12")
    QString TIPOFRENOSTAZ;
    quint8 NUMALIM = 0;              // number of fuels, 1 or 2
    QString TIPOALIMENTAZIONE;       // "GAS", "OPA", "ELETTRICO" or empty
    QString CATALITICA;              // "CAT" or "NO CAT"
    QString NOMEFILE;                // booking number
    QString OPERATORE;
    bool RIMORCHIO = false;          // entry form
    QString CATEGORIA;               // "AUTO", "AUTOCARRO" or "MOTO"
    QString SPECIEVEICOLO;           // "AUTOVETTURA", "AUTOCARRO", "MOTOCICLO", "CICLOMOTORE", "SEMIRIMORCHIO"
    quint8 NRAPPORTI = 0;
    QString TIPOOMOLOGAZIONE;
    QString DENOMINAZIONECOMMERCIALE;
    double VELMAXDICHIARATA = 0;
    bool CONFORME = false;
    bool VEICOLOCATALITICO = false;
    bool VEICOLO34R = false;
    bool VEICOLOQUAD = false;        // entry form
    quint8 NRUOTE = 0;               // 2, 3 or 4
    QString FRENOSERVIZIO;
    quint8 ASSERUOTASINGOLA = 0;
    bool TURBO = false;
    bool CORRETTOREPRESSIONE = false;
    QString POSFRENOSOCCORSO;        // axle digits of the secondary brake
    QString SIGLAPNEUMATICO;         // tyre designations, one per line
    QString NOMEFILEACC;             // path of the booking file read
    bool LIMITATOREGIRIVEICOLOFERMO = false;
    qint32 NUMGIRIMOTOREMAX = 0;
    double PRESSIONEDISTRIBUTORE = 0;   // entry form
    double CONVERSIONEARIAOLIOANT = 0;  // entry form
    double CONVERSIONEARIAOLIOPOST = 0; // entry form
    double REGOLATOREVUOTOCARICO = 0;   // entry form
    bool REGOLATOREVUOTOCARICOANT = false; // entry form
    // brake thresholds: efficiencies and imbalances in percent, forces in newton
    qint32 SogliaEffServizio = 0;
    qint32 SogliaEffFrenoStaz = 0;
    double SogliaEffSoccorso = 0;
    qint32 SogliaDissServizio = 0;
    qint32 SogliaDissFrenoStaz = 0;
    qint32 SogliaDissSoccorso = 0;
    qint32 SogliaForzaServizio = 0;
    qint32 SogliaForzaPedale = 0;
    qint32 SogliaForzaLeva = 0;
    qint32 SogliaForzaStaz = 0;
    qint32 SogliaEffFrenoStazComb = 0;
    qint32 SogliaEffFrenoAssePosteriore = 0;
    // exhaust limits
    double LimiteCOCorrettoMin = 0;
    double LimiteCOCorrettoMinAcc = 0;
    double LimiteCOMin = 0;
    double LimiteCOMinAcc = 0;
    double LimiteMinLambdaMinAcc = 0;
    double LimiteMaxLambdaMinAcc = 0;
    double LimiteCO2 = 0;
    // horn and noise
    double SogliaLivSonoroAvv7m = 0;
    double SogliaLivSonoroAvv30m = 0;
    qint32 LimiteDecibel = 0;
    // headlamps: low-beam and high-beam intensity window
    qint32 LimiteMinLuxAnab = 0;
    qint32 LimiteMaxLuxAnab = 0;
    qint32 LimiteMinLuxAbb = 0;
    qint32 LimiteMaxLuxAbb = 0;
    double LimiteDecelerazione = 0;
    double LimiteDeriva = 0;
    double LimiteSpessoreBattistrada = 0;
};
