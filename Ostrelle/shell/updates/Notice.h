#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QMessageBox;

// The shell's non-modal message box: a floating box in the windows' look with
// one "OK" button, listed while it shows. Several can be open at once; each
// closes alone.
namespace Notice {

// A notice of something that went wrong carries the warning sign.
enum class Sign { none, warning };

void show(const QString &title, const QString &text, Sign sign = Sign::none);

// The notices showing, oldest first.
const QList<QMessageBox *> &open();

// The "OK" action: closes the notice the button belongs to.
void close(QAbstractButton *button);

} // namespace Notice
