#pragma once
// Sets the process's time zone for one scope and puts the old one back, so a
// test can run its cases under zones with summer time and under UTC.

#include <cstdlib>
#include <ctime>
#include <string>

namespace qv::test {

class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char *zone)
    {
        if (const char *old = std::getenv("TZ")) {
            m_had = true;
            m_old = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

} // namespace qv::test
