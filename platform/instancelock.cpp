#include "platform/instancelock.h"

#include <QDir>

namespace platform {

InstanceLock::InstanceLock(const QString& folder, const QString& name)
    : m_fileName(QDir(folder).filePath(name + ".lock")), m_lock(std::make_unique<QLockFile>(m_fileName))
{
    // Only a dead owner makes a lock stale; a long-running instance never loses it.
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::tryAcquire()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

} // namespace platform
