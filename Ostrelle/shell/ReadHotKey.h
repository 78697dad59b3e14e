#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class GlobalHotKey;

// The read-aloud hot key, Ctrl+Alt+Super+D: on while a screen reader runs.
// A failed grab (another program holds the key) leaves it off, so the next
// setEnabled(true) tries again. Presses reach `handler` on the main thread,
// from a job queued after the press was taken.
class ReadHotKey : public QObject
{
    Q_OBJECT

public:
    explicit ReadHotKey(std::unique_ptr<GlobalHotKey> key, QObject *parent = nullptr);
    ~ReadHotKey() override;

    std::function<void()> handler;

    void setEnabled(bool on);
    bool isRegistered() const { return m_registered; }
    // The key as menus show it while it is ours; empty otherwise.
    QString shownKeys() const;

private:
    std::unique_ptr<GlobalHotKey> m_key;
    bool m_registered = false;
    bool m_installedHandler = false;
};
