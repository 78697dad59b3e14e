#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QMessageBox;

// The shell's non-modal message box: a floating box with one "OK" button,
// listed while it shows. Several can be open at once; each closes alone.
namespace Notice {

void show(const QString &title, const QString &text);

// The notices showing, oldest first.
const QList<QMessageBox *> &open();

// The "OK" action: closes the notice the button belongs to.
void close(QAbstractButton *button);

} // namespace Notice
