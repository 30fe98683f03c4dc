// Switches the calling thread to a named C-library locale for the lifetime of the object;
// the toolkit's locale information and the C library's conversions both follow it.
#pragma once

#include <locale.h>

#include <string>

namespace lmtest {

class ThreadLocale {
public:
    explicit ThreadLocale(const char* name);
    ~ThreadLocale();
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

    // False when the locale is not installed (the thread's locale is then unchanged).
    bool IsOk() const { return m_locale != static_cast<locale_t>(0); }

private:
    locale_t m_locale;
    locale_t m_previous;
};

// The locales that number texts are checked in, with the decimal point each writes.
struct NumberLocale {
    const char* name;
    const char* decimalPoint;
};
extern const NumberLocale CLocale;
extern const NumberLocale DecimalCommaLocale;

// The text with every "." replaced by the locale's decimal point.
std::string WithDecimalPoint(const std::string& text, const NumberLocale& locale);

} // namespace lmtest
