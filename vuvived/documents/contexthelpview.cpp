// The Qt views of the context help: the two popups and the editor dialog. They show what
// CContextHelpManager and ContextHelpManagerDialog decide and pass the user's actions back.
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

QColor colour(uint32_t c)
{
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

QString text(const CString& s)
{
    return QString::fromLatin1(s.Ptr(), s.GetLength());
}

CString cstring(const QString& s)
{
    return CString(s.toLatin1().constData());
}

QRect desktop()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A popup closes at a click; a Shift or Ctrl right click opens the help editor.
class PopupBase : public QWidget {
public:
    explicit PopupBase(CContextHelpManager& m) : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_(m)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        const bool edit = e->button() == Qt::RightButton &&
                          (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
                          !(textPopup_ && (e->modifiers() & Qt::AltModifier));
        close();
        if (edit)
            m_.EditHelp(CContextHelpManager::EditorCode);
    }
    CContextHelpManager& m_;
    bool textPopup_ = false;
};

class TextPopup : public PopupBase {
public:
    TextPopup(CContextHelpManager& m, const CString& body) : PopupBase(m)
    {
        textPopup_ = true;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 0);
        auto* edit = new QTextEdit(this);
        edit->setReadOnly(true);
        edit->setPlainText(text(body));
        edit->setFont(QFont("Courier New", 10));
        edit->setFrameStyle(QFrame::NoFrame);
        edit->viewport()->installEventFilter(this);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, colour(m.GetPopupBkColor()));
        p.setColor(QPalette::Text, colour(m.GetPopupTextColor()));
        edit->setPalette(p);
        setAutoFillBackground(true);
        QPalette own = palette();
        own.setColor(QPalette::Window, colour(m.GetPopupBkColor()));
        setPalette(own);
        layout->addWidget(edit);
        edit_ = edit;
    }
    int Lines()
    {
        edit_->resize(400 - 20, 100);
        return std::max(1, edit_->document()->lineCount());
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            mousePressEvent(static_cast<QMouseEvent*>(e));
            return true;
        }
        return false;
    }

private:
    QTextEdit* edit_;
};

class DocumentPopup : public PopupBase {
public:
    DocumentPopup(CContextHelpManager& m, Dokpkvr& d) : PopupBase(m), d_(d) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour(m_.GetPopupBkColor()));
        if (d_.IsBusy())
            return;
        d_.EnsurePaginated();
        DokpPainterCanvas canvas(&painter, logicalDpiX() / 254.0);
        d_.DrawPage(canvas, 1);
    }

private:
    Dokpkvr& d_;
};

class QtContextHelpView : public ContextHelpView {
public:
    explicit QtContextHelpView(CContextHelpManager& m) : m_(m) {}
    ~QtContextHelpView() override
    {
        delete text_.data();
        delete document_.data();
    }
    void ShowText(int x, int y, const CString& body) override
    {
        delete text_.data();
        auto* popup = new TextPopup(m_, body);
        const QRect r = desktop();
        const dokp::PopupPlace p = dokp::placeTextPopup(x, y, popup->Lines(), r.right(), r.bottom());
        popup->setGeometry(p.x, p.y, p.width, p.height);
        popup->show();
        text_ = popup;
    }
    void ShowDocument(int x, int y, int width, int height, Dokpkvr& d) override
    {
        if (document_ && document_->isVisible()) {  // an open popup keeps its place and size
            document_->update();
            return;
        }
        delete document_.data();
        auto* popup = new DocumentPopup(m_, d);
        const QRect r = desktop();
        const double dpi = popup->logicalDpiX();
        const dokp::PopupPlace p = dokp::placeDocumentPopup(x, y, dokp::tenthsToPixels(width, dpi),
                                                            dokp::tenthsToPixels(height, dpi), r.right(), r.bottom());
        popup->setGeometry(p.x, p.y, p.width, p.height);
        popup->show();
        document_ = popup;
    }
    bool IsShown(bool document) const override
    {
        return document ? document_ && document_->isVisible() : text_ && text_->isVisible();
    }
    void Close(bool document) override
    {
        if (document && document_)
            document_->close();
        if (!document && text_)
            text_->close();
    }

private:
    CContextHelpManager& m_;
    QPointer<TextPopup> text_;
    QPointer<DocumentPopup> document_;
};

} // namespace

std::unique_ptr<ContextHelpView> makeQtContextHelpView(CContextHelpManager& manager)
{
    return std::make_unique<QtContextHelpView>(manager);
}

int runQtContextHelpEditor(ContextHelpManagerDialog& e)
{
    QDialog dialog;
    dialog.setWindowTitle("About");
    auto* grid = new QGridLayout(&dialog);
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

    bool filling = false;
    auto toControls = [&] {
        e.m_ctl.body = cstring(body->toPlainText());
        e.m_ctl.audio = audio->isChecked();
        e.m_ctl.document = document->isChecked();
        e.m_ctl.width = cstring(width->text());
        e.m_ctl.height = cstring(height->text());
    };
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
    e.Init();
    fromControls();
    QObject::connect(list, &QListWidget::currentRowChanged, [&](int row) {
        if (filling)
            return;
        toControls();
        if (e.OnSelChange(row))
            fromControls();
    });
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
            m.ShowHelp(p.x(), p.y(), e.m_texts[e.m_nCurrent]);
        }
    });
    QObject::connect(manual, &QPushButton::clicked, [&] {
        toControls();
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
            e.ApplyManualText(cstring(t->toPlainText().replace("\n", "\r\n")));
            fromControls();
        }
    });
    QObject::connect(fromRtf, &QPushButton::clicked, [&] {
        toControls();
        if (!e.ImportRtf())
            CObj::ShowError(CString("Impossibile aprire o convertire il file specificato!"));
        fromControls();
    });
    QObject::connect(browse, &QPushButton::clicked, [&] {
        const QString f = QFileDialog::getOpenFileName(&dialog, "Select .RTF da leggere",
                                                       text(ExtractFileDir(ContextHelpManagerDialog::RtfPath())),
                                                       "Documento Rich Text Format *.rtf (*.rtf)");
        if (!f.isEmpty()) {
            ContextHelpManagerDialog::RtfPath() = cstring(f);
            rtfPath->setText(f);
        }
    });
    QObject::connect(ok, &QPushButton::clicked, [&] {
        toControls();
        e.OnOk();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
