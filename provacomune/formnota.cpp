/*
 * Asks the operator for a note in a modal dialog and returns it as a single line.
 * notaStazionamento fills the dialog's fields, then exec applies them to the widgets and blocks
 * until the dialog closes. The OK button runs conferma, which joins the edited lines, checks the
 * length added and stores the result in nota before accepting. Fields must therefore be set before
 * exec, and nota read after it.
 */
#include "provacomune/formnota.h"

#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString testoNota(const QString& scritto)
{
    QString t = scritto;
    // Trimming comes after this loop, so blanks made from control characters at the ends go too: a
    // tab before "abc" leaves "abc".
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return t.trimmed();
}

namespace {

// The parking-brake sign: a P in a circle between two arcs, red on white.
QPixmap immagineStazionamento()
{
    QPixmap pm(64, 48);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen penna(QColor(0xC0, 0x10, 0x10), 4);
    p.setPen(penna);
    p.drawEllipse(QRectF(14, 6, 36, 36));
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: 135 to 225 is the
    // left side, -45 to 45 the right.
    p.drawArc(QRectF(4, 4, 40, 40), 135 * 16, 90 * 16);
    p.drawArc(QRectF(20, 4, 40, 40), -45 * 16, 90 * 16);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.drawText(QRectF(14, 6, 36, 36), Qt::AlignCenter, QStringLiteral("P"));
    return pm;
}

} // namespace

TFormnota::TFormnota(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formnota"));
    setWindowTitle(QStringLiteral("Nota"));
    auto* l = new QVBoxLayout(this);
    MOTIVONOTA = new QLabel(this);
    MOTIVONOTA->setObjectName(QStringLiteral("MOTIVONOTA"));
    MOTIVONOTA->setWordWrap(true);
    TESTONOTA = new QPlainTextEdit(this);
    TESTONOTA->setObjectName(QStringLiteral("TESTONOTA"));
    // A button of its own, by its name, so that the form translation's rows reach its caption.
    BTNOK = new QPushButton(QStringLiteral("OK"), this);
    BTNOK->setObjectName(QStringLiteral("BTNOK"));
    BTNOK->setDefault(true);
    IMMAGINESTAZIONAMENTO = new QLabel(this);
    IMMAGINESTAZIONAMENTO->setObjectName(QStringLiteral("IMMAGINESTAZIONAMENTO"));
    IMMAGINESTAZIONAMENTO->setPixmap(immagineStazionamento());
    IMMAGINESTAZIONAMENTO->setAlignment(Qt::AlignCenter);
    IMMAGINESTAZIONAMENTO->hide();
    l->addWidget(IMMAGINESTAZIONAMENTO);
    l->addWidget(MOTIVONOTA);
    l->addWidget(TESTONOTA);
    auto* riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(BTNOK);
    l->addLayout(riga);
    connect(BTNOK, &QPushButton::clicked, this, [this] { conferma(); });
}

int TFormnota::exec()
{
    if (traduciFinestra)
        traduciFinestra(this);
    // Decided here because STAZIONAMENTO is set after construction.
    IMMAGINESTAZIONAMENTO->setVisible(STAZIONAMENTO);
    TESTONOTA->setPlainText(nota);
    return QDialog::exec();
}

bool TFormnota::conferma()
{
    // The edit's lines: a text that ends with a line break has no empty line after it.
    QStringList righe = TESTONOTA->toPlainText().split(QLatin1Char('\n'));
    // "abc" plus a line break splits into "abc" and "", which would join as "abc-".
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    const QString unite = righe.join(QLatin1Char('-'));
    // The joined length, dashes included, is measured against the note given: with 5 characters in
    // nota, 14 are refused and 15 pass.
    if (unite.size() - nota.size() < 10) {
        const QString testo = QStringLiteral("Inserire una nota di almeno 10 caratteri");
        platform::showMessage(traduci ? traduci(testo) : testo, this);
        return false;
    }
    nota = testoNota(unite);
    accept();
    return true;
}

QString notaStazionamento(QWidget* padre, const QString& motivo, const QString& nota,
                          std::function<void(QWidget*)> traduciFinestra, std::function<QString(const QString&)> traduci)
{
    TFormnota f(padre);
    f.traduciFinestra = std::move(traduciFinestra);
    f.traduci = std::move(traduci);
    f.tipoappa = QStringLiteral("PFR");
    f.STAZIONAMENTO = true;
    f.nota = nota;
    f.MOTIVONOTA->setText(motivo);
    f.exec();
    // Only a successful conferma changes nota, so a dialog closed any other way returns the note
    // passed in.
    return f.nota;
}
