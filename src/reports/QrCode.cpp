/*
 * Turns bytes into a square matrix of QR modules through libqrencode; the unique_ptr hands the
 * encoder's result to QRcode_free on every exit, the throw included.
 */
#include "reports/QrCode.h"

#include "foundation/core/Error.h"

#include <qrencode.h>

#include <memory>

namespace qel::reports {

std::vector<std::vector<bool>> encodeQrCode(const QByteArray& data)
{
    std::vector<std::vector<bool>> modules;
    if (data.isEmpty())
        return modules;
    // Version 0 lets the library pick the smallest symbol that holds the data.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        throw Error(QStringLiteral("Der QR-Code kann nicht erzeugt werden (%1 Bytes).").arg(data.size()));
    const int width = code->width;
    modules.assign(size_t(width), std::vector<bool>(size_t(width), false));
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            modules[size_t(y)][size_t(x)] = code->data[y * width + x] & 1;
    return modules;
}

} // namespace qel::reports
