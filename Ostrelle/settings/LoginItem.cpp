#include "LoginItem.h"

#include "Defaults.h"
#include "LoginItemService.h"
#include "ProgramPath.h"

#include <syslog.h>

namespace LoginItem {

namespace {

std::unique_ptr<LoginItemService> nativeService()
{
    // The path as the kernel has it, bytes and all (a decoded QString would
    // have replaced invalid UTF-8 already), then through "current" where the
    // install has one, so an update does not leave the entry behind.
    return LoginItemService::createNative({Defaults::configHome(), Defaults::currentDomain(),
                                           ProgramPath::stable(ProgramPath::running()), QStringLiteral("Velbo")});
}

} // namespace

bool isAvailable()
{
    return !Defaults::isBareBuild();
}

bool isEnabled()
{
    return isAvailable() && nativeService()->isEnabled();
}

void set(bool on)
{
    if (!isAvailable())
        return;
    set(on, *nativeService(), logToSystem);
}

void set(bool on, LoginItemService &service, const LogSink &log)
{
    if (const auto failure = service.setEnabled(on); failure && log)
        log(failurePrefix + *failure);
}

void renew()
{
    if (!isAvailable())
        return;
    renew(*nativeService(), logToSystem);
}

void renew(LoginItemService &service, const LogSink &log)
{
    if (const auto failure = service.renew(); failure && log)
        log(failurePrefix + *failure);
}

void logToSystem(const QString &line)
{
    syslog(LOG_WARNING, "%s", line.toUtf8().constData());
}

} // namespace LoginItem
