#include "rollertest/iconesforzo.h"

#include <utility>

QStringList TICONESFORZO::nomi() const
{
    QStringList n;
    const std::pair<bool, const char*> icone[] = {
        {iconaSforzoLevaSX, "iconaSforzoLevaSX"},         {iconaSforzoLevaDX, "iconaSforzoLevaDX"},
        {iconaSforzoPedaleSX, "iconaSforzoPedaleSX"},     {iconaSforzoPedaleDX, "iconaSforzoPedaleDX"},
        {iconaSforzoLevaStazSX, "iconaSforzoLevaStazSX"}, {iconaSforzoLevaStazDX, "iconaSforzoLevaStazDX"},
    };
    for (const auto& [mostrata, nome] : icone)
        if (mostrata)
            n << QString::fromLatin1(nome);
    return n;
}

TICONESFORZO iconeSforzo(const QString& FRENOSERVIZIO, const QString& IMPIANTOFRENOMOTO, const TPASSOICONE& passo,
                         TLATOPRIMOASSE lato)
{
    TICONESFORZO i;
    const bool latoDestro4wd = passo.quattroRuoteMotrici && passo.PROVAPERASSE == 2;
    if (passo.stazionamento) {
        i.iconaSforzoLevaStazSX = true;
        i.iconaSforzoLevaStazDX = latoDestro4wd;
        return i;
    }
    const bool combinato = (IMPIANTOFRENOMOTO == QLatin1String("IC") && passo.primo)
                           || IMPIANTOFRENOMOTO == QLatin1String("CC");
    // The first axle's command on its bar, the other axles' on the other one.
    const bool primoADestra = lato == TLATOPRIMOASSE::Destro;
    const bool leva = FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2");
    if (leva || FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1")) {
        const bool primoComando = passo.primo || combinato;
        const bool altroComando = !passo.primo || combinato;
        bool& levaPrimo = primoADestra ? i.iconaSforzoLevaDX : i.iconaSforzoLevaSX;
        levaPrimo = primoComando;
        if (leva)
            (primoADestra ? i.iconaSforzoLevaSX : i.iconaSforzoLevaDX) = altroComando;
        else
            (primoADestra ? i.iconaSforzoPedaleSX : i.iconaSforzoPedaleDX) = altroComando;
        return i;
    }
    i.iconaSforzoPedaleSX = true;
    i.iconaSforzoPedaleDX = latoDestro4wd;
    return i;
}
