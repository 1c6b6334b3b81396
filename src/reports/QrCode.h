#pragma once

#include <QByteArray>

#include <vector>

namespace qel::reports {

// The modules of a QR code (true = dark), row by row, for the bytes given as they are
// (8-bit mode, error correction level M). Empty for empty data; qel::Error when the data
// are too long for a QR code.
std::vector<std::vector<bool>> encodeQrCode(const QByteArray& data);

} // namespace qel::reports
