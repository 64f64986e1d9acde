#pragma once
// The named mutex of the original: a lock file named after it in the temporary folder.
// A lock left by a process that no longer runs is taken over.

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    // True when this process now owns the name; false when another live process does.
    bool tryAcquire();
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
