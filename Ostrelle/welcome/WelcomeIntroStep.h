#pragma once

#include <QImage>
#include <QWidget>

// Step 0 of the onboarding: the application icon, the product's name and
// one sentence on what the application does, centred in the page area.
class WelcomeIntroStep : public QWidget
{
    Q_OBJECT

public:
    // `resourceFolder`: where the icon is looked for (see iconFile).
    explicit WelcomeIntroStep(const QString &resourceFolder, QWidget *parent = nullptr);

    // The icon's file for a resource folder: the source tree's
    // Resources/icons/… in a bare build, <prefix>/share/icons/… beside the
    // installed <prefix>/share/velbo; empty when neither exists.
    static QString iconFile(const QString &resourceFolder);
    // The picture shown: the file's, else the application's icon (the same
    // drawing, set on the application at start-up).
    static QImage icon(const QString &resourceFolder);

    static QString title();
    static QString sentence();
};
