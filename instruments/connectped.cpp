/*
 * Turns pedal-meter input into per-pedal force curves. Received bytes pass through the binary or
 * text assembler into ped1 and ped2, and the setters write the same fields directly; either way
 * ElaborazioneDatiPedalometro then runs on the current values. It records only while provaIniziata
 * is set, starting each pedal's curve at its own trigger. CalcoloPiccoPedalometri is called after
 * the test, since it reduces the curves to maxPed1 and maxPed2 and then wipes them.
 */
#include "instruments/connectped.h"

#include "instruments/connectscheda.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/serialport.h"

#include <algorithm>
#include <limits>


namespace {
constexpr auto kUtilityLog = "utility.log";
}

TconnectPed::TconnectPed(QObject* owner)
    : QObject(owner), FCommPortDriverPed(new platform::SerialPort(this)), logFolder(platform::dataFolder())
{
    connect(FCommPortDriverPed, &platform::SerialPort::dataReceived, this, &TconnectPed::ricevutiDatiPedalometro);
    // A fault of the line (adapter unplugged, peer gone) is logged: the port closes on it,
    // and without the line the pedal values would simply stop changing, unexplained.
    connect(FCommPortDriverPed, &platform::SerialPort::errorOccurred, this,
            [this](const QString& what) { ScriviLog(logFolder, kUtilityLog, "ERRORE I/O PEDALOMETRO: " + what); });
}

TconnectPed::~TconnectPed()
{
    // The port is a child object, deleted only in the QObject base destructor when this class's
    // members are already gone, so it is closed here while they still exist.
    FCommPortDriverPed->close();
}

void TconnectPed::settaComPedalometro(quint32 baud, const QString& porta)
{
    // Capped before the cast: a rate above 2147483647 would otherwise turn negative.
    FCommPortDriverPed->setBaudRate(static_cast<qint32>(std::min<quint32>(baud, std::numeric_limits<qint32>::max())));
    FCommPortDriverPed->setPort(porta);
}

void TconnectPed::connettiSerialePedalometro()
{
    if (!FCommPortDriverPed->isOpen())
        FCommPortDriverPed->open();
}

void TconnectPed::disconnettiSerialePedalometro()
{
    if (FCommPortDriverPed->isOpen())
        FCommPortDriverPed->close();
}

void TconnectPed::azzera_dati()
{
    for (int p = 1; p <= 2; ++p)
        std::fill(datiPedalometro[p].begin(), datiPedalometro[p].end(), 0);
    indexPedalometro1 = 0;
    indexPedalometro2 = 0;
}

int TconnectPed::msDallInizio() const
{
    // With no start time set, every sample counts as taken at 0 ms.
    if (!timeInizioPed.isValid())
        return 0;
    const qint64 ms = timeInizioPed.msecsTo(platform::clock().now());
    return static_cast<int>(std::clamp<qint64>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TconnectPed::ElaborazioneDatiPedalometro()
{
    if (!provaIniziata)
        return;
    // One instant for the whole sample: the trigger's delay and the recorded time agree
    // even when a trigger handler takes its time.
    const int ms = msDallInizio();
    // Strictly above: with a trigger of 20, a value of 20 does not start the curve and 21 does.
    if (ped1 > triggerPedalometro && !ped1Flag) {
        // Raised before DOTRIGGER, so a handler that feeds in a new pedal value cannot fire the
        // trigger again.
        ped1Flag = true;
        ScriviLog(logFolder, kUtilityLog, "DELAY_ped1_V = " + QString::number(ms));
        DOTRIGGER();
        // With ms = 1250 and RitardoLettura = 50 the delay is 1200, the same time record() gives
        // the first sample.
        delayPedalometro1 = ms - RitardoLettura;
        indexPedalometro1 = 0;
    }
    if (ped2 > triggerPedalometro && !ped2Flag) {
        ped2Flag = true;
        ScriviLog(logFolder, kUtilityLog, "DELAY_ped2_V = " + QString::number(ms));
        delayPedalometro2 = ms - RitardoLettura;
        indexPedalometro2 = 0;
    }
    const auto record = [&](int pedal, bool flag, int& index, int value) {
        if (!flag || index < 0 || index >= kMaxCampioniRegistrati)
            return;
        // Incremented before storing, so the triggering sample lands in slot 1 and the index
        // equals the count; at 300 further samples are dropped.
        ++index;
        datiPedalometro[pedal][index] = value;
        timePedalometro[pedal][index] = ms - RitardoLettura;
    };
    record(1, ped1Flag, indexPedalometro1, ped1);
    record(2, ped2Flag, indexPedalometro2, ped2);
}

void TconnectPed::CalcoloPiccoPedalometri()
{
    maxPed1 = 0;
    maxPed2 = 0;
    ped1Flag = false;
    ped2Flag = false;
    // The peak search covers the samples of one controller-board block; the arrays bound
    // it too.
    const int last = std::clamp(numeroCampioni - 1, 0, kCampioni);
    const auto peak = [&](int pedal) {
        // Starting from 0, a pedal that never triggered reports a peak of 0.
        int best = 0;
        for (int i = 1; i <= last; ++i) {
            best = std::max(best, datiPedalometro[pedal][i]);
            platform::clock().wait(0);   // the user interface stays live
        }
        return best;
    };
    maxPed1 = peak(1);
    ScriviLog(logFolder, kUtilityLog, "Max Valore Ped1:" + QString::number(maxPed1));
    maxPed2 = peak(2);
    ScriviLog(logFolder, kUtilityLog, "Max Valore Ped2:" + QString::number(maxPed2));
    // Times and sample counts are left as they are; the next trigger resets that pedal's count.
    for (int p = 1; p <= 2; ++p)
        std::fill(datiPedalometro[p].begin(), datiPedalometro[p].end(), 0);
}

void TconnectPed::ricevutiDatiPedalometro(const QByteArray& data)
{
    if (pedometroBinario)
        analizzaRispostaBinaria(data);
    else
        analizzaRispostaTesto(data);
}

void TconnectPed::analizzaRispostaBinaria(QByteArrayView chunk)
{
    // A partial frame yields nothing here; the assembler is a member, so it persists between
    // chunks.
    const auto frame = m_binario.feed(chunk);
    if (!frame)
        return;
    const auto values = pedcodec::decodeBinary(*frame);
    if (!values)
        return;   // shorter than its layout: dropped
    ped1 = values->ped1;
    ped2 = values->ped2;
    ElaborazioneDatiPedalometro();
}

void TconnectPed::analizzaRispostaTesto(QByteArrayView chunk)
{
    for (const QByteArray& message : m_testo.feed(chunk)) {
        if (const auto value = pedcodec::decodeText(message)) {
            // Text messages carry one value, which goes to pedal 1; ped2 keeps its last value.
            ped1 = *value;
            ElaborazioneDatiPedalometro();
        }
    }
}

void TconnectPed::impostaPedalometro1(int value)
{
    ped1 = value;
    ElaborazioneDatiPedalometro();
}

// Each setter processes both pedals, so once both have triggered, setting one and then the other
// records two samples for each.
void TconnectPed::impostaPedalometro2(int value)
{
    ped2 = value;
    ElaborazioneDatiPedalometro();
}

void TconnectPed::DOTRIGGER()
{
    emit OnTrigger(this);
}
