#pragma once

#include <QString>

namespace qel::reports {

// The page a new report starts from in the designer: a title, column titles, a data band over
// frxTab and a page footer with the page numbers. The report folder keeps it as
// "template.fr3", where the user may change it.
QString builtInTemplate();

} // namespace qel::reports
