// resbuf.cpp: result-buffer allocation and release, group-code kinds, point utilities.
#include "platform/arx/resbuf.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Sorts group codes into value kinds and uses that same sorting to decide which memory a result
// buffer owns. An item starts zeroed in acutNewRb, takes its text from acutNewString and is linked
// by its caller; acutRelRb later walks the chain, asks holdsText and vtGroupCodeIsBinary which
// union member holds a heap pointer, and frees that before the item. Texts, binary buffers and
// items are released with free, so they must come from malloc or calloc. The point functions at
// the end stand apart and keep no state.
int acdbGroupCodeToType(int code)
{
    if (code >= 5000) return code; // already an RT* type
    if (code < 0) return RTNONE;
    if (code >= 1000) {
        if (code <= 1003 || code == 1005 || (code >= 1006 && code <= 1009)) return RTSTR;
        if (code == 1004) return RTNONE;
        if (code >= 1010 && code <= 1039) return RT3DPOINT;
        if (code >= 1040 && code <= 1059) return RTREAL;
        if (code >= 1060 && code <= 1070) return RTSHORT;
        if (code == 1071) return RTLONG;
        return RTNONE;
    }
    if (code <= 9) return RTSTR;
    if (code >= 10 && code <= 39) return RT3DPOINT;
    if (code >= 40 && code <= 59) return RTREAL;
    if (code >= 60 && code <= 79) return RTSHORT;
    if (code >= 90 && code <= 99) return RTLONG;
    if (code == 100 || code == 101 || code == 102 || code == 105) return RTSTR;
    if (code >= 110 && code <= 139) return RT3DPOINT;
    if (code >= 140 && code <= 149) return RTREAL;
    if (code >= 160 && code <= 169) return RTNONE;
    if (code >= 170 && code <= 179) return RTSHORT;
    // This range is split: 210 to 219 are points, while 220 to 239 are single reals, so 210 gives
    // RT3DPOINT and 230 gives RTREAL.
    if (code >= 210 && code <= 239) return code <= 219 ? RT3DPOINT : RTREAL;
    if (code >= 270 && code <= 299) return RTSHORT;
    if (code >= 300 && code <= 309) return RTSTR;
    if (code >= 310 && code <= 319) return RTNONE;
    if (code >= 320 && code <= 329) return RTSTR;
    if (code >= 330 && code <= 369) return RTENAME;
    if (code >= 370 && code <= 389) return RTSHORT;
    if (code >= 390 && code <= 399) return RTENAME;
    if (code >= 400 && code <= 409) return RTSHORT;
    if (code >= 410 && code <= 419) return RTSTR;
    if (code >= 420 && code <= 429) return RTLONG;
    if (code >= 430 && code <= 439) return RTSTR;
    if (code >= 440 && code <= 449) return RTLONG;
    if (code >= 450 && code <= 459) return RTLONG;
    if (code >= 460 && code <= 469) return RTREAL;
    if (code >= 470 && code <= 479) return RTSTR;
    if (code >= 480 && code <= 481) return RTENAME;
    if (code == 999) return RTSTR;
    return RTNONE;
}

bool vtGroupCodeIsBinary(int code) { return (code >= 310 && code <= 319) || code == 1004; }
bool vtGroupCodeIsInt64(int code) { return code >= 160 && code <= 169; }

// Accepts both RTSTR itself and a group code that maps to it. Code 1000 maps to RTSTR, so its
// pointer is freed; 1070 maps to RTSHORT, and freeing there would hand the bits of a number to
// free.
static bool holdsText(int type)
{
    return type == RTSTR || (type < 5000 && acdbGroupCodeToType(type) == RTSTR);
}

resbuf* acutNewRb(int type)
{
    // Zeroing leaves rbnext and the value's pointers null, so an item released before it is filled
    // frees nothing but itself.
    resbuf* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (!rb) return nullptr;
    rb->restype = static_cast<short>(type);
    return rb;
}

int acutRelRb(resbuf* rb)
{
    while (rb) {
        // The link is read first because the item that holds it is freed below.
        resbuf* next = rb->rbnext;
        if (holdsText(rb->restype)) std::free(rb->resval.rstring);
        else if (vtGroupCodeIsBinary(rb->restype)) std::free(rb->resval.rbinary.buf);
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}

ACHAR* acutNewString(const ACHAR* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    ACHAR* copy = static_cast<ACHAR*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void acutPolar(const ads_point pt, ads_real angle, ads_real dist, ads_point result)
{
    // The results are computed before any is stored, so pt and result may be the same array.
    double x = pt[0] + dist * std::cos(angle);
    double y = pt[1] + dist * std::sin(angle);
    double z = pt[2];
    result[0] = x;
    result[1] = y;
    result[2] = z;
}

ads_real acutDistance(const ads_point p1, const ads_point p2)
{
    double dx = p2[0] - p1[0], dy = p2[1] - p1[1], dz = p2[2] - p1[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

ads_real acutAngle(const ads_point p1, const ads_point p2)
{
    double a = std::atan2(p2[1] - p1[1], p2[0] - p1[0]);
    // atan2 gives -pi to pi; negative angles move up a full turn. From (0,0) to (0,-1) it gives
    // -pi/2, which becomes 3*pi/2.
    if (a < 0) a += 2.0 * M_PI;
    return a;
}
