#pragma once
// Air and mixed (air over hydraulic) brakes on a truck bench: the ring of brake-force and
// line-pressure pairs of a service braking, its linearity coefficient R² and least-squares
// line force = m × pressure + q per side, and the brake force extrapolated to the vehicle's
// reference pressure. Pressures are in the unit of the pressure sensors, forces in newton.

#include "provacomune/traccia.h"

#include <QString>

#include <array>
#include <vector>

struct VEICOLO;
struct TVALORICORSA;

constexpr int COPPIEANELLO = 100;

// The pair ring: series 1 left force, 2 right force, 3 left pressure, 4 right pressure
// (series 5 and 6 are kept clear), slots 1..dimensione.
class TANELLOFRENATA {
public:
    explicit TANELLOFRENATA(int dimensione = COPPIEANELLO);

    int dimensione() const { return m_dimensione; }
    double slot(int serie, int i) const;

    int indice = 1;                // next slot to write
    bool vettoreCompleto = false;  // the ring has wrapped: every slot holds a pair
    double m_SX = 0, q_SX = 0, m_DX = 0, q_DX = 0;

    // Braking not (yet) present: the ring starts again from slot 1.
    void riavvia();
    // Start of a step: every slot cleared, ring restarted.
    void azzera();

    // Stores one pair per side: the midpoint with the previous pair (not after a restart),
    // then the pair itself. The right pressure series takes pressioneDX only for a mixed
    // system, the left sensor's pressure otherwise.
    void MEMORIZZAZIONE_VALORI_FRENATA(double frenoSX, double frenoDX, double pressioneSX, double pressioneDX,
                                       bool misto);

    // Pairs in use: slots 1..indice-1, or all of them once the ring has wrapped.
    int coppie() const { return vettoreCompleto ? m_dimensione : indice - 1; }

    // R² of force against pressure of side "SX" (any other lato: the right side); 0 with no
    // pair or no variance. With FLAGDEBUG the pairs go to DATIR2_<lato>.log.
    double CALCOLO_COEFFICIENTE_R2(const QString& lato, const TTRACCIA& traccia = {}) const;
    // Least-squares line of force against pressure into m_SX, q_SX ("SX") or m_DX, q_DX;
    // left as they were when the pressures do not vary. For an air system the pressure is
    // the left sensor's whenever that answered at start-up. Always True.
    bool CALCOLO_RETTA_ESTRAPOLATA(const QString& lato, bool pneumatico, bool PRESSSXATTIVO);

private:
    void scrivi(int serie, double v);
    void avanza();
    double& cella(int serie, int i);

    int m_dimensione;
    std::array<std::vector<double>, 7> m_serie;   // series 1..6, slots 1..dimensione
};

// Cylinder pressure from line pressure: the axle's air-to-oil ratio, times the load-sensing
// factor on a rear axle (and on a front axle when the valve acts there too).
double PRESSIONE_CALCOLATA(const VEICOLO& v, double pressione, bool asseAnteriore, const TTRACCIA& traccia = {});

// The reference pressure: the vehicle's, or the bench's circuit maximum when that is not
// above it.
double pressioneRiferimento(const VEICOLO& v, double pressioneMaxCircuito);

// Force gained per unit of cylinder pressure over the run; 1 when the pressure did not rise
// (with a fixed line in calcoli.log) and for a lato other than "SX"/"DX".
double FATTORE_ESTRAPOLAZIONE(const VEICOLO& v, const TVALORICORSA& corsa, const QString& lato, bool asseAnteriore,
                              const TTRACCIA& traccia = {});

// Mixed system: the measured maximum carried along the measured slope to the reference
// pressure. 0 for a lato other than "SX"/"DX".
double FORZA_ESTRAPOLATA_MISTO(const VEICOLO& v, const TVALORICORSA& corsa, double pressioneMaxCircuito,
                               const QString& lato, bool asseAnteriore, const TTRACCIA& traccia = {});

// Air system: the rounded maximum scaled by (reference − 40) / (largest pressure − 40);
// 0 when the run's largest pressure stayed at or below 40.
double FORZA_ESTRAPOLATA_PNEUMATICO(const VEICOLO& v, const TVALORICORSA& corsa, double pressioneMaxCircuito,
                                    const QString& lato, const TTRACCIA& traccia = {});
