#include "LoginItem.h"

#include "Defaults.h"
#include "LoginItemService.h"

#include <syslog.h>

namespace LoginItem {

bool isAvailable()
{
    return !Defaults::isBareBuild();
}

bool isEnabled()
{
    return isAvailable() && LoginItemService::createNative()->isEnabled();
}

void set(bool on)
{
    if (!isAvailable())
        return;
    set(on, *LoginItemService::createNative(), logToSystem);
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
    renew(*LoginItemService::createNative(), logToSystem);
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
