#pragma once

class QPrinter;

namespace qel::reports {

// A print that the print dialog sends into a file (PDF) holds names, addresses and amounts like
// any export: the file is made the owner's alone (mode 0600) before the printer writes into it,
// whatever the umask. Nothing happens for a print on paper. Throws qel::Error with the German
// message when the file cannot be made.
void PrepareOutputFile(QPrinter& printer);

} // namespace qel::reports
