#include "reports/PrinterOutput.h"

#include "foundation/util/PrivateFile.h"

#include <QPrinter>

namespace qel::reports {

void PrepareOutputFile(QPrinter& printer)
{
    const QString file = printer.outputFileName();
    // The printer opens the file by truncating it, which keeps the mode it was made with.
    if (!file.isEmpty())
        createPrivateFile(file);
}

} // namespace qel::reports
