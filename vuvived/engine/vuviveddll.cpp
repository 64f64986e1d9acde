#include "engine/vuviveddll.h"

#include "engine/pstrnotify.h"
#include "framework/cstring.h"
#include "framework/hfile.h"
#include "framework/obj.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using vuvived::Asse;
using vuvived::Campioni;

namespace {

std::mutex& registroMutex()
{
    static std::mutex m;
    return m;
}

std::set<const VuvivedDll*>& registro()
{
    static std::set<const VuvivedDll*> r;
    return r;
}

constexpr size_t kImpostazioniLette = 100;  // the library reads the first 25 fields

} // namespace

void VuvivedDll::Registra(VuvivedDll* e)
{
    std::lock_guard lock(registroMutex());
    registro().insert(e);
}

bool VuvivedDll::Valido(const VuvivedDll* e)
{
    if (!e)
        return false;
    std::lock_guard lock(registroMutex());
    return registro().count(e) != 0;
}

void VuvivedDll::Cancella(VuvivedDll* e)
{
    std::lock_guard lock(registroMutex());
    registro().erase(e);
}

uint32_t VuvivedDll::Tick()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

VuvivedDll::VuvivedDll()
{
    datiRegistrati.Reserve(5000);
    _ImpostazioniToDefault_PstrFreniKvr(&impostazioni);
    vuvived::azzeraRisultati(risultati);
}

VuvivedDll::~VuvivedDll()
{
    // Ended here, while every member its loop and its stop use is still alive.
    operazione.KillSeAttivo(0);
    pedalometro.FermaEAttendi();
}

bool VuvivedDll::CaricaImpostazioni(vuvived::SerialCom& porta, const char* nome)
{
    if (porta.LoadFromFile(nome))
        return true;
    porta.Edit();  // a file that cannot be opened: the settings dialog over the defaults
    porta.SaveToFile(nome);
    return false;
}

int VuvivedDll::ApriDaFile(int modo)
{
    modoPedalometro = modo;
    CaricaImpostazioni(piastre.porta, "Piastre.set");
    impostazioniPiastre_ = true;
    CaricaImpostazioni(pedalometro.porta, "Pedalometro.set");
    int mask = 0;
    if (piastre.porta.Open())
        mask |= 1;
    if (pedalometro.porta.Open() && pedalometro.Fermo() && pedalometro.Avvia(modoPedalometro))
        mask |= 2;
    return mask;
}

int VuvivedDll::Apri(int portaPiastre, int portaPedali, int modo)
{
    modoPedalometro = modo;
    // The stop flag set, as every opening sets it: a worker that runs ends at its next
    // check as a stop ends it. The ports are then reopened only once it has ended. Mends
    // corrupted data: a port closed under a thread that still reads it leaves its
    // descriptor to the next file opened, and the thread would take that file's bytes as
    // plate samples.
    FermaLavoro();
    AttendiFine();
    // The pedal meter's reader, when it runs, is not stopped by the opening: it is halted
    // only while its port is reopened and goes on reading the reopened line afterwards
    // (the same corrupted data mended: its descriptor is closed under it otherwise).
    const bool lettore = !pedalometro.Fermo();
    pedalometro.FermaEAttendi();
    CaricaImpostazioni(piastre.porta, "Piastre.set");
    impostazioniPiastre_ = true;
    CaricaImpostazioni(pedalometro.porta, "Pedalometro.set");
    int mask = 0;
    piastre.porta.ClearInterrupt();
    if (piastre.porta.Open(portaPiastre))
        mask |= 1;
    pedalometro.porta.ClearInterrupt();
    if (pedalometro.Apri(portaPedali))
        mask |= 2;
    if (lettore)
        pedalometro.Avvia(modoPedalometro);
    return mask;
}

void VuvivedDll::Chiudi()
{
    // Mends lost data (the stored plate-port settings): an engine that was never opened
    // holds only the defaults, and writing them back would replace the port and line
    // settings the file keeps (the program allocates an engine for every plate test and
    // opens it only when the library drives the plates).
    if (impostazioniPiastre_)
        piastre.porta.SaveToFile("Piastre.set");
    operazione.KillSeAttivo(0);  // the framework's kill, in its safe form
    pedalometro.Chiudi();
    piastre.porta.Close();
}

void VuvivedDll::Avvia(PstrWindow hwnd, Ciclo ciclo, const ImpostazioniFrenata_PstrFreniKvr* s, bool anteriore,
                       bool stazionamento)
{
    if (!hwnd)
        return;
    {
        std::lock_guard lock(mutex_);
        hwnd_ = hwnd;
        if (ciclo == Ciclo::Lettura || ciclo == Ciclo::Registrazione) {
            periodo = 10;
        } else if (s) {
            std::memcpy(&impostazioni, s, kImpostazioniLette);
            if (ciclo == Ciclo::Prova)
                bStazionamento_ = stazionamento;
            else
                bAnteriore_ = anteriore;
        }
    }
    if (pedalometro.Fermo())
        pedalometro.Avvia(modoPedalometro);
    if (!Fermo())
        return;  // the running worker goes on with the new window and settings
    operazione.AttendiFine();  // a worker that was stopped ends at its next check
    piastre.porta.ClearInterrupt();
    ucciso_ = false;
    bFermo = 0;
    BKOperation<VuvivedDll>::Funzione funzione = &VuvivedDll::Lettura;
    switch (ciclo) {
    case Ciclo::Lettura: funzione = &VuvivedDll::Lettura; break;
    case Ciclo::Registrazione: funzione = &VuvivedDll::Registrazione; break;
    case Ciclo::Prova: funzione = &VuvivedDll::Prova; break;
    case Ciclo::MonoAsse: funzione = &VuvivedDll::MonoAsse; break;
    }
    if (!operazione.Avvia(funzione, 0, 0, 0))
        bFermo = 1;  // StartTread has shown why the worker did not start; the engine stays idle
}

void VuvivedDll::FermaLavoro()
{
    {
        std::lock_guard lock(svegliaMutex_);
        bFermo = 1;
    }
    sveglia_.notify_all();
    piastre.porta.Interrupt();
}

void VuvivedDll::Stop()
{
    FermaLavoro();
    if (!pedalometro.Fermo())
        pedalometro.Ferma();
}

void VuvivedDll::Interrompi()
{
    ucciso_ = true;
    Stop();
}

bool VuvivedDll::AttendiFine()
{
    if (!Fermo())
        return false;
    operazione.AttendiFine();
    piastre.porta.ClearInterrupt();
    return true;
}

bool VuvivedDll::Dormi(int ms)
{
    std::unique_lock lock(svegliaMutex_);
    sveglia_.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return Fermo(); });
    return !Fermo();
}

ImpostazioniFrenata_PstrFreniKvr VuvivedDll::Impostazioni()
{
    std::lock_guard lock(mutex_);
    return impostazioni;
}

void VuvivedDll::Notifica(int code, const LetturaCelle* l, const FrenataRes* r)
{
    PstrWindow hwnd = nullptr;
    {
        std::lock_guard lock(mutex_);
        hwnd = hwnd_;
    }
    if (!hwnd || ucciso_.load() || !QCoreApplication::instance())
        return;
    QCoreApplication::postEvent(static_cast<QObject*>(hwnd), new PstrNotifyEvent(code, l, r));
}

void VuvivedDll::Termina(int code, const FrenataRes* r)
{
    {
        std::lock_guard lock(svegliaMutex_);
        bFermo = 1;
    }
    if (code)
        Notifica(code, nullptr, r);
}

// Every way out of a loop leaves the engine idle.
int VuvivedDll::Lettura(int, int, int)
{
    CicloLettura();
    bFermo = 1;
    return 0;
}

int VuvivedDll::Registrazione(int, int, int)
{
    CicloRegistrazione();
    bFermo = 1;
    return 0;
}

int VuvivedDll::Prova(int, int, int)
{
    CicloProva();
    bFermo = 1;
    return 0;
}

int VuvivedDll::MonoAsse(int, int, int)
{
    CicloMonoAsse();
    bFermo = 1;
    return 0;
}

bool VuvivedDll::LeggiCella(int cella, int16_t& peso, int16_t& freno)
{
    return piastre.LeggiCella(cella, peso, freno);
}

void VuvivedDll::CicloLettura()
{
    while (!Fermo()) {
        if (!Dormi(periodo))
            return;
        for (int c = 0; c < 4; ++c) {
            int16_t w = 0;
            int16_t b = 0;
            if (!LeggiCella(c + 1, w, b))
                w = b = 0;
            lettura_.cella[c].peso = w;
            lettura_.cella[c].freno = b;
        }
        lettura_.pdl1 = pedalometro.Pedale1();
        lettura_.pdl2 = pedalometro.Pedale2();
        Notifica(PSTRMSG_LETTURA, &lettura_);
    }
}

void VuvivedDll::CicloRegistrazione()
{
    datiRegistrati.Clear();
    const uint32_t t0 = Tick();
    while (!Fermo()) {
        uint32_t e = Tick() - t0;
        const auto g = static_cast<uint32_t>(datiRegistrati.Count()) * static_cast<uint32_t>(periodo.load());
        while (e < g && !Fermo()) {
            // Half the difference, truncated; a half of 0 ms sleeps 1 ms in place of the
            // zero-length sleep that gives up the time slice, which a wait of 0 here
            // would turn into a spin.
            Dormi(static_cast<int>(std::max<uint32_t>((g - e) / 2, 1)));
            e = Tick() - t0;
        }
        if (Fermo())
            break;
        for (int c = 0; c < 4; ++c) {
            int16_t w = 0;
            int16_t b = 0;
            if (LeggiCella(c + 1, w, b)) {  // a failed reading keeps the previous values
                lettura_.cella[c].peso = w;
                lettura_.cella[c].freno = b;
            }
        }
        lettura_.pdl1 = pedalometro.Pedale1();
        lettura_.pdl2 = pedalometro.Pedale2();
        Notifica(PSTRMSG_LETTURA, &lettura_);
        CellInfo s{};
        for (int c = 0; c < 4; ++c) {
            s.p[c] = static_cast<int16_t>(lettura_.cella[c].peso);
            s.a[c] = static_cast<int16_t>(lettura_.cella[c].freno);
        }
        s.pdl1 = static_cast<int16_t>(lettura_.pdl1);
        s.pdl2 = static_cast<int16_t>(lettura_.pdl2);
        s.t = e;
        datiRegistrati.Append(s);
    }
    ScriviTesto("Lettura.txt");
}

int VuvivedDll::AzzeraCelle(int tentativi, int pausa, bool interrompibile)
{
    int mask = 0;
    for (int t = 0; t < tentativi; ++t) {
        mask = 0;
        for (int c = 1; c <= 4; ++c)
            if (piastre.Azzera(c))
                mask |= 1 << (c - 1);
        if (mask == 15 || t == tentativi - 1)
            break;
        if (interrompibile) {
            if (!Dormi(pausa))
                break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(pausa, 0)));
        }
    }
    return mask;
}

VuvivedDll::Attesa VuvivedDll::AttendiCampione(uint32_t t0, int k, int dt, int maxRitardo, uint32_t& e)
{
    const auto g = static_cast<int64_t>(k) * std::max(dt, 0);
    for (;;) {
        if (Fermo())
            return Attesa::Fermato;
        e = Tick() - t0;
        if (e > g && static_cast<int64_t>(e) - g > maxRitardo)
            return Attesa::Ritardo;
        if (e >= g)
            return Attesa::Pronto;
        // Half the difference, truncated, and at least 1 ms: with 1 ms left, half of it
        // truncated is a sleep of 0, which would spin a processor until the time came.
        Dormi(static_cast<int>(std::max<int64_t>((g - e) / 2, 1)));
    }
}

namespace {

int16_t conCoefficiente(int16_t a, const ImpostazioniFrenata_PstrFreniKvr& s)
{
    if (std::fabs(s.CoeffForzaFreno - 1.0f) <= 0.001f)
        return a;
    const double v = std::trunc(a * static_cast<double>(s.CoeffForzaFreno));
    // Held at the 16-bit limits: a scaled force beyond them, kept to its low 16 bits,
    // would come back small or negative and be analysed as a real reading.
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

} // namespace

bool VuvivedDll::AvvioProva(const ImpostazioniFrenata_PstrFreniKvr& s)
{
    Notifica(PSTRMSG_AZZERAMENTO);
    if (AzzeraCelle(s.nTentativiAzzeramento, s.tdelayAzzeramento, true) != 15) {
        // A stop during the zeroing ends the test as stopped (1006). The stop interrupts the
        // plate line (so that a stopped or killed worker ends within one read time-out, the
        // kill being joined rather than forced): the cells not yet zeroed then fail, and a
        // 1007 would tell the operator who stopped the test of a zeroing error the cells did
        // not make, a plainly wrong result. The pauses between tries end at the stop for the
        // same reason: waited out (tries x pause, as long as the settings say) they would
        // hold a delete of the engine as long.
        Termina(Fermo() ? PSTRMSG_INTERROTTA : PSTRMSG_ERRORE_AZZERAMENTO);
        return false;
    }
    Notifica(PSTRMSG_AVVIO_PROVA);
    datiRegistrati.Clear();
    if (s.blglog == 1) {
        piastre.IniziaLog();
        piastre.SetLogging(false);
    }
    return true;
}

bool VuvivedDll::AttendiCelle(int c1, int c2, const std::function<bool(int16_t, int16_t)>& passa)
{
    // The readings follow one another as the line answers: a reading on an open line
    // sleeps in the kernel until its reply comes (or a silent cell's read time-out ends
    // it), so the wait costs what the line's exchanges cost and no more, and the trigger's
    // tick count is taken within one exchange of the vehicle's arrival, which keeps the
    // entry speed at the resolution of the tick count whatever the sampling period.
    // Mends input handled unsafely (a peer left unchecked, a spin): a pair in which no cell answered (a closed line, or one that fails at
    // once) waits out a sampling period before the next pair, where back-to-back readings
    // would keep a processor busy.
    const int dt = std::max(periodo.load(), 1);
    while (!Fermo()) {
        const uint32_t inizio = Tick();
        bool risposta = false;
        for (int c : {c1, c2}) {
            int16_t w = 0;
            int16_t b = 0;
            const bool letta = LeggiCella(c, w, b);
            if (letta && passa(w, b))
                return true;
            risposta = risposta || letta;
            if (Fermo())
                return false;
        }
        if (!risposta) {
            const auto trascorso = static_cast<int>(Tick() - inizio);
            if (trascorso < dt)
                Dormi(dt - trascorso);
        }
    }
    return false;
}

VuvivedDll::Attesa VuvivedDll::Campiona(uint32_t t0, const ImpostazioniFrenata_PstrFreniKvr& s, int da, int a,
                                        CellInfo& c, uint32_t& e)
{
    const Attesa attesa = AttendiCampione(t0, datiRegistrati.Count(), s.dt, s.maxerrordt, e);
    if (attesa != Attesa::Pronto)
        return attesa;
    c = datiRegistrati.Count() > 0 ? letture_ : CellInfo{};
    for (int k = da; k < a; ++k) {
        int16_t w = c.p[k];
        int16_t b = c.a[k];
        LeggiCella(k + 1, w, b);  // a failed reading keeps the previous sample's readings
        c.p[k] = w;
        c.a[k] = b;
        // A stop interrupts the plate line's reading (see the zeroing), so the readings after
        // it fail: the sample is not stored, where stored it would hold the previous
        // sample's values as if read.
        if (Fermo())
            return Attesa::Fermato;
    }
    letture_ = c;
    return Attesa::Pronto;
}

void VuvivedDll::Registra(CellInfo c, const ImpostazioniFrenata_PstrFreniKvr& s, uint32_t e)
{
    for (auto& a : c.a)
        a = conCoefficiente(a, s);
    c.pdl1 = static_cast<int16_t>(pedalometro.Pedale1());
    c.pdl2 = static_cast<int16_t>(pedalometro.Pedale2());
    c.t = e;
    datiRegistrati.Append(c);
}

void VuvivedDll::Interrotta(const ImpostazioniFrenata_PstrFreniKvr& s)
{
    if (s.blglog == 1)
        piastre.SalvaLog("RecLog.blg");
    Termina(PSTRMSG_INTERROTTA);
}

void VuvivedDll::PostElabora(const ImpostazioniFrenata_PstrFreniKvr& s, Asse asse, bool parcheggio, bool gemello,
                             bool frenataTxt)
{
    if (s.bCorreggi == 1)
        risultati.bCorretta = vuvived::correzioneAderenza(datiRegistrati, s, asse) ? 1 : 0;
    if (frenataTxt && s.bScriviFrenataTXT == 1)
        ScriviTesto("Frenata.txt");
    vuvived::ParametriAnalisi p;
    p.s = &s;
    p.stazionamento = parcheggio;
    p.gemello = gemello;
    p.asse = asse;
    vuvived::analizzaFrenata(datiRegistrati, p, risultati);
}

void VuvivedDll::Concludi(const ImpostazioniFrenata_PstrFreniKvr& avvio, Asse asse, bool parcheggio)
{
    // The settings the thread took when it started, except the four it reads when it
    // reaches the analysis: those come from the engine's copy now, which a start export
    // called while the test ran may have replaced.
    ImpostazioniFrenata_PstrFreniKvr s = avvio;
    const ImpostazioniFrenata_PstrFreniKvr ora = Impostazioni();
    s.MassaVeicolo = ora.MassaVeicolo;
    s.bScriviFrenataTXT = ora.bScriviFrenataTXT;
    s.gammaCorrezDSSPost = ora.gammaCorrezDSSPost;
    s.CicliCorrezDSSPost = ora.CicliCorrezDSSPost;
    PostElabora(s, asse, parcheggio, false, true);
    if (s.blglog == 1)
        piastre.SalvaLog("RecLog.blg");
    const FrenataRes copia = risultati;
    Termina(PSTRMSG_FRENATA_COMPLETATA, &copia);
}

void VuvivedDll::CicloProva()
{
    const ImpostazioniFrenata_PstrFreniKvr s = Impostazioni();
    periodo = s.dt;
    bool parcheggio = false;
    {
        std::lock_guard lock(mutex_);
        parcheggio = bStazionamento_;
    }
    if (!AvvioProva(s))
        return;
    // A weight above PesoMinimo on either cell; the tick count of it.
    uint32_t t = 0;
    const auto peso = [&](int16_t w, int16_t) {
        t = Tick();
        return w > s.PesoMinimo;
    };
    if (!AttendiCelle(3, 4, peso))
        return Termina(PSTRMSG_INTERROTTA);
    const uint32_t t1 = t;
    if (!AttendiCelle(1, 2, peso))
        return Termina(PSTRMSG_INTERROTTA);
    const uint32_t t2 = t;
    if ((s.bWaitSalitaCompleta == 1 || parcheggio) && !AttendiCelle(3, 4, peso))
        return Termina(PSTRMSG_INTERROTTA);
    Notifica(PSTRMSG_INIZIO_ANALISI);
    vuvived::azzeraRisultati(risultati);
    const uint32_t dtTrigger = t2 - t1;
    risultati.tTrigger = static_cast<float>(dtTrigger);
    risultati.velocita = dtTrigger >= 1 ? static_cast<float>(s.dlmetri * 3600.0 / dtTrigger) : -1.0f;
    if (s.blglog == 1)
        piastre.SetLogging(true);

    const uint32_t t0 = Tick();
    for (;;) {
        CellInfo c{};
        uint32_t e = 0;
        const Attesa a = Campiona(t0, s, 0, 4, c, e);
        if (a == Attesa::Fermato)
            return Interrotta(s);
        if (a == Attesa::Ritardo)
            return Termina(PSTRMSG_TIMEOUT);
        Registra(c, s, e);
        const int n = datiRegistrati.Count();
        const int16_t a1 = datiRegistrati[n - 1].a[0];
        if ((a1 < s.frenominimo && n > s.nLetturemin) || n > s.nLetturemax)
            break;
    }
    Concludi(s, Asse::Tutti, parcheggio);
}

void VuvivedDll::CicloMonoAsse()
{
    const ImpostazioniFrenata_PstrFreniKvr s = Impostazioni();
    periodo = s.dt;
    bool anteriore = false;
    {
        std::lock_guard lock(mutex_);
        anteriore = bAnteriore_;
    }
    const int c1 = anteriore ? 1 : 3;  // the axle's first cell decides the end
    const int c2 = c1 + 1;
    if (!AvvioProva(s))
        return;
    for (;;) {
        // Waiting for a braking.
        datiRegistrati.Clear();
        if (!AttendiCelle(c1, c2, [&](int16_t, int16_t b) { return b > s.frenominimo; }))
            return Termina(PSTRMSG_INTERROTTA);
        vuvived::azzeraRisultati(risultati);
        risultati.tTrigger = 0;
        risultati.velocita = -1;
        if (s.blglog == 1)
            piastre.SetLogging(true);
        bool accettata = false;
        bool abbandonata = false;
        const uint32_t t0 = Tick();
        for (;;) {
            CellInfo c{};
            uint32_t e = 0;
            const Attesa a = Campiona(t0, s, c1 - 1, c2, c, e);
            if (a == Attesa::Fermato)
                return Interrotta(s);
            if (a == Attesa::Ritardo)
                return Termina(PSTRMSG_TIMEOUT);
            if (!accettata) {
                if (c.a[c1 - 1] > s.MinFrenoAmmissibile || c.a[c2 - 1] > s.MinFrenoAmmissibile) {
                    accettata = true;
                    Notifica(PSTRMSG_INIZIO_ANALISI);
                } else if (c.a[c1 - 1] < s.frenominimo && c.a[c2 - 1] < s.frenominimo) {
                    abbandonata = true;
                    break;
                }
            }
            Registra(c, s, e);
            const int n = datiRegistrati.Count();
            const int16_t a1 = datiRegistrati[n - 1].a[c1 - 1];
            if ((a1 < s.frenominimo && n > s.nLetturemin) || n > s.nLetturemax)
                break;
        }
        if (!abbandonata && accettata)
            break;
    }
    Concludi(s, anteriore ? Asse::Anteriore : Asse::Posteriore, false);
}

int VuvivedDll::Azzeramento(int tentativi, int pausa)
{
    if (!AttendiFine())
        return 0;
    return AzzeraCelle(tentativi, pausa, false);
}

int VuvivedDll::AttesaUscita(const int limiti[4], int pausa, int timeout)
{
    if (!AttendiFine())
        return 0;
    const uint32_t t0 = Tick();
    bool armato = true;
    for (;;) {
        // A negative time-out, taken as unsigned, would never end the wait (the caller's
        // thread held until the vehicle leaves): it ends the wait at once.
        if (Tick() - t0 >= static_cast<uint32_t>(std::max(timeout, 0)))
            return 0;
        // A pause of 0 on a closed port would spin: at least 1 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(pausa, 1)));
        int sotto = 0;
        for (int c = 0; c < 4; ++c) {
            int16_t w = 0;
            int16_t b = 0;
            if (LeggiCella(c + 1, w, b) && w < limiti[c])
                ++sotto;
        }
        if (sotto == 4) {
            if (!armato)
                return 1;
            armato = false;
        } else {
            armato = true;
        }
    }
}

bool VuvivedDll::ScriviTesto(const char* nome)
{
    FILE* f = std::fopen(kvr::programFile(nome).c_str(), "wb");
    if (!f)
        return false;
    for (int i = 0; i < datiRegistrati.Count(); ++i) {
        const CellInfo& c = datiRegistrati[i];
        std::fprintf(f, "%6d | %6d | %6d %6d %6d %6d | %6d %6d %6d %6d |\r\n", i + 1, static_cast<int>(c.t), c.p[0],
                     c.p[1], c.p[2], c.p[3], c.a[0], c.a[1], c.a[2], c.a[3]);
    }
    std::fclose(f);
    return true;
}

int VuvivedDll::ScriviInData()
{
    // Logs/DDHHMMSS.pnf of the local time. Mends lost data (a lost recording): a second write within
    // the same second would truncate the file of the first; an existing file is never
    // truncated, the next free second's name is taken.
    std::time_t now = std::time(nullptr);
    std::string path;
    int fd = -1;
    for (int tentativo = 0; tentativo < 3600 && fd < 0; ++tentativo, ++now) {
        std::tm tm{};
        localtime_r(&now, &tm);
        char nome[32];
        std::snprintf(nome, sizeof nome, "Logs/%02d%02d%02d%02d.pnf", tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        path = kvr::programFile(nome);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        CObj::ShowError(CString(path.c_str()), CString("Impossibile creare il file"));
        return 0;
    }
    const int m = datiIn.Count();
    if (m <= 0) {
        ::close(fd);
        CObj::ShowError(CString("numero elementi = %d", m), CString("File non creato"));
        return 0;
    }
    const std::vector<uint8_t> buf = vuvived::scriviPnf(datiIn);
    size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n = ::write(fd, buf.data() + done, buf.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Mends corrupted data (a half-written recording left behind, a full disk): the file goes,
            // so no later read meets a cut copy of it.
            ::close(fd);
            ::unlink(path.c_str());
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return 1;
}

int VuvivedDll::LeggiInData(int numero)
{
    std::string testo = std::to_string(numero);
    if (testo.size() < 8)
        testo = "0" + testo;
    FILE* f = std::fopen(kvr::programFile("Logs/" + testo + ".pnf").c_str(), "rb");
    if (!f)
        return 0;
    // The count must match the length exactly (4 + 24 m bytes); else nothing is read.
    struct stat st {};
    uint8_t testa[4];
    int m = -1;
    if (::fstat(::fileno(f), &st) == 0 && std::fread(testa, 1, sizeof testa, f) == sizeof testa)
        m = vuvived::contaPnf(testa, static_cast<uint64_t>(st.st_size));
    if (m < 0) {
        std::fclose(f);
        return 0;
    }
    // The samples go straight into the in-data, as many as its storage holds when it
    // cannot grow to the file's count.
    const int k = datiIn.SetCountInStorage(m);
    constexpr int blocco = 1024;
    std::vector<uint8_t> buf(24 * static_cast<size_t>(blocco));
    int letti = 0;
    while (letti < k) {
        const int n = std::min(k - letti, blocco);
        const size_t avuti = std::fread(buf.data(), 24, static_cast<size_t>(n), f);
        for (size_t j = 0; j < avuti; ++j)
            datiIn[letti + static_cast<int>(j)] = vuvived::campionePnf(buf.data() + 24 * j);
        letti += static_cast<int>(avuti);
        if (avuti < static_cast<size_t>(n))
            break;
    }
    std::fclose(f);
    // A file cut while it was read leaves the in-data with the samples that were read.
    datiIn.SetCount(letti);
    return letti;
}

namespace {

// The twins' entry: the settings copied; the given samples, or the in-data.
bool caricaDati(VuvivedDll& e, const CellInfo* data, int count)
{
    if (!data) {
        if (e.datiIn.Count() < 10) {
            CObj::ShowError(CString("I dati della frenata non sono stati impostati"), CString("Errore in frenata by user"));
            return false;
        }
        return true;
    }
    // A negative count is refused (not analysed): taken as the in-data's count, it would
    // make the copy of the samples run far beyond the storage (a crash).
    if (count < 0)
        return false;
    // The given samples, as many as the in-data's storage holds when it cannot grow to
    // the count.
    const int k = e.datiIn.SetCountInStorage(count);
    if (k > 0)
        std::memcpy(e.datiIn.Data(), data, sizeof(CellInfo) * static_cast<size_t>(k));
    return true;
}

} // namespace

bool VuvivedDll::IngressoGemello(const ImpostazioniFrenata_PstrFreniKvr* sp, const CellInfo* data, int count,
                                 ImpostazioniFrenata_PstrFreniKvr& s)
{
    if (!sp || !AttendiFine())
        return false;
    {
        std::lock_guard lock(mutex_);
        std::memcpy(&impostazioni, sp, kImpostazioniLette);
        s = impostazioni;
    }
    return caricaDati(*this, data, count);
}

int VuvivedDll::FrenataByUserData(const ImpostazioniFrenata_PstrFreniKvr* sp, const CellInfo* data, int count,
                                  bool parking)
{
    ImpostazioniFrenata_PstrFreniKvr s{};
    if (!IngressoGemello(sp, data, count, s))
        return 0;
    datiRegistrati.Clear();
    // The result block is reset at the start of every analysis: the analysis of supplied
    // samples resets it here, at its start, before its trigger scan, so that samples in
    // which no vehicle is found leave no results of an earlier analysis behind. (The test
    // thread resets it when the vehicle is detected, its analysis starting there.)
    vuvived::azzeraRisultati(risultati);
    const int n = datiIn.Count();
    const auto cerca = [&](int da, int a, int b) {
        for (int i = da; i <= n - 6; ++i)
            if (datiIn[i].p[a] > s.PesoMinimo || datiIn[i].p[b] > s.PesoMinimo)
                return i;
        return -1;
    };
    const int i1 = cerca(0, 2, 3);
    if (i1 < 0)
        return 0;
    const int i2 = cerca(i1, 0, 1);
    if (i2 < 0)
        return 0;
    int i = i2;
    if (s.bWaitSalitaCompleta == 1 || parking) {
        i = cerca(i2, 2, 3);
        if (i < 0)
            return 0;
    }
    const uint32_t dtTrigger = datiIn[i2].t - datiIn[i1].t;
    risultati.tTrigger = static_cast<float>(dtTrigger);
    risultati.velocita = dtTrigger >= 1 ? static_cast<float>(s.dlmetri * 3600.0 / dtTrigger) : -1.0f;
    bool finita = false;
    for (; i < n; ++i) {
        CellInfo c = datiIn[i];
        for (auto& a : c.a)
            a = conCoefficiente(a, s);
        datiRegistrati.Append(c);
        const int k = datiRegistrati.Count();
        if ((c.a[0] < s.frenominimo && k > s.nLetturemin) || k > s.nLetturemax) {
            finita = true;
            break;
        }
    }
    if (!finita)
        return 0;
    PostElabora(s, Asse::Tutti, parking, true, false);  // this twin writes no Frenata.txt
    return 1;
}

int VuvivedDll::FrenataByUserDataMonoAsse(const ImpostazioniFrenata_PstrFreniKvr* sp, bool anteriore,
                                          const CellInfo* data, int count)
{
    ImpostazioniFrenata_PstrFreniKvr s{};
    if (!IngressoGemello(sp, data, count, s))
        return 0;
    const int c1 = anteriore ? 0 : 2;
    const int c2 = c1 + 1;
    const int n = datiIn.Count();
    int i = 0;
    for (;;) {
        datiRegistrati.Clear();
        while (i <= n - 6 && !(datiIn[i].a[c1] > s.frenominimo || datiIn[i].a[c2] > s.frenominimo))
            ++i;
        if (i > n - 6)
            return 0;
        vuvived::azzeraRisultati(risultati);
        risultati.tTrigger = 0;
        risultati.velocita = -1;
        bool accettata = false;
        bool abbandonata = false;
        bool finita = false;
        for (; i < n; ++i) {
            CellInfo c = datiIn[i];
            if (!accettata) {
                if (c.a[c1] > s.MinFrenoAmmissibile || c.a[c2] > s.MinFrenoAmmissibile) {
                    accettata = true;
                } else if (c.a[c1] < s.frenominimo && c.a[c2] < s.frenominimo) {
                    abbandonata = true;
                    break;
                }
            }
            for (auto& a : c.a)
                a = conCoefficiente(a, s);
            datiRegistrati.Append(c);
            const int k = datiRegistrati.Count();
            if ((c.a[c1] < s.frenominimo && k > s.nLetturemin) || k > s.nLetturemax) {
                finita = true;
                break;
            }
        }
        if (abbandonata || (finita && !accettata)) {
            ++i;  // the scan resumes after the last sample taken
            continue;
        }
        if (!finita)
            return 0;
        break;
    }
    PostElabora(s, anteriore ? Asse::Anteriore : Asse::Posteriore, false, true, true);
    return 1;
}
