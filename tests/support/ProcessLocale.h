#pragma once

#include <clocale>
#include <string>

namespace qel::test {

// The German locale of the program's users; scripts/install-deps.sh sets it up.
inline constexpr const char* GermanLocale = "de_DE.UTF-8";

// Sets the process's locale, every category, as a user's session does (Qt takes it from the
// environment at start-up), and the one before back at the end.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name)
    {
        const char* before = std::setlocale(LC_ALL, nullptr);
        m_before = before ? before : "C";
        m_name = name;
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    bool set() const { return m_set; }
    // Why it could not be set.
    std::string why() const { return "Gebietsschema " + m_name + " fehlt (scripts/install-deps.sh richtet es ein)"; }

private:
    std::string m_name;
    std::string m_before;
    bool m_set = false;
};

} // namespace qel::test
