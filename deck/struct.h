// The layer reader: builds the layer stack (NREAL, NLOSS, TL) from the
// deck's LAYER cards, with graded regions (GRADLAYER), quantum-well groups,
// symmetric and asymmetric well structures, and the automatic well width
// (QWCALC).
//
// A LAYER card describes the layer named by the reader's counter, or the
// layer of its level number in columns 6-7. Its keywords:
//   NREAL NLOSS TL BW AIR BARRIER QW    one layer, given directly
//   BALPERC QWALPERC MATSYS XPERC YPERC one layer, index from a material
//   GRW NSLC                            a graded region, closed by the
//                                       card that follows (the end card)
//   NUMQW NUMQWS QWS                    a group of wells and barriers
//   SYM ASYM                            a whole graded well structure
// A value written ^k names the k-th structure parameter of the STRUCT card
// (GRW(k), XPERC(k), YPERC(k), 10 x MATSYS(k), NSLC1/NSLC2).
//
// The stack holds layers 1 to 100. A card, well group, graded region or
// well structure that would reach outside them, and a graded region of no
// slices, is rejected like an unknown keyword (NERR -2); the message names
// the keyword, or "LAYER n" for a card that itself lies outside the stack.
// A material whose model gives no index is a fault too (NERR -2, ERRMES
// from the model's text and the layer). Every fault also has its place in
// the error pair; on the first read, keywords beyond column 72 and
// negative thicknesses leave warnings.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "deck/caserec.h"
#include "deck/scan.h"

// One pass over the deck file named deck (opened and closed here): every LAYER
// card, wherever it stands, END included, is applied to the layer arrays.
// LC is the number of the layer the first unnumbered card describes; on
// return it is the number of the last layer described, or LN when the file
// holds no LAYER card. The flag first is 1 on the read of a deck and 0 on
// the re-reads of the Z sweep (only the first may set LGRAD). LBQW starts
// each pass at 1. When given, text holds the deck's lines (readDeckText),
// read in place of the file. Faults: NERR -2 with ERRMES
// "INPUT ERROR:  LAYER " + keyword, the pass ending there; the ALPERC
// keyword and an unopenable file are reported on the console and end the
// program.
void STRUCT(CaseRecord& st, int& LC, int first, const Text72& deck,
            const DeckText* text = nullptr);

// A linearly graded region of NSLC slices over the width W, whose last
// layer e = LC + NSLC - 1 takes its values from the end card, the next card
// of the deck file (unless a well structure preset them, SYMFLAG 1).
// Layers LC - 1 to e become: two half slices at the ends and NSLC - 1 full
// slices, the index rising in equal steps from NREAL(LC - 1) to NREAL(e).
// LC returns as e; it is unchanged when the file ends before the end card.
void GRADLAYER(CaseRecord& st, int& LC, int NSLC, double W, int first, DeckFile& deck);

// QW by linear interpolation in the table of well widths by wavelength
// (QWIDTHM_MOD) at WVL; unchanged when WVL lies beyond the table's 19th
// wavelength or the table is empty.
void QWCALC(CaseRecord& st);

// The keywords a LAYER card accepts, from the table the reader checks them
// against.
std::vector<std::string> layerKeys();
