#pragma once

#include <QUrl>

// Addresses the windows link to.
namespace WelcomeLinks {

// The product's phone-app page.
inline QUrl appURL()
{
    return QUrl(QStringLiteral("https://velbo.app/app"));
}

} // namespace WelcomeLinks
