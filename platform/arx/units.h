// units.h: distances as text in the host's unit modes, and back (acdbRToS, acdbDisToF).
//
// Unit mode 2 is decimal; unit mode 4 is architectural: feet and inches with fractions, the
// value counted in inches. Formatting in mode 4 (precision p: fractions rounded to the
// nearest 1/2^p inch, p from 0 to 8, reduced to lowest terms; feet always shown):
//
//   value      text (precision 5)
//   0          0'-0"
//   5          0'-5"
//   0.5        0'-0 1/2"
//   36         3'-0"
//   36.5       3'-0 1/2"
//   13.25      1'-1 1/4"
//   11.99      1'-0"          (rounds to a whole foot, carried)
//   0.015625   0'-0 1/32"     (1/64 rounds half away from zero)
//   -36.5      -3'-0 1/2"     (a value that rounds to zero has no sign)
//
// Parsing in mode 4 (leading and trailing blanks ignored; "-" in front negates the whole):
//   3'-6 1/2"   3'6-1/2"   3'6"   3'   6"   6   6.5   6 1/2   1/2"   2.5'   3'-0"
// Feet need the ' mark; a number without marks is inches; the inch part may be followed by
// a fraction after a blank or "-"; the closing " is optional. Anything else (letters, two
// unit marks, a zero denominator, an empty text) is RTERROR with the value untouched. Mode 2
// parses a plain decimal number.
#pragma once

#include <cstddef>

#include "platform/arx/resbuf.h"

// Formats val in the unit mode with the precision into str (at least 64 characters; the text
// is cut to 63). Returns RTNORM, or RTERROR (str empty) for an unknown mode or a value too
// large to show. The sized form writes at most size characters including the terminator.
int acdbRToS(ads_real val, int unit, int prec, ACHAR* str);
int acdbRToS(ads_real val, int unit, int prec, ACHAR* str, size_t size);

// Parses a distance text in the unit mode (-1: architectural, this host's default) into *v.
// RTNORM on success; RTERROR with *v untouched otherwise.
int acdbDisToF(const ACHAR* str, int unit, ads_real* v);
