// The deck scanner: reading and cleaning deck lines, card names, and the
// keyword/value scanners FNAME and VALU shared by every card reader.
//
// A deck line is a 72-column Text72; columns are 1-based. A card is a line
// whose column 1 holds a letter A-Z; every other line is a comment. The
// readers walk a card with one scan position:
//
//   Text72 name = cardName(line, pos);        // pos: column after the name
//   for (;;) {
//     FNAME(line, pos, key);                  // pos: column before '='
//     if (pos > 71) break;                    // no further keyword
//     if (VALU(line, pos, number, text) != kValuOk) { reject key; }
//     ...act on key...                        // pos: blank/comma after value
//   }
//
// Two faults end the program, reported by the card readers: a keyword
// longer than 10 characters (FNAME) and a number that does not end by
// column 71, taken as a line cut at column 72 (VALU).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"

// Reads the next line of f as 72 columns: a shorter line is padded with
// blanks, columns beyond 72 are skipped up to the line end, and a CR just
// before the line end is dropped. Returns false at end of file (no
// character left).
bool readDeckLine(std::FILE* f, Text72& line);

// The lines of a deck file as readDeckLine reads them, each without its
// line end, kept in memory (readDeckText) so that a sweep re-applies the
// layer cards at every Z point without reading the file again.
using DeckText = std::vector<std::string>;

// Reads every line of the file named deck into text; false when the file
// cannot be opened.
bool readDeckText(const Text72& deck, DeckText& text);

// A deck file as the card readers walk it, with the place of the line
// last read, for the located faults and warnings: its physical line
// number (comment and blank lines count) and the whole line as written,
// columns beyond 72 included, without its line end.
struct DeckFile {
  DeckFile() = default;
  DeckFile(std::FILE* file, std::string named) : f(file), name(std::move(named)) {}
  std::FILE* f = nullptr;
  // The deck's lines in memory, read in place of f when given.
  const DeckText* text = nullptr;
  std::string name;  // the file as the messages name it
  int line = 0;      // 1-based number of the last line read, 0 before the first
  std::string whole;
  int col = 0;       // column of the keyword being acted on, 0 none
};

// readDeckLine on a deck file, keeping the line's place.
bool readDeckLine(DeckFile& d, Text72& line);

// The keywords of a whole deck line that the card readers never see: each
// "NAME=" that starts beyond column 72, or whose "=" stands beyond it, as
// (column of its first letter, NAME in capitals); none after a '!'.
std::vector<std::pair<int, std::string>> lateKeys(const std::string& whole);

// The column where the keyword that FNAME just found starts (pos and key
// as FNAME left them).
int keyCol(const Text72& line, int pos, const Text<10>& key);

// The column where the value after the "=" that follows column col starts
// (the first character after the "=" and its blanks); col when the line
// holds no "=" after it.
int valueCol(const std::string& whole, int col);

// Cleans a line read by readDeckLine: letters a-z become capitals (the whole
// line, quoted text included) and TAB becomes a blank. With blankComment
// (the control-card reader) the first '!' and every column after it are
// blanked too; the layer readers keep them, and there FNAME stops at '!'.
void cleanLine(Text72& line, bool blankComment);

// The index (0-based) of the first of `lines` that the control-card reader
// takes for an END card, where the deck ends; lines.size() when there is
// none. Cards added to a deck go before it, where the reader sees them.
std::size_t endCardIndex(const std::vector<std::string>& lines);

// True when column 1 holds a letter A-Z (after cleanLine).
bool isCardLine(const Text72& line);

// The card name: the run of letters A-Z from column 1. pos is set to the
// first column after it, where keyword scanning starts (73 when the whole
// line is letters).
Text72 cardName(const Text72& line, int& pos);

// The next keyword from column pos on. On return key holds it (blank
// padded; embedded blanks kept, as in "K POL") and pos is the column just
// before its '='; or pos is 99 when the card holds no further keyword (a
// '!' or column 72 comes first; a word without '=' is skipped). Returns
// false for a keyword longer than 10 characters, not counting blanks
// before the '=': key then holds its first 10 and pos its first column,
// and the caller reports it (keyLong), a fault that ends the program.
bool FNAME(const Text72& line, int& pos, Text<10>& key);

// The column of a word that FNAME passes over between column `from` (where
// the scan stood before it: after the card name or a value) and column
// `to` (the next keyword's first column, 73 or more at the card's end): a
// run of characters other than blanks and commas that no "=" follows
// ("CASE KPOL 2", "STRUCT BOGUS"); 0 when there is none. The rest of the
// token at `from` (a level number, a value's tail) and anything after a
// '!' are not words.
int strayCol(const Text72& line, int from, int to);

// Results of VALU.
inline constexpr int kValuOk = 0;   // a number or a quoted text was read
inline constexpr int kValuBad = 1;  // the value is outside the grammar
inline constexpr int kValuLong = 2;  // a number runs past column 71: the line was cut at 72

// The value after the next '=' from column pos on. text is always reset to
// blanks first. Forms:
//   'abc' or "abc"  text of at most 10 characters (either quote closes);
//                   number unchanged; pos at the closing quote.
//   [^][-]mantissa[E[-]d[d]]
//                   a number; text is "^" when the '^' marker stood
//                   before it; pos at the blank or comma that ends it.
// The mantissa is 1 to 15 digits with at most one '.'; a one-digit
// exponent may end at a comma. The number is sign x D, or sign x
// (10 x D) x 10^-(f+1) with a point (f digits after it), times 10^e, each
// power of ten formed in single precision (so 0.83 reads as
// 0.8300000394228846 and 2. as 2.0000000298023224, while whole numbers
// are exact). With exact the same numbers are accepted, each read instead
// as the double nearest to its decimal (0.83 as the literal 0.83), so that
// 3.6, 3.60000 and 36E-1 give the same double.
// Returns kValuBad, with the number unchanged, for anything else: a '+',
// a second point, a letter or other character in the number, no digit,
// more than 15 digits, a malformed exponent, a number beyond the range of
// the powers (infinite or undefined), no '=' left on the card, more than
// 10 characters of text or a quote not closed on the card. The caller then
// rejects the keyword as unrecognised.
// Returns kValuLong for a number that does not end by column 71 (its last
// character in column 72, or no value at all before column 73): the caller
// reports the line as too long (lineLong), a fault that ends the program.
int VALU(const Text72& line, int& pos, double& number, Text<10>& text, bool exact = false);
