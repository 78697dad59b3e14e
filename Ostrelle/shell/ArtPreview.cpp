#include "ArtPreview.h"

namespace ArtPreview {

void boardTest(const QString &)
{
}

} // namespace ArtPreview
