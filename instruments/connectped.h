#pragma once
// The pedal-force meter client: the latest value of both pedals, and during a braking
// test the values of each pedal from the moment it first exceeds the trigger force, with
// their times, so the test can align the pedal curve with the brake forces.
//
// The values come from the meter's serial line (binary or text frames, see pedcodec.h)
// or are written by the owner through pedalometro1 / pedalometro2 (the keypad program).
//
// The peak search covers one block of the controller boards (`numeroCampioni`, which the
// owner keeps equal to the board client's). The owner sets `logFolder` when the logs go
// elsewhere than the program folder.

#include "instruments/pedcodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>

namespace platform {
class SerialPort;
}

class TconnectPed : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pedalometro1 READ pedalometro1 WRITE impostaPedalometro1)
    Q_PROPERTY(int pedalometro2 READ pedalometro2 WRITE impostaPedalometro2)

public:
    // Samples held per pedal, and how many of them a test records at most.
    static constexpr int kCampioni = 1000;
    static constexpr int kMaxCampioniRegistrati = 300;
    // [pedal 1..2][sample 1..1000], counted from 1 as the recording does; row and column 0
    // are unused.
    using TDatiPedalometro = std::array<std::array<int, kCampioni + 1>, 3>;

    explicit TconnectPed(QObject* owner = nullptr);
    ~TconnectPed() override;
    TconnectPed(const TconnectPed&) = delete;
    TconnectPed& operator=(const TconnectPed&) = delete;

    // The meter's serial port, owned by the client.
    platform::SerialPort* const FCommPortDriverPed;

    bool pedometroBinario = false;   // frame kind on the line: binary, else text
    int ped1 = 0;
    int ped2 = 0;
    int triggerPedalometro = 20;
    bool provaIniziata = false;      // a braking test is running: recording allowed
    QDateTime timeInizioPed;         // start of the test (platform::clock().now())
    int RitardoLettura = 0;          // ms subtracted from every recorded time
    bool ped1Flag = false;
    bool ped2Flag = false;
    int delayPedalometro1 = 0;       // ms of the pedal's trigger since timeInizioPed - RitardoLettura
    int delayPedalometro2 = 0;
    int indexPedalometro1 = 0;       // samples recorded for the pedal (0 to 300)
    int indexPedalometro2 = 0;
    TDatiPedalometro datiPedalometro{};
    TDatiPedalometro timePedalometro{};   // ms, as the delays
    int maxPed1 = 0;
    // Samples of one controller-board block (the board client's numeroCampioni).
    int numeroCampioni = 399;
    int maxPed2 = 0;

    // Folder of utility.log; the program folder unless the owner says otherwise.
    QString logFolder;

    void settaComPedalometro(quint32 baud, const QString& porta);
    void connettiSerialePedalometro();
    void disconnettiSerialePedalometro();

    // Clears the recorded values and the sample counts; times, flags and peaks stay.
    void azzera_dati();
    // Trigger test and recording; runs after every new pedal value.
    void ElaborazioneDatiPedalometro();
    // Peaks of both pedals after a test; clears the recorded values and the flags.
    void CalcoloPiccoPedalometri();

    // The serial port's receive event.
    void ricevutiDatiPedalometro(const QByteArray& data);
    void analizzaRispostaBinaria(QByteArrayView chunk);
    void analizzaRispostaTesto(QByteArrayView chunk);

    int pedalometro1() const { return ped1; }
    int pedalometro2() const { return ped2; }
    void impostaPedalometro1(int value);
    void impostaPedalometro2(int value);

    void DOTRIGGER();

signals:
    // Pedal 1 first exceeded the trigger during a test; Sender is the client.
    void OnTrigger(QObject* Sender);

private:
    int msDallInizio() const;

    pedcodec::BinaryAssembler m_binario;
    pedcodec::TextAssembler m_testo;
};

