// Printing the whole document to the printer, a file or the standard output.
#pragma once

namespace selfdoc {

// Asks for the device ("PRN" offered) and writes every line to it, CR LF after each and one form
// feed at the end. A device that cannot be opened is silently ignored; an output error ends the
// program with the run-time error.
void PrintDocument();

}  // namespace selfdoc
