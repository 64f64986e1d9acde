#pragma once
// The Qt views of the document engine: the document window DokpWinkvr (the page view
// InternalDokpWin above a status bar) and the page-settings and print dialogs. They hold
// no logic of their own: they pass keys, scroll-bar moves and mouse moves to the plain
// classes of dokpview.h and dokpdialogs.h and paint or show what those say.

#include "documents/dokpdialogs.h"
#include "documents/dokpview.h"

#include <QWidget>

class QLabel;
class QScrollBar;

class DokpWinkvr : public QWidget {
public:
    explicit DokpWinkvr(QWidget* parent = nullptr);
    ~DokpWinkvr() override;

    InternalDokpWin& View() { return m_view; }
    // Shows the caller's document, which must outlive the window.
    bool SetDocument(Dokpkvr* document);
    QString StatusText() const;
    void UpdateStatus();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    class Page;
    void SyncScrollBar();

    InternalDokpWin m_view;
    Page* m_page;
    QScrollBar* m_bar;
    QLabel* m_status;
    bool m_syncing = false;
};
