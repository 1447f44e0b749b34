// resbuf.h: result buffers (linked items of a type code and a value), the result codes of
// the host's calls, and the value kind of each DXF group code.
//
// A chain is linked through rbnext. acutNewRb makes one item with a zeroed value; acutRelRb
// frees a whole chain, including the text of every item whose type holds a text and the
// bytes of binary items. Texts are heap copies owned by their item (acutNewString).
#pragma once

#include <cstdint>

typedef char ACHAR;
typedef double ads_real;
typedef ads_real ads_point[3];
typedef int64_t ads_name[2];

// Result codes of host calls.
#define RTNORM 5100
#define RTERROR (-5001)
#define RTCAN (-5002)
#define RTREJ (-5003)
#define RTFAIL (-5004)
#define RTKWORD (-5005)

// Value types of result buffers that are not DXF group codes.
#define RTNONE 5000
#define RTREAL 5001
#define RTPOINT 5002
#define RTSHORT 5003
#define RTANG 5004
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007
#define RTORINT 5008
#define RT3DPOINT 5009
#define RTLONG 5010
#define RTVOID 5014
#define RTLB 5016
#define RTLE 5017
#define RTDXF0 5020

struct ads_binary {
    short clen;
    char* buf;
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    ACHAR* rstring;
    int32_t rlong;
    int64_t mnInt64;
    ads_name rlname;
    ads_binary rbinary;
};

struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

// One new item of the type (a DXF group code or an RT* type); null when out of memory.
resbuf* acutNewRb(int type);
// Frees a chain (null is allowed) with every text and binary value in it.
int acutRelRb(resbuf* rb);
// A heap copy of a text (null for null), to be stored in an item.
ACHAR* acutNewString(const ACHAR* text);

// The value kind of a DXF group code or RT* type: RTSTR (texts, handles), RTREAL, RT3DPOINT,
// RTSHORT (16-bit and 8-bit integers, booleans), RTLONG (32-bit integers), RTENAME (object
// ids), RTNONE for 1004/310-319 binary chunks and for codes with no value kind. Codes of the
// extended-data range follow the same rules (1000 text, 1070 short, 1071 long, 1040 real ...).
int acdbGroupCodeToType(int code);
// True for group codes whose value is binary (310-319, 1004).
bool vtGroupCodeIsBinary(int code);
// True for group codes whose value is a 64-bit integer (160-169).
bool vtGroupCodeIsInt64(int code);

// Host utility geometry on plain points (radians; angles measured from the X axis).
void acutPolar(const ads_point pt, ads_real angle, ads_real dist, ads_point result);
ads_real acutDistance(const ads_point p1, const ads_point p2);
ads_real acutAngle(const ads_point p1, const ads_point p2);
