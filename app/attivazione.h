#pragma once
// Rules of the main form's activation that need no window: when the update check is due,
// the program INI file's date format, and the board set-up of the configured model.

#include <QDateTime>
#include <QString>

#include <stdexcept>
#include <utility>

// "Tarvisk.ini" in the program folder, section "Impostazione".
inline constexpr const char* kFileIniProgramma = "Tarvisk.ini";
inline constexpr const char* kSezioneImpostazione = "Impostazione";

// The update check runs when at least two whole hours lie between the last one and now
// (in either direction, so a clock set back does not stop it for good).
bool aggiornamentoDovuto(const QDateTime& dataLavoro, const QDateTime& adesso);

// DataLavoro as written to and read from the program INI file ("dd/MM/yyyy hh:mm:ss",
// whatever the locale). An unreadable text gives an invalid QDateTime.
QString dataLavoroInTesto(const QDateTime& quando);
QDateTime dataLavoroDaTesto(const QString& testo);

// The model's board flags as the activation sets them. "Prefix" is the model code's first
// five characters. The configuration command uses the narrower rule (`conVarianti`
// false): only the "K2340" prefix and the "K2340 GW" model count, not the brand
// variants "J29K", "J27" and "J29". A flag that the model leaves alone has changesX false.
struct FlagModello {
    bool vecchiaAttrezzatura = false;
    bool peseSeparate = false;
    bool cambiaPeseEsterne = false;
    bool peseEsterne = false;
    bool cambiaVecchiaAttrezzaturaInvSx = false;
    bool vecchiaAttrezzaturaInvSx = false;
};
FlagModello flagModello(const QString& modello, bool peseIntegrate, bool conVarianti);

// The error that ends the tester-model application: a stored board address that is not a
// number (the conversion's message), the model's homologation numbers or a folder default
// the database refuses to save (the database's message).
class ErroreApplicaConfigurazione : public std::runtime_error {
public:
    explicit ErroreApplicaConfigurazione(const QString& testo) : std::runtime_error(testo.toLocal8Bit().toStdString())
    {
    }
};

// The plate boards' addresses as the parameter store keeps them (decimal text), each
// converted when a channel map uses it; the first one that does not convert is the error
// (the conversion's message), and the map that met it is not applied.
class IndirizziPiastre {
public:
    IndirizziPiastre(QString p, QString sx, QString cx, QString dx)
        : m_p(std::move(p)), m_sx(std::move(sx)), m_cx(std::move(cx)), m_dx(std::move(dx))
    {
    }
    int P() { return valore(m_p); }
    int SX() { return valore(m_sx); }
    int CX() { return valore(m_cx); }
    int DX() { return valore(m_dx); }
    const QString& errore() const { return m_errore; }

private:
    int valore(const QString& testo);
    QString m_p, m_sx, m_cx, m_dx, m_errore;
};

class TconnectScheda;

// Puts the model's flags into the board client: FLAG_VECCHIA_ATTREZZATURA always, the
// left-side variant only where the model sets it.
void applicaFlagScheda(TconnectScheda& scheda, const FlagModello& f);

// The truck brake channels of the K3340 family, after the board parameters are loaded:
// with `flagInvertiFreni` false the left-brake swap is set from the model, with it true
// the both-brakes swap; the other flag keeps its value.
void applicaInversioneAutocarro(TconnectScheda& scheda, const QString& modello, bool flagInvertiFreni);

// The controller board's baud rate a stored BAUDRATE runs at: the stored rate, or 115200
// when none is set (0, as a new installation stores it).
quint32 baudDaConfigurazione(int memorizzato);

// The board parameters to load for the plant: "RULLIAUTOCARRO", "RULLI", "PIASTRE", or
// empty for a tester kind other than 1 (rollers) and 0 (plates).
QString parametriScheda(int tipoPfr, const QString& tipoImpianto);

// The side-slip ratios used when the configuration holds none.
inline constexpr double kRapportoMillivoltMillimetri = 0.00837520938023451;    // 1 / 119.4
inline constexpr double kRapportoMillivoltMillimetri2 = -0.0162337662337662;   // -1 / 61.6
