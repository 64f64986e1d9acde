#pragma once
// A ZIP package from outside, read with minizip and checked whole before anything of it
// is used: every entry name is relative and plain (no absolute path, drive letter, "..",
// backslash, empty or control-character part), no entry is a link or encrypted, no two
// entries share a name (compared without case: the program finds its files whatever their
// case), and the entry count and total size are capped. Entries are then read with
// their CRC checked.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct VocePacchetto {
    QString nome;        // as stored, "/" separated
    qint64 dimensione = 0;
    bool cartella = false;
};

class PacchettoZip {
public:
    static constexpr int kMaxVoci = 4096;
    static constexpr qint64 kMaxTotale = qint64(512) << 20;

    PacchettoZip();
    ~PacchettoZip();
    PacchettoZip(const PacchettoZip&) = delete;
    PacchettoZip& operator=(const PacchettoZip&) = delete;

    // Opens the archive and checks its central directory. False with the reason otherwise.
    bool apri(const QString& file, QString* errore);
    void chiudi();

    const QList<VocePacchetto>& voci() const { return m_voci; }
    // The index of the entry with that name (without case), or -1.
    int trova(const QString& nome) const;
    // Reads a whole entry (CRC and size checked); refuses one larger than `max`.
    bool leggi(int indice, QByteArray* out, qint64 max, QString* errore);
    // Writes a whole entry to a new file (CRC and size checked); the file is removed on
    // failure.
    bool estrai(int indice, const QString& file, QString* errore);

    // Empty when a stored entry name may become a path below a folder, else the reason.
    static QString controllaNome(const QString& nome);

private:
    struct Zip;
    bool vai(int indice, QString* errore);
    std::unique_ptr<Zip> m_zip;
    QList<VocePacchetto> m_voci;
};
