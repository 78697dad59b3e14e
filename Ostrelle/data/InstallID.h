#pragma once

#include <QString>

class Defaults;

// The random identifier of this installation, sent with every service request
// so the service can count installations without knowing who uses them.
namespace UsageCount {

// Read, or made and stored, on first use; fixed for the process.
QString installID();

// For a run that leaves the settings as they are (a tool run): the stored
// identifier, or one made for this process alone, never stored.
QString installIDUnsaved();

// The stored "installID" when it is a UUID in its 36-character form (kept
// exactly as stored, upper case included); otherwise a fresh lower-case one,
// written back.
QString loadInstallID(Defaults &defaults);

// Hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.
bool isCanonicalUUID(const QString &text);

} // namespace UsageCount
