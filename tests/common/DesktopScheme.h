#pragma once

#include "FakeColorSchemeSource.h"
#include "WindowPalette.h"

// The desktop's light or dark for the windows, menus and boxes made while it
// lives, answered later as the desktop answers.
class DesktopScheme
{
public:
    explicit DesktopScheme(bool dark)
        : m_source(dark ? ColorSchemeSource::Scheme::dark : ColorSchemeSource::Scheme::light)
    {
        SystemColorScheme::setSource(&m_source);
    }
    ~DesktopScheme() { SystemColorScheme::setSource(nullptr); }
    DesktopScheme(const DesktopScheme &) = delete;
    DesktopScheme &operator=(const DesktopScheme &) = delete;

    // The windows' palette in that scheme.
    static WindowPalette palette(bool dark)
    {
        return WindowPalette::forScheme(dark ? WindowPalette::Scheme::dark : WindowPalette::Scheme::light);
    }

private:
    FakeColorSchemeSource m_source;
};
