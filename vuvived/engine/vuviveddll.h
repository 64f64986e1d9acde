#pragma once
// The plate engine behind an engine handle: the plate electronics and the pedal meter on
// their ports, the settings copy, the result block, the recorded data and the in-data,
// and one worker thread (live reading, recording, service/parking test, single-axle
// test) that reports by posted notifications.
//
// The stop flag bFermo is the handshake: a start clears it and starts the worker (the
// background operation `operazione`), the worker sets it when it ends, _Stop sets it to
// end the worker early. The worker tests it after every bounded read and every pause;
// _Stop also interrupts the plate port's pending read, so a stopped worker ends within
// one read time-out. Deleting the engine kills a worker that still runs, in the safe form
// of Threadkvr::Kill: the worker is stopped, posts nothing more, and is joined. The caller
// leaves the stores and the result block alone while a worker runs: the data exports
// refuse while it runs and wait for one that was stopped to end.

#include "engine/analisiutente.h"
#include "engine/campioni.h"
#include "engine/frenata.h"
#include "engine/pedalometro.h"
#include "engine/pstrfrenikvr.h"
#include "engine/vuvivedfreni.h"
#include "framework/bkoperation.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct VuvivedDll {
public:
    enum class Ciclo { Lettura, Registrazione, Prova, MonoAsse };

    VuvivedDll();
    ~VuvivedDll();
    VuvivedDll(const VuvivedDll&) = delete;
    VuvivedDll& operator=(const VuvivedDll&) = delete;

    // Handles the exports accept: those made and not yet deleted.
    static void Registra(VuvivedDll* e);
    static bool Valido(const VuvivedDll* e);
    static void Cancella(VuvivedDll* e);

    // Life cycle.
    int ApriDaFile(int modo);
    int Apri(int portaPiastre, int portaPedali, int modo);
    // Writes Piastre.set back when its block was loaded (or set up anew) by an open, ends
    // the worker and the pedal reader, closes the ports. An engine never opened leaves the
    // file as it is: its block holds only the defaults.
    void Chiudi();
    void Avvia(PstrWindow hwnd, Ciclo ciclo, const ImpostazioniFrenata_PstrFreniKvr* s, bool anteriore,
               bool stazionamento);
    void Stop();
    bool InCorso() const { return bFermo.load() == 0; }
    // Waits for a worker that was asked to stop; false when it still runs (not stopped).
    bool AttendiFine();

    // Direct operations on the caller's thread.
    int Azzeramento(int tentativi, int pausa);
    int AttesaUscita(const int limiti[4], int pausa, int timeout);
    bool LeggiCella(int cella, int16_t& peso, int16_t& freno);

    // Files.
    int ScriviInData();
    int LeggiInData(int numero);
    bool ScriviTesto(const char* nome);

    // Analyses of supplied samples.
    int FrenataByUserData(const ImpostazioniFrenata_PstrFreniKvr* s, const CellInfo* data, int count, bool parking);
    int FrenataByUserDataMonoAsse(const ImpostazioniFrenata_PstrFreniKvr* s, bool anteriore, const CellInfo* data,
                                  int count);

    std::atomic<uint8_t> bFermo{1};
    int modoPedalometro = 1;
    std::atomic<int> periodo{10};
    ImpostazioniFrenata_PstrFreniKvr impostazioni{};
    FrenataRes risultati{};
    vuvived::Campioni datiRegistrati{4000};
    vuvived::Campioni datiIn{5};
    vuvived::VuvivedFreni piastre;
    vuvived::Pedalometro pedalometro;
    // The worker thread; its loops are the four members below, run with 0, 0, 0.
    BKOperation<VuvivedDll> operazione{this, &VuvivedDll::Interrompi, "vuvived-lavoro"};
    vuvived::ParametriUtente parametri;

    // The worker's loops: live reading, recording, service/parking test, single-axle test.
    // Each leaves the engine idle when it ends.
    int Lettura(int, int, int);
    int Registrazione(int, int, int);
    int Prova(int, int, int);
    int MonoAsse(int, int, int);

    // Clock of the loops, ms.
    static uint32_t Tick();

private:
    // What a kill of the worker does in its place: the engine stopped, and nothing posted
    // any more by the worker being ended.
    void Interrompi();
    // The engine's stop flag set, the worker woken and its pending plate read ended.
    void FermaLavoro();
    void CicloLettura();
    void CicloRegistrazione();
    void CicloProva();
    void CicloMonoAsse();
    // Zeroing as in the tests; the mask.
    int AzzeraCelle(int tentativi, int pausa, bool interrompibile);
    // Sleeps up to ms; false when the stop flag was set.
    bool Dormi(int ms);
    bool Fermo() const { return bFermo.load() != 0; }
    void Notifica(int code, const LetturaCelle* l = nullptr, const FrenataRes* r = nullptr);
    ImpostazioniFrenata_PstrFreniKvr Impostazioni();
    bool CaricaImpostazioni(vuvived::SerialCom& porta, const char* nome);
    // Paced sampling shared by the tests: waits for sample k's time; false when late
    // (posts nothing) or stopped. e receives the elapsed ms.
    enum class Attesa { Pronto, Fermato, Ritardo };
    Attesa AttendiCampione(uint32_t t0, int k, int dt, int maxRitardo, uint32_t& e);
    void Termina(int code, const FrenataRes* r = nullptr);
    // The start of a test: 1002, zeroing (1007 and false when it fails), 1008, the raw
    // log prepared.
    bool AvvioProva(const ImpostazioniFrenata_PstrFreniKvr& s);
    // Reads c1 then c2, pair after pair as the line answers, until a reading passes
    // (a pair without any answer waits out the sampling period `periodo`); false when
    // stopped.
    bool AttendiCelle(int c1, int c2, const std::function<bool(int16_t peso, int16_t freno)>& passa);
    // Waits for the next sample's time and reads cells da + 1 .. a into c (a failed
    // reading keeps the previous sample's readings, before the brake coefficient); e the
    // milliseconds since t0.
    Attesa Campiona(uint32_t t0, const ImpostazioniFrenata_PstrFreniKvr& s, int da, int a, CellInfo& c, uint32_t& e);
    // The coefficient, the pedals and the time; the sample appended.
    void Registra(CellInfo c, const ImpostazioniFrenata_PstrFreniKvr& s, uint32_t e);
    // A stop during sampling: RecLog.blg, 1006.
    void Interrotta(const ImpostazioniFrenata_PstrFreniKvr& s);
    // The adhesion correction, Frenata.txt (when asked and set), the analysis.
    void PostElabora(const ImpostazioniFrenata_PstrFreniKvr& s, vuvived::Asse asse, bool parcheggio, bool gemello,
                     bool frenataTxt);
    // The twins' entry: the settings copied (s), the given samples or the in-data.
    bool IngressoGemello(const ImpostazioniFrenata_PstrFreniKvr* sp, const CellInfo* data, int count,
                         ImpostazioniFrenata_PstrFreniKvr& s);
    // PostElabora, RecLog.blg, 1004; avvio the settings the thread took at its start.
    void Concludi(const ImpostazioniFrenata_PstrFreniKvr& avvio, vuvived::Asse asse, bool parcheggio);

    bool impostazioniPiastre_ = false;  // the plate port's block came from an open
    std::mutex mutex_;  // hwnd_, the settings copy and the flags a start replaces
    PstrWindow hwnd_ = nullptr;
    bool bAnteriore_ = false;
    bool bStazionamento_ = false;
    std::condition_variable sveglia_;
    std::mutex svegliaMutex_;
    std::atomic<bool> ucciso_{false};  // the worker is being killed: it posts nothing more
    LetturaCelle lettura_{};
    // The readings of the last sample taken, before the brake coefficient: a failed
    // reading repeats them, so that the coefficient is applied once and not again to a
    // force it already scaled.
    CellInfo letture_{};
};
