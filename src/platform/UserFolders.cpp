#include "platform/UserFolders.h"

#include "data/Backups.h"

#include <QDir>
#include <QFile>

namespace tamisko {
namespace {

QString baseFolder(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    const QString base = !value.isEmpty() && QDir::isAbsolutePath(value)
                             ? value
                             : QDir::homePath() + u'/' + fallbackUnderHome;
    return QDir::cleanPath(base + QStringLiteral("/tamisko"));
}

} // namespace

QString userConfigFolder()
{
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString userDataFolder()
{
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString userStateFolder()
{
    // Qt 6.4 has no standard location for state: the variable is read here.
    return baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString backupFolder()
{
    // The tool keeps its backups there too: one rule for both.
    return QFile::decodeName(userBackupFolder().c_str());
}

QString recoveryFolder()
{
    return userStateFolder() + QStringLiteral("/recovery");
}

} // namespace tamisko
