#pragma once

// The only includer of <qrencode.h>: keeps the C library out of every other file.
#include <qrencode.h>

#include <memory>

namespace QRCodePrivate {

struct FreeCode
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

using Code = std::unique_ptr<QRcode, FreeCode>;

} // namespace QRCodePrivate
