#pragma once
// The single-instance lock: a lock file "<name>.lock" in the given folder (the program
// folder), held for the life of the process. Two starts on the same program folder cannot
// both run; starts on different program folders (other users, tests) do not meet. A lock
// left by a process that no longer runs is taken over.

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

class InstanceLock {
public:
    InstanceLock(const QString& folder, const QString& name);
    // True when this process now owns the name; false when another live process does.
    bool tryAcquire();
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
