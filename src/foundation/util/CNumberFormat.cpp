#include "foundation/util/CNumberFormat.h"

namespace qel {

CNumberFormat::CNumberFormat()
{
    // The thread's locale with its numbers replaced; without memory for it nothing changes.
    const locale_t current = duplocale(uselocale(locale_t(nullptr)));
    if (!current)
        return;
    m_numbers = newlocale(LC_NUMERIC_MASK, "C", current);
    if (!m_numbers) {
        freelocale(current);
        return;
    }
    m_previous = uselocale(m_numbers);
}

CNumberFormat::~CNumberFormat()
{
    if (!m_numbers)
        return;
    uselocale(m_previous);
    freelocale(m_numbers);
}

} // namespace qel
