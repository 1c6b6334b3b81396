#pragma once

#include <clocale>

namespace qel {

// While it lives, the C library's number formatting and parsing on this thread use a decimal
// point. Qt sets the process's locale from the environment, so under a German locale a library
// that writes a file format with printf (the Excel writer) would write "12,34", which the format
// does not allow. Other threads and the other parts of the locale are left as they are.
class CNumberFormat {
public:
    CNumberFormat();
    ~CNumberFormat();
    CNumberFormat(const CNumberFormat&) = delete;
    CNumberFormat& operator=(const CNumberFormat&) = delete;

private:
    locale_t m_numbers = nullptr;
    locale_t m_previous = nullptr;
};

} // namespace qel
