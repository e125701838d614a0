// Finding a text in the document regardless of letter case.
#pragma once

#include "viewer/session.hpp"

namespace selfdoc {

// Asks for the search text and searches from the top line of the page.
void FindText(Session& session);
// Finds the next line after FoundLine that holds SearchText, centres it and marks the match.
void FindNext(Session& session);

}  // namespace selfdoc
