#pragma once
// TFRAMECONFERMAMESSAGGIO: the yes/no (or OK) confirmation placed inside a panel of a test
// form: a title band, two message lines and the buttons "SI [F1]", "OK [F3]", "NO [F2]",
// which the keys F1..F3 (and the digits 1..3) press too. ShowMessageConferma waits on the
// program clock for the answer, for a stop the caller reports, or for the program's exit.
// Its layout stands in for the proportional rescaling of the frame's parts when the panel
// that hosts it changes size: the lines and the buttons share the frame's height and
// width, and the buttons' lettering follows their size.

#include <QFrame>
#include <QSize>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

class TFRAMECONFERMAMESSAGGIO : public QFrame {
    Q_OBJECT
public:
    explicit TFRAMECONFERMAMESSAGGIO(QWidget* parent = nullptr);

    QFrame* PANELMESSAGGICONFERMA = nullptr;
    QLabel* LbStaticText1 = nullptr;
    QLabel* MESSAGGIO1 = nullptr;
    QLabel* MESSAGGIO2 = nullptr;
    QPushButton* BTNSI = nullptr;
    QPushButton* BTNNO = nullptr;
    QPushButton* BTNOK = nullptr;
    quint8 RISPCONFERMA = 0;

    // The interface language (1040 Italian, 2057 English, 2074 Serbian) and its translator.
    int lingua = 1040;
    std::function<QString(const QString&)> traduci;
    // The wait also ends (answer 0) when this says the caller stopped.
    std::function<bool()> interrotto;

    int ShowMessageConferma(bool& flag, const QString& MSG1, const QString& MSG2, bool sibtn, bool nobtn, bool okbtn);
    void BTNSIClick() { RISPCONFERMA = 1; }
    void BTNNOClick() { RISPCONFERMA = 2; }
    void BTNOKClick() { RISPCONFERMA = 3; }

protected:
    // A button that changes size takes a font height of 40 % of its new height when it was
    // wider than high, else of 30 % of its new width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The lettering of one part for its present size (`prima`: its size before the change).
    void adattaCaratteri(QWidget* w, QSize prima) const;
};
