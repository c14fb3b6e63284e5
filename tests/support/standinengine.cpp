/*
 * Prepares the process-wide meeting engine for tests: the credentials and the library path are set
 * before loadAndInit(), whose result is passed on unchanged.
 */
#include "standinengine.h"

#include "base/globalconst.h"
#include "controller/meeting/interface/meetengine.h"

namespace standintest {

void setEngineCredentials()
{
    globalconst().set(QStringLiteral("MTC_SDK_KEY"), QString::fromLatin1(kKey));
    globalconst().set(QStringLiteral("MTC_SDK_SECRET"), QString::fromLatin1(kSecret));
}

bool readyEngine(const QString &libraryPath)
{
    setEngineCredentials();
    MeetEngine &engine = MeetEngine::instance();
    engine.setLibraryPath(libraryPath);
    return engine.loadAndInit();
}

} // namespace standintest
