#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Keys as a user types them, each sent to the widget that has the focus:
// "tab", "return", "enter" (the keypad's).
inline void typeKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        if (key == u"tab")
            QTest::keyClick(target, Qt::Key_Tab);
        else if (key == u"return")
            QTest::keyClick(target, Qt::Key_Return);
        else if (key == u"enter")
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QFAIL(qPrintable(QStringLiteral("no key named ") + key));
    }
}
