// sanitizer_options.cpp: run-time options built into every program and test of the sanitizer
// build (linked into executables only). ASAN_OPTIONS and LSAN_OPTIONS still override them.
//
// intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 (and of clang before 17) takes a
// block of a shared library's thread-local storage whose start falls 16 bytes into a page for
// a block of glibc 2.19 and reads the two words before it as the block's start and size. Since
// glibc 2.25 no such header exists and the block is an ordinary allocation, so now and then the
// leak check at exit scans a range made of whatever those words held and its tracer dies
// ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error"), failing a program
// that leaked nothing. Without the interception those blocks are still scanned: they are heap
// blocks reached from the thread's descriptor, which the check scans.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
