#pragma once
// The plate-board client: the directly polled plate boards of the older plate benches,
// and the globals through which the forms share the plate library.
// The protocol itself is added with the plate-board work.

#include "engine/pstrfrenikvr.h"

#include <QObject>

class TConnectPIASTRE : public QObject {
    Q_OBJECT
public:
    explicit TConnectPIASTRE(QObject* owner = nullptr) : QObject(owner) {}

    bool FLAGLOG = false;   // plate-board traffic logs
};

// The plate-test settings shared with the plate library; the library's defaults are set
// once at start (iniziaLibreriaPiastre). lunghezzaVuvived is this program's own field.
extern ImpostazioniFrenata_PstrFreniKvr ImpostazioniFrenata;

// Start of the plate library for this program: its settings defaults, and its message
// boxes routed to the program's message helper on the GUI thread.
void iniziaLibreriaPiastre();
