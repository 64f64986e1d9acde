#pragma once
// The plate-board client: the directly polled plate boards of the older plate benches,
// and the globals through which the forms share the plate library.
// The protocol itself is added with the plate-board work.

#include "engine/pstrfrenikvr.h"

#include <QObject>

class TConnectPIASTRE : public QObject {
    Q_OBJECT
public:
    // The plate-test settings start as the plate library's defaults, lunghezzaVuvived 0.
    explicit TConnectPIASTRE(QObject* owner = nullptr);

    bool FLAGLOG = false;   // plate-board traffic logs
    // The plate-test settings shared with the plate library; the plate test loads them.
    // lunghezzaVuvived is this program's own field.
    ImpostazioniFrenata_PstrFreniKvr ImpostazioniFrenata{};
};

// Start of the plate library for this program: its message boxes routed to the program's
// message helper on the GUI thread.
void iniziaLibreriaPiastre();
