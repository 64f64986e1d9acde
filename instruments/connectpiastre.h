#pragma once
// The plate-board client: the directly polled plate boards of the older plate benches.
// The main form owns one instance; the protocol itself is added with the plate-board work.

#include <QObject>

class TConnectPIASTRE : public QObject {
    Q_OBJECT
public:
    explicit TConnectPIASTRE(QObject* owner = nullptr) : QObject(owner) {}

    bool FLAGLOG = false;   // plate-board traffic logs
};
