#pragma once

#include <QString>

typedef struct zip_error zip_error_t;

namespace qel::exchange {

// What a ZIP archive's error means, in German, for messages the user reads (the library's own
// texts are English: "Zlib error: data error").
QString zipErrorText(int code);
QString zipErrorText(const zip_error_t* error);

} // namespace qel::exchange
