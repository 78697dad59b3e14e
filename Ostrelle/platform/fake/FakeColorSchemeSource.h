#pragma once

#include "ColorSchemeSource.h"

#include <QObject>

// A desktop whose choice the test sets; it answers later, as the desktop does.
class FakeColorSchemeSource final : public ColorSchemeSource
{
public:
    explicit FakeColorSchemeSource(Scheme scheme = Scheme::light)
        : scheme(scheme)
    {
    }

    void request(QObject *context, std::function<void(Scheme)> done) override
    {
        ++requests;
        QMetaObject::invokeMethod(
            context, [done = std::move(done), answer = scheme] { done(answer); }, Qt::QueuedConnection);
    }

    Scheme scheme;
    int requests = 0;
};
