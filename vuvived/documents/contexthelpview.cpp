// The editor of the help texts as a Qt dialog: it shows what ContextHelpManagerDialog
// decides and passes the user's actions back.
#include "documents/contexthelpeditor.h"
#include "framework/hfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Converts with the explicit length, one character per byte, so a zero byte inside the text does
// not cut it short.
QString text(const CString& s)
{
    return QString::fromLatin1(s.Ptr(), s.GetLength());
}

// The way back goes through a plain pointer and ends at the first zero character. Characters
// outside Latin-1 do not survive the conversion.
CString cstring(const QString& s)
{
    return CString(s.toLatin1().constData());
}

} // namespace

// Runs the editor modally on the same operations the window handlers use, and returns 1 for OK and
// 0 otherwise. The operations work directly on e, so entries stored before a cancel stay changed
// in its m_texts.
int runQtContextHelpEditor(ContextHelpManagerDialog& e)
{
    QDialog dialog;
    dialog.setWindowTitle("About");
    auto* grid = new QGridLayout(&dialog);
    // The widgets are created without a parent. Adding them to the grid, which is the dialog's
    // layout, makes the dialog their owner, and they are destroyed with it when the function
    // returns.
    auto* list = new QListWidget;
    list->setStyleSheet("color: #FF0000; background: white;");
    auto* body = new QPlainTextEdit;
    body->setStyleSheet("color: #0000FF; background: white;");
    auto* audio = new QCheckBox("Usa Audio HLP per questo id");
    auto* document = new QCheckBox("usa Formato Dokp ");
    auto* width = new QLineEdit;
    auto* height = new QLineEdit;
    auto* audioFile = new QLabel;
    auto* rtfPath = new QLineEdit(text(ContextHelpManagerDialog::RtfPath()));
    CContextHelpManager& m = *e.m_manager;
    grid->addWidget(new QLabel("ID"), 0, 0);
    grid->addWidget(new QLabel("Contenuto (parziale) della stringa di help"), 0, 1);
    grid->addWidget(list, 1, 0, 1, 4);
    grid->addWidget(body, 2, 0, 1, 4);
    grid->addWidget(new QLabel(" Attivo da CContextHelpManager::EnableAudioHelp() e DisableAudioHelp()"), 3, 0, 1, 3);
    grid->addWidget(new QLabel(m.IsAudioEnabled() ? "SI" : "NO"), 3, 3);
    grid->addWidget(new QLabel(" Attivo da static bool CContextHelpManager::m_bGlobalAudioEnabled"), 4, 0, 1, 3);
    grid->addWidget(new QLabel(CContextHelpManager::m_bGlobalAudioEnabled ? "SI" : "NO"), 4, 3);
    auto* command = new QLineEdit(text(m.GetAudioCommand()));
    command->setReadOnly(true);
    auto* dir = new QLineEdit(text(m.GetAudioDir()));
    dir->setReadOnly(true);
    grid->addWidget(command, 5, 0, 1, 2);
    grid->addWidget(new QLabel("AudioHlp dir"), 5, 2);
    grid->addWidget(dir, 5, 3);
    grid->addWidget(new QLabel(" Nome del file Audio di help contestuala (.qaf)"), 6, 0, 1, 2);
    grid->addWidget(audioFile, 6, 2);
    grid->addWidget(audio, 6, 3);
    auto* play = new QPushButton("PLAY");
    auto* rec = new QPushButton("REC");
    auto* del = new QPushButton("Delete audio FILE");
    grid->addWidget(play, 7, 0);
    grid->addWidget(rec, 7, 1);
    grid->addWidget(del, 7, 2);
    grid->addWidget(document, 8, 0);
    grid->addWidget(new QLabel("dx win"), 8, 1);
    grid->addWidget(width, 8, 2);
    grid->addWidget(new QLabel("dy win"), 9, 1);
    grid->addWidget(height, 9, 2);
    auto* test = new QPushButton("TEST HLP WIN");
    auto* manual = new QPushButton("Edit Manuale");
    auto* fromRtf = new QPushButton("Assegna da file RTF");
    auto* browse = new QPushButton("Sfoglia >>");
    grid->addWidget(test, 10, 0);
    grid->addWidget(manual, 10, 1);
    grid->addWidget(fromRtf, 11, 0);
    grid->addWidget(rtfPath, 11, 1, 1, 2);
    grid->addWidget(browse, 11, 3);
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Annulla");
    grid->addWidget(ok, 12, 2);
    grid->addWidget(cancel, 12, 3);

    // Set while fromControls fills the widgets. Clearing and refilling the list changes its
    // current row, and without the flag the row handler would store half-filled widgets into an
    // entry.
    bool filling = false;
    // Copies the widgets into e.m_ctl. It has to run before an operation that stores or uses
    // m_ctl, since the operations never look at the widgets themselves.
    auto toControls = [&] {
        e.m_ctl.body = cstring(body->toPlainText());
        e.m_ctl.audio = audio->isChecked();
        e.m_ctl.document = document->isChecked();
        e.m_ctl.width = cstring(width->text());
        e.m_ctl.height = cstring(height->text());
    };
    // Goes the other way and shows the entries and m_ctl in the widgets, overwriting what was
    // typed. Rows are added in entry order, so a row number is also the entry's index.
    auto fromControls = [&] {
        filling = true;
        list->clear();
        for (const CString& line : e.ListLines())
            list->addItem(text(line));
        if (e.IsValid(e.m_nCurrent))
            list->setCurrentRow(e.m_nCurrent);
        body->setPlainText(text(e.m_ctl.body));
        audio->setChecked(e.m_ctl.audio);
        document->setChecked(e.m_ctl.document);
        width->setText(text(e.m_ctl.width));
        height->setText(text(e.m_ctl.height));
        audioFile->setText(text(e.m_ctl.audioFile));
        filling = false;
    };
    // Init turns the id in m_nCurrent into an index, which fromControls needs to select the row.
    // Both run before the signals are connected.
    e.Init();
    fromControls();
    QObject::connect(list, &QListWidget::currentRowChanged, [&](int row) {
        if (filling)
            return;
        // The widgets still hold the entry being left, and OnSelChange stores them there before it
        // moves to the new row. A row of -1, meaning no selection, is refused as invalid.
        toControls();
        if (e.OnSelChange(row))
            fromControls();
    });
    // The clicked signal comes from the user alone; setChecked in fromControls does not emit it,
    // so refilling the boxes cannot call this handler again.
    QObject::connect(audio, &QCheckBox::clicked, [&](bool on) {
        toControls();
        e.OnAudioCheck(on);
        fromControls();
    });
    QObject::connect(document, &QCheckBox::clicked, [&](bool on) {
        toControls();
        e.OnDocumentCheck(on);
        fromControls();
    });
    // No copy from the widgets is needed here: playing and recording depend on the current index
    // and on m_bAudioUsed, which the check box handler keeps up to date. Without an audio line
    // both do nothing.
    QObject::connect(play, &QPushButton::clicked, [&] { e.Play(); });
    QObject::connect(rec, &QPushButton::clicked, [&] { e.Record(); });
    QObject::connect(del, &QPushButton::clicked, [&] {
        if (QMessageBox::question(&dialog, "Richiesta conferma", "l'audio file sarà ELIMINATO dal disco!\r\n\r\nCONFERMI ?") ==
            QMessageBox::Yes)
            e.DeleteAudio();
    });
    QObject::connect(test, &QPushButton::clicked, [&] {
        if (e.IsValid(e.m_nCurrent)) {
            const QPoint p = QCursor::pos();
            // The popup gets the stored text with its prefixes, not the body as it stands in the
            // widget.
            m.ShowHelp(p.x(), p.y(), e.m_texts[e.m_nCurrent]);
        }
    });
    QObject::connect(manual, &QPushButton::clicked, [&] {
        toControls();
        // Storing first puts the typed body into the text that BuildManualText assembles. If the
        // inner dialog is cancelled, this stored body remains and the entries are otherwise
        // unchanged.
        e.StoreEntry(e.m_nCurrent);
        QDialog ed(&dialog);
        ed.setWindowTitle("Modifica stringa associata");
        auto* v = new QVBoxLayout(&ed);
        auto* t = new QPlainTextEdit(text(e.BuildManualText()));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        v->addWidget(t);
        v->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &ed, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &ed, &QDialog::reject);
        if (ed.exec() == QDialog::Accepted) {
            // The widget returns bare line feeds. They are turned back into CR LF because
            // trimEntry counts four line break characters per separator; with two it would go on
            // and strip line breaks belonging to the entry.
            e.ApplyManualText(cstring(t->toPlainText().replace("\n", "\r\n")));
            fromControls();
        }
    });
    QObject::connect(fromRtf, &QPushButton::clicked, [&] {
        // Brings the typed width and height into m_ctl, where ImportRtf keeps each one that is at
        // least 50.
        toControls();
        if (!e.ImportRtf())
            CObj::ShowError(CString("Impossibile aprire o convertire il file specificato!"));
        fromControls();
    });
    QObject::connect(browse, &QPushButton::clicked, [&] {
        const QString f = QFileDialog::getOpenFileName(&dialog, "Select .RTF da leggere",
                                                       text(ExtractFileDir(ContextHelpManagerDialog::RtfPath())),
                                                       "Documento Rich Text Format *.rtf (*.rtf)");
        // An empty name means the file dialog was cancelled, and the shared path stays as it was.
        if (!f.isEmpty()) {
            ContextHelpManagerDialog::RtfPath() = cstring(f);
            rtfPath->setText(f);
        }
    });
    QObject::connect(ok, &QPushButton::clicked, [&] {
        // The typed values must reach m_ctl before OnOk stores the current entry, and both must
        // happen before accept ends the dialog.
        toControls();
        e.OnOk();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The handlers capture local variables by reference, which holds because exec does not return
    // until the dialog is closed. Closing it by Escape or the window frame counts as a rejection
    // and gives 0.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
