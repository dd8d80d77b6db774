// Linked into unit_tests only. Dear ImGui's library keeps its asserts, which
// call the C library's __assert_fail; defined here, an assert a panel trips
// (a mismatched PushID, a Begin without End) throws instead of ending the
// process, and GoogleTest fails just that test with the assert's text.
// No header here may declare __assert_fail (assert.h declares it noexcept).
#include <stdexcept>
#include <string>

extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                           const char* function) {
    throw std::logic_error(std::string("assert failed: ") + assertion + " (" + file + ":" + std::to_string(line) +
                           ", " + function + ")");
}
