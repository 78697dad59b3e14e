#pragma once

#include <QString>
#include <QStringList>

// What an update writes beside the versions of a per-user install while it
// runs: the download (".download-" and six letters or digits) and the folder
// it unpacks into (".unpack-…"), old releases set aside for removal
// (".<name>.old-<32 hex digits>") and the link that becomes "current"
// (".current-<32 hex digits>"). A process killed meanwhile leaves them; the
// next start clears them.
namespace UpdateLeftovers {

inline constexpr char downloadTemplate[] = ".download-XXXXXX";
inline constexpr char unpackTemplate[] = ".unpack-XXXXXX";
// The hidden name an old release goes under before it is removed.
QString asideName(const QString &releaseName);

// Marks the open download or unpack folder `fd` as in use for as long as it
// stays open, so that no start clears it meanwhile.
void holdWhileOpen(int fd);

// An unpack folder held in use while this lives.
class Hold
{
public:
    explicit Hold(const QString &folder);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    int m_fd = -1;
};

// Removes the leftovers directly inside `installFolder`: only entries named
// as above, of the right kind (no link is followed; the only link removed is
// one naming a folder beside it), owned by this user and held by no running
// update. Returns what was removed.
QStringList clear(const QString &installFolder);

// clear() for the install folder of the running copy, when it is a
// per-user install. Call it only from the instance that holds the
// application's name: a second launch, or a run beside the instance, must
// not touch what that instance is writing.
void clearAtStart();

} // namespace UpdateLeftovers
