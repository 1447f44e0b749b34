// VtFatal.h: the stop for a broken program invariant inside the MFC stand-in (an index past
// the end of a collection): prints the reason and aborts instead of touching memory that
// does not belong to the object.
#pragma once

[[noreturn]] void VtFatal(const char* what);
