#include "foundation/pickers/Chooser.h"

namespace qel {

QStringList splitPreSelection(const QString& preSelection)
{
    QStringList values = preSelection.split(QLatin1Char(','));
    values.removeLast();  // what follows the last comma (empty for a well-formed list)
    return values;
}

} // namespace qel
