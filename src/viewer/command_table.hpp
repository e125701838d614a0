// The viewer's commands and the keys they are bound to: the command of each scan code and the
// key's item on the status line, one row a key. A new key is one row here, and its command; the
// key loop, the status line and the tests read this table.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/keys.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// A command: runs to its end on the session and draws what it changed.
using Command = void (*)(Session&);

// The moves over the document (navigation.cpp). Each does nothing at all, silently, when it
// cannot move.
void LineDown(Session& session);
void LineUp(Session& session);
void PageDown(Session& session);
void PageUp(Session& session);
void GoHome(Session& session);
void GoEnd(Session& session);
void ColumnLeft(Session& session);
void ColumnRight(Session& session);

// Finding a text in the document regardless of letter case (search.cpp). FindText asks for the
// search text and searches from the top line of the page; FindNext finds the next line after
// FoundLine that holds SearchText, centres it and marks the match.
void FindText(Session& session);
void FindNext(Session& session);

// Printing the whole document to the printer, a file or the standard output (print.cpp): asks
// for the device ("PRN" offered) and writes every line to it, CR LF after each and one form feed
// at the end. A device that cannot be opened is silently ignored, and so is the document's own
// file; an output error ends the program with the run-time error.
void PrintDocument(Session& session);

struct KeyCommand {
  uint8_t scanCode;
  Command command;
  std::string_view label;  // the key's item on the status line; empty for a key it does not show
};

// For the keys that run nothing and do not beep: Esc, whose character ends the key loop, and X,
// whose Alt-X ends it (x, X and Ctrl-X do nothing).
inline void DoNothing(Session&) {}

// In the order of the status line's items, which two blanks separate ("ESC to exit" stands one
// blank further apart). Letters are bound by their key, whatever the case or Ctrl and Alt.
inline constexpr KeyCommand CommandTable[] = {
    {scan::Up, LineUp, "\x18"},
    {scan::Down, LineDown, "\x19"},
    {scan::Left, ColumnLeft, "\x1B"},
    {scan::Right, ColumnRight, "\x1A"},
    {scan::PgUp, PageUp, "PgUp"},
    {scan::PgDn, PageDown, "PgDn"},
    {scan::End, GoEnd, "End"},
    {scan::Home, GoHome, "Home"},
    {scan::F, FindText, "F:Find"},
    {scan::A, FindNext, "A:Again"},
    {scan::R, FindNext, ""},
    {scan::P, PrintDocument, "P:Print"},
    {scan::X, DoNothing, ""},
    {scan::Esc, DoNothing, " ESC to exit"},
};

}  // namespace selfdoc
