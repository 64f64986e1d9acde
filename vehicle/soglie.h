#pragma once
// Vehicle classification (class, kind, wheels) and the limits of a vehicle's category:
// brake thresholds, exhaust, headlamp and noise limits, written into a VEICOLO.
// Text comparisons are exact unless "upper case" is said.

#include "vehicle/veicolo.h"

#include <QString>

// "AUTOVETTURA" -> "AUTO"; "AUTOCARRO", "SEMIRIMORCHIO" -> "AUTOCARRO";
// "CICLOMOTORE", "MOTOCICLO" -> "MOTO"; anything else -> empty.
void CATEGORIA_DA_DESCRIZIONE(const QString& descrizione, QString& categoria);
// The kind from a class and a description; an unknown class leaves specie unchanged.
void DESCRIZIONE_DA_CATEGORIA(const QString& tipoVeicolo, const QString& descrizione, QString& specie);
// The kind from a class and an international category; anything unknown leaves specie unchanged.
void SPECIE_DA_CATEGORIA(const QString& tipoVeicolo, const QString& categoriaInt, QString& specie);
// False for tricycles and quadricycles.
bool NON_TRICICLO_QUADRICICLO(const QString& tipoVeicolo, const QString& descrizione);
quint8 NUMERO_RUOTE_DA_CATEGORIA(const QString& categoria);

// The twelve brake thresholds by CATEGORIAINT, first registration, ABS, parking-brake
// actuation and towing. Always True.
bool CALCOLA_SOGLIE(VEICOLO& v);
// Petrol exhaust limits (for TIPOALIMENTAZIONE "GAS").
void CALCOLA_LIMITI_GAS(VEICOLO& v);
void CALCOLA_LIMITI_FARI(VEICOLO& v);
void CALCOLA_LIMITI_RUMORE(VEICOLO& v);
